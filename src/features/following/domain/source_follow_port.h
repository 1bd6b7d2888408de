#pragma once

#include "features/following/domain/followed_source.h"

#include <QCoroTask>
#include <exception>

namespace korvel {

// One try at following a source, as the search sheet sees it: nothing on
// success; else the failure, whether it reads as a missing or expired
// sign-in, and the translation key that tells the user.
struct SourceFollowAttempt {
    std::exception_ptr failure;
    bool authFailure = false;
    QString messageKey;
    bool followed() const { return !failure; }
};

class SourceFollowPort {
public:
    virtual ~SourceFollowPort() = default;
    virtual QCoro::Task<SourceFollowAttempt> follow(ChannelInfo info) = 0;
};

} // namespace korvel
