#pragma once

#include <QCoroTask>
#include <memory>

namespace korvel {

class ChannelSubscriptionRepository;

// The follow and check repository as it stands now: it is rebuilt when its
// inputs change, so every command asks for it anew.
class FollowingRepositorySource {
public:
    virtual ~FollowingRepositorySource() = default;
    virtual QCoro::Task<std::shared_ptr<ChannelSubscriptionRepository>> current() = 0;
};

} // namespace korvel
