#pragma once

#include <memory>

namespace korvel {

class YouTubeSearchNotifier;

// Makes the YouTube search of one search sheet, which disposes it on closing.
class YouTubeSearchNotifierFactory {
public:
    virtual ~YouTubeSearchNotifierFactory() = default;
    virtual std::shared_ptr<YouTubeSearchNotifier> create() = 0;
};

} // namespace korvel
