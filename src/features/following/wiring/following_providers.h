#pragma once

#include "core/network/state_cell.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/following/data/channel_subscription_repository.h"
#include "features/following/domain/following_auto_admission_slot.h"
#include "features/following/presentation/following_desktop.h"
#include "features/following/presentation/following_watch.h"

#include <QList>
#include <map>
#include <memory>
#include <optional>

namespace korvel {

class ChannelSubscriptionNotifier;
class SubscriptionPollService;

extern const Provider<ChannelSubscriptionLocalDataSource> channelSubscriptionLocalDataSourceProvider;
// Search and source browsing read the public one; Following reads its own.
extern const Provider<AsyncValue<YouTubeChannelRepository>> youtubeChannelRepositoryProvider;
extern const Provider<AsyncValue<YouTubeChannelRepository>> subscriptionYoutubeChannelRepositoryProvider;
extern const Provider<AsyncValue<std::shared_ptr<ChannelSubscriptionRepository>>> channelSubscriptionRepositoryProvider;
extern const Provider<FollowingDesktop> followingDesktopProvider;
extern const Provider<ChannelSubscriptionNotifier> channelSubscriptionNotifierProvider;

extern const Provider<FollowingWatch<QList<SubscribedChannel>>> subscribedChannelsStreamProvider;
// A failed lookup reads as false.
extern const ProviderFamily<AsyncValue<bool>, QString> isChannelSubscribedProvider;
extern const Provider<FollowingWatch<std::map<qint64, qint64>>> subscriptionUnreadCountsProvider;
extern const Provider<FollowingWatch<qint64>> newVideosCountStreamProvider;
extern const Provider<StateCell<int>> subscriptionFeedLimitProvider;
// Both start again whenever the feed limit changes.
extern const Provider<FollowingWatch<QList<SubscriptionDiscoveredItem>>> subscriptionFeedProvider;
extern const ProviderFamily<FollowingWatch<QList<SubscriptionDiscoveredItem>>, qint64> subscriptionFeedForChannelProvider;
// The source the Following workspace shows; none means all sources.
extern const Provider<StateCell<std::optional<qint64>>> selectedSubscriptionIdProvider;
// The shell's automatic download entry, installed after its first frame.
extern const Provider<StateCell<FollowingAutoAdmissionSlot>> followingAutoAdmissionProvider;
// The background poller over its own store; start-up starts it.
extern const Provider<SubscriptionPollService> subscriptionPollServiceProvider;

} // namespace korvel
