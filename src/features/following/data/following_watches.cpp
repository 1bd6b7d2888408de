#include "features/following/data/following_watches.h"

#include "features/following/data/following_queries.h"

namespace korvel::FollowingSql {

AppDatabase::WatchHandle watchSubscribedChannels(AppDatabase& db, std::function<void(const std::vector<TableRow>&)> onChannels)
{
    return db.watch<std::vector<TableRow>>({QStringLiteral("subscribed_channels")}, [](DatabaseSession& s) { return getAllSubscribedChannels(s); },
                                           std::move(onChannels));
}

AppDatabase::WatchHandle watchSubscriptionUnreadCounts(AppDatabase& db, std::function<void(const std::map<qint64, qint64>&)> onCounts)
{
    return db.watch<std::map<qint64, qint64>>({QStringLiteral("subscription_discovered_items")},
                                              [](DatabaseSession& s) { return subscriptionUnreadCounts(s); }, std::move(onCounts));
}

AppDatabase::WatchHandle watchNewVideosCount(AppDatabase& db, std::function<void(const qint64&)> onCount)
{
    return db.watch<qint64>({QStringLiteral("subscription_discovered_items")}, [](DatabaseSession& s) { return newVideosCount(s); },
                            std::move(onCount));
}

AppDatabase::WatchHandle watchSubscriptionFeed(AppDatabase& db, int limit, std::optional<qint64> subscriptionId,
                                               std::function<void(const std::vector<SubscriptionItemWithSource>&)> onFeed)
{
    return db.watch<std::vector<SubscriptionItemWithSource>>(
        {QStringLiteral("subscription_discovered_items"), QStringLiteral("subscribed_channels"), QStringLiteral("downloads")},
        [limit, subscriptionId](DatabaseSession& s) { return subscriptionFeed(s, limit, subscriptionId); }, std::move(onFeed));
}

} // namespace korvel::FollowingSql
