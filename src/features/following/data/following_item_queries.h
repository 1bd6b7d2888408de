#pragma once

#include "core/database/database_session.h"

#include <map>

namespace korvel {

// A discovered item with the id and name of its followed source (and, in
// the feed, its download's status while the item has a download).
struct SubscriptionItemWithSource {
    TableRow item;
    QString channelId;
    QString channelName;
    std::optional<QString> downloadStatus;
};

} // namespace korvel

// The statements over the items that checks of followed sources discovered.
namespace korvel::FollowingSql {

void markSubscriptionItemsSeen(DatabaseSession& session, std::optional<qint64> subscriptionId);
void markSubscriptionItemsSeenByIds(DatabaseSession& session, const QList<qint64>& itemIds);
std::vector<SubscriptionItemWithSource> getUnnotifiedSubscriptionItems(DatabaseSession& session);
void markSubscriptionItemsNotified(DatabaseSession& session, const QList<qint64>& itemIds, const QDateTime& at,
                                   bool systemNotificationShown);
bool tryBeginSubscriptionAdmission(DatabaseSession& session, qint64 itemId);
// Both only act on an item that is being admitted; they report whether it was.
bool completeSubscriptionAdmission(DatabaseSession& session, qint64 downloadId, qint64 itemId);
bool failSubscriptionAdmission(DatabaseSession& session, const std::optional<QString>& errorCode, qint64 itemId);
void resetSubscriptionAdmission(DatabaseSession& session, qint64 itemId);
qint64 recoverInterruptedSubscriptionAdmissions(DatabaseSession& session);
std::vector<SubscriptionItemWithSource> getPendingSubscriptionAutoDownloadItems(DatabaseSession& session, const QDateTime& earliestPublishedAt,
                                                                                const QDateTime& earliestDiscoveredAt, int limit,
                                                                                const QDateTime& latestPublishedAt, qint64 subscriptionId);
std::map<qint64, qint64> subscriptionUnreadCounts(DatabaseSession& session);
qint64 newVideosCount(DatabaseSession& session);
// The feed's statement: of one source it binds ?1 = the source's id and ?2 =
// the limit, of all sources ?1 = the limit.
QString subscriptionFeedQuery(bool ofOneSource);
std::vector<SubscriptionItemWithSource> subscriptionFeed(DatabaseSession& session, int limit, std::optional<qint64> subscriptionId);

} // namespace korvel::FollowingSql
