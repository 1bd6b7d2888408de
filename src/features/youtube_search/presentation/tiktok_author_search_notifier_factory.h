#pragma once

#include <memory>

namespace korvel {

class TikTokAuthorSearchNotifier;

// Makes the creator search of one search sheet, which disposes it on closing.
class TikTokAuthorSearchNotifierFactory {
public:
    virtual ~TikTokAuthorSearchNotifierFactory() = default;
    virtual std::shared_ptr<TikTokAuthorSearchNotifier> create() = 0;
};

} // namespace korvel
