#pragma once

#include "core/database/app_database.h"
#include "features/following/data/following_item_queries.h"

// Results over the followed sources, delivered again after every committed change of their tables.
namespace korvel::FollowingSql {

AppDatabase::WatchHandle watchSubscribedChannels(AppDatabase& db, std::function<void(const std::vector<TableRow>&)> onChannels);
AppDatabase::WatchHandle watchSubscriptionUnreadCounts(AppDatabase& db, std::function<void(const std::map<qint64, qint64>&)> onCounts);
AppDatabase::WatchHandle watchNewVideosCount(AppDatabase& db, std::function<void(const qint64&)> onCount);
AppDatabase::WatchHandle watchSubscriptionFeed(AppDatabase& db, int limit, std::optional<qint64> subscriptionId,
                                               std::function<void(const std::vector<SubscriptionItemWithSource>&)> onFeed);

} // namespace korvel::FollowingSql
