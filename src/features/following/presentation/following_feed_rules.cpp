/*
 * Holds the feed pane's rules as functions without state: the admission label, the displayed date,
 * the row filter and the paging limits. Paging uses feedMoreAvailable to decide whether to offer
 * more and nextFeedLimit to get the larger limit.
 */
#include "features/following/presentation/following_feed_rules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

QString admissionLabelKey(const SubscriptionDiscoveredItem& item)
{
    if (item.admissionState == SubscriptionAdmissionState::admitting)
        return u"followingWorkspace.admissionAdding"_s;
    if (item.admissionState == SubscriptionAdmissionState::failed)
        return u"followingWorkspace.admissionFailed"_s;
    // The download's own status matters only once admission is neither running nor failed. A
    // missing or unknown status falls through to the history label.
    const QString status = item.downloadStatus.value_or(QString());
    if (status == u"pending")
        return u"downloadStatus.queued"_s;
    if (status == u"downloading")
        return u"downloadStatus.active"_s;
    if (status == u"paused")
        return u"downloadStatus.paused"_s;
    if (status == u"completed")
        return u"followingWorkspace.admissionDownloaded"_s;
    if (status == u"failed")
        return u"followingWorkspace.admissionDownloadFailed"_s;
    if (status == u"cancelled")
        return u"downloadStatus.cancelled"_s;
    return u"followingWorkspace.admissionInHistory"_s;
}

QDateTime followingPublishedDateForDisplay(const QDateTime& time, const QTimeZone& zone)
{
    const QDateTime utc = time.toUTC();
    // Converting a bare date would shift it: 1 May 00:00 UTC is 30 April 19:00 at UTC-5.
    // Rebuilding it in the zone keeps 1 May.
    if (utc.time() == QTime(0, 0))
        return QDateTime(utc.date(), QTime(0, 0), zone);
    return utc.toTimeZone(zone);
}

QList<SubscriptionDiscoveredItem> visibleFeedItems(const QList<SubscriptionDiscoveredItem>& feed,
                                                   std::optional<qint64> selectedId, bool unreadOnly,
                                                   const QString& query)
{
    // A query of spaces alone becomes empty and filters nothing.
    const QString needle = query.trimmed().toLower();
    QList<SubscriptionDiscoveredItem> visible;
    for (const auto& item : feed) {
        if (selectedId && item.subscriptionId != *selectedId)
            continue;
        if (unreadOnly && item.readState != SubscriptionReadState::unread)
            continue;
        if (!needle.isEmpty() && !item.title.toLower().contains(needle) && !item.channelName.toLower().contains(needle))
            continue;
        visible.append(item);
    }
    return visible;
}

bool feedMoreAvailable(qsizetype delivered, int limit)
{
    // With a limit of 100, 100 rows mean more may exist and 99 mean the end; at 500 the answer is
    // always no.
    return delivered >= limit && limit < kFollowingFeedMaximum;
}

int nextFeedLimit(int limit)
{
    // 50 becomes 100, while 480 would give 530 and is held at 500.
    return std::clamp(limit + kFollowingFeedPage, kFollowingFeedPage, kFollowingFeedMaximum);
}

} // namespace korvel
