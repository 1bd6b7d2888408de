#pragma once

#include "core/providers/current_value.h"
#include "features/following/presentation/channel_subscription_notifier.h"
#include "features/following/presentation/following_watch.h"
#include "features/youtube_search/presentation/explore_channel_following.h"

namespace korvel {

// Following as the container holds it: the followed sources' watch and the
// Following notifier, each followed again when the container rebuilds it.
class ContainerExploreFollowing final : public ExploreFollowingSource {
    Q_OBJECT
public:
    using Followed = FollowingWatch<QList<SubscribedChannel>>;
    ContainerExploreFollowing(CurrentValue<ChannelSubscriptionNotifier> notifier, CurrentValue<Followed> followed);
    ~ContainerExploreFollowing() override;

    std::optional<QList<SubscribedChannel>> followed() const override;
    bool busy() const override;
    QCoro::Task<Result<bool>> subscribe(ChannelInfo info) override;

private:
    // Reads both values again, once the container is done dropping them.
    void scheduleAttach();
    void attach();

    CurrentValue<ChannelSubscriptionNotifier> m_notifierValue;
    CurrentValue<Followed> m_followedValue;
    std::shared_ptr<ChannelSubscriptionNotifier> m_notifier;
    std::shared_ptr<Followed> m_followed;
    int m_notifierListener = 0;
    int m_followedListener = 0;
    bool m_attachQueued = false;
};

} // namespace korvel
