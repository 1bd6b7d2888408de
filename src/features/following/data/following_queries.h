/*
 * Declares the statements over followed sources and the candidate type through which a check hands
 * over its listing. A check reads the due sources, then reports either a failure or its
 * candidates; both paths store the time of the next check.
 */
#pragma once

#include "core/database/database_session.h"

namespace korvel {

// One upload that a check of a followed source listed.
struct SubscriptionDiscoveryCandidate {
    // Identifies the upload within its source; the same id under another source is a separate
    // item.
    QString remoteMediaId;
    QString sourceUrl;
    QString title;
    // Empty means that the listing gave none, and a stored value is then kept. The same holds for
    // publishedAt.
    std::optional<QString> thumbnailUrl;
    std::optional<QDateTime> publishedAt;
    // Decided by the caller and used only on first insertion: true stores the item as unread and
    // returns it, false stores it as seen.
    bool isNew = false;
};

} // namespace korvel

// The statements over the followed sources.
namespace korvel::FollowingSql {

qint64 subscribeToChannel(DatabaseSession& session, const Companion& channel);
qint64 unsubscribeFromChannel(DatabaseSession& session, const QString& channelId);
// Empty when the channel isn't followed.
std::optional<TableRow> getSubscribedChannelByChannelId(DatabaseSession& session, const QString& channelId);
bool isChannelSubscribed(DatabaseSession& session, const QString& channelId);
std::vector<TableRow> getAllSubscribedChannels(DatabaseSession& session);
void updateChannelProfileLocation(DatabaseSession& session, const std::optional<QString>& channelHandle, const QString& channelId,
                                  const QString& channelName, const QString& webpageUrl);
void setSubscriptionWatchConfiguration(DatabaseSession& session, const QString& channelId, const std::optional<QDateTime>& enabledAt,
                                       qint64 lookbackHours, const std::optional<QString>& optionsJson, const QString& watchMode);
// Pausing also clears the time of the next check; resuming sets it to the present.
void setSubscriptionPaused(DatabaseSession& session, const QString& channelId, bool paused);
std::vector<TableRow> getDueSubscribedChannels(DatabaseSession& session, const QDateTime& now);
void recordSubscriptionCheckFailure(DatabaseSession& session, const QDateTime& checkedAt, const QString& channelId,
                                    const QString& errorCode, const std::optional<QDateTime>& nextCheckAt);
void rescheduleActiveSubscriptions(DatabaseSession& session, std::optional<qint64> intervalSeconds, const QDateTime& now);
// latestId, latestTitle and latestPublishedAt overwrite the stored values even when empty.
std::vector<TableRow> reconcileSubscriptionDiscovery(DatabaseSession& session, const std::vector<SubscriptionDiscoveryCandidate>& candidates,
                                                     const QString& channelId, const QDateTime& checkedAt,
                                                     const std::optional<QDateTime>& latestPublishedAt, const std::optional<QString>& latestId,
                                                     const std::optional<QString>& latestTitle, const std::optional<QDateTime>& nextCheckAt,
                                                     const std::optional<QString>& warningCode);
bool hasSubscriptionItemsMissingPublishedDate(DatabaseSession& session, const QString& channelId);

} // namespace korvel::FollowingSql
