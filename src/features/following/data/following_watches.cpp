/*
 * Connects the queries for sources, unread counts and the feed to AppDatabase::watch, handing each
 * result to the caller's callback and errors to onError. Every watch names the tables its query
 * reads; a query that starts to read another table needs that table added to its list. The caller
 * receives the handle of the watch.
 */
#include "features/following/data/following_watches.h"

#include "features/following/data/following_queries.h"

namespace korvel::FollowingSql {

AppDatabase::WatchHandle watchSubscribedChannels(AppDatabase& db, std::function<void(const std::vector<TableRow>&)> onChannels, WatchFailure onError)
{
    return db.watch<std::vector<TableRow>>({QStringLiteral("subscribed_channels")}, [](DatabaseSession& s) { return getAllSubscribedChannels(s); },
                                           std::move(onChannels), std::move(onError));
}

// The map passed on has no entry for a source without unread items, so a count that drops to zero
// shows as a missing key.
AppDatabase::WatchHandle watchSubscriptionUnreadCounts(AppDatabase& db, std::function<void(const std::map<qint64, qint64>&)> onCounts,
                                                       WatchFailure onError)
{
    return db.watch<std::map<qint64, qint64>>({QStringLiteral("subscription_discovered_items")},
                                              [](DatabaseSession& s) { return subscriptionUnreadCounts(s); }, std::move(onCounts), std::move(onError));
}

AppDatabase::WatchHandle watchNewVideosCount(AppDatabase& db, std::function<void(const qint64&)> onCount, WatchFailure onError)
{
    return db.watch<qint64>({QStringLiteral("subscription_discovered_items")}, [](DatabaseSession& s) { return newVideosCount(s); },
                            std::move(onCount), std::move(onError));
}

AppDatabase::WatchHandle watchSubscriptionFeed(AppDatabase& db, int limit, std::optional<qint64> subscriptionId,
                                               std::function<void(const std::vector<SubscriptionItemWithSource>&)> onFeed,
                                               WatchFailure onError)
{
    // The feed shows channel names and download statuses beside the items, so all three joined
    // tables are listed. The limit and source id are captured by value, which keeps the query
    // independent of this call's parameters.
    return db.watch<std::vector<SubscriptionItemWithSource>>(
        {QStringLiteral("subscription_discovered_items"), QStringLiteral("subscribed_channels"), QStringLiteral("downloads")},
        [limit, subscriptionId](DatabaseSession& s) { return subscriptionFeed(s, limit, subscriptionId); }, std::move(onFeed), std::move(onError));
}

} // namespace korvel::FollowingSql
