#pragma once

#include "core/database/app_database.h"
#include "features/following/data/following_item_queries.h"

// Results over the followed sources, delivered again after every committed change of their tables.
namespace korvel::FollowingSql {

// Takes a failed query; the watch delivers again after the next change.
using WatchFailure = std::function<void(std::exception_ptr)>;

AppDatabase::WatchHandle watchSubscribedChannels(AppDatabase& db, std::function<void(const std::vector<TableRow>&)> onChannels,
                                                 WatchFailure onError = {});
AppDatabase::WatchHandle watchSubscriptionUnreadCounts(AppDatabase& db, std::function<void(const std::map<qint64, qint64>&)> onCounts,
                                                       WatchFailure onError = {});
AppDatabase::WatchHandle watchNewVideosCount(AppDatabase& db, std::function<void(const qint64&)> onCount, WatchFailure onError = {});
AppDatabase::WatchHandle watchSubscriptionFeed(AppDatabase& db, int limit, std::optional<qint64> subscriptionId,
                                               std::function<void(const std::vector<SubscriptionItemWithSource>&)> onFeed,
                                               WatchFailure onError = {});

} // namespace korvel::FollowingSql
