/*
 * Answers questions about list items: how many downloads a group stands for, how far it has come,
 * which single status it shows and which text identifies it in a list. A group can draw on a
 * history summary, a playlist session and its own download rows. The count, failed and processed
 * numbers come from the summary when there is one, while the aggregate status asks an active
 * session first. A running session item goes through the same groupIdentity as a group, so both
 * give the same identity for the same group id and kind.
 */
#include "features/download_list/domain/download_list_item.h"

#include "features/download_runtime/domain/runtime/download_group_ids.h"
#include "features/download_runtime/domain/runtime/download_source_identity_context.h"

#include <QSet>
#include <algorithm>

namespace korvel {

namespace {

// An upper bound below `low` is raised to `low`, because std::clamp is undefined for a reversed
// range: clampInt(3, 0, -1) gives 0.
int clampInt(int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); }

// Failed rows of the group that the session also counted, and the failures
// the session counted beyond them (items that never became a row).
struct SessionFailures {
    int failedRows = 0;
    int extra = 0;
};

// Keeps a failure that has both a row and a session count from being counted twice. With
// session->failed at 5 and three failed rows, two of them in failureDownloadIds, failedRows is 3
// and extra is 5 - 2 = 3, so failedCount reports 6. Without a session, extra stays 0.
SessionFailures sessionFailures(const GroupedItem& group) {
    SessionFailures result;
    int counted = 0;
    const QSet<qint64> recorded = group.session ? group.session->failureDownloadIds : QSet<qint64>();
    for (const DownloadEntity& d : group.downloads) {
        if (d.status != DownloadStatus::failed)
            continue;
        ++result.failedRows;
        if (recorded.contains(d.id))
            ++counted;
    }
    if (group.session)
        result.extra = clampInt(group.session->failed - counted, 0, group.session->failed);
    return result;
}

} // namespace

// These names are built into groupIdentity, so changing one changes the identity of each group of
// that kind.
QString toString(GroupedItemKind kind) {
    switch (kind) {
    case GroupedItemKind::ytSourcePlaylist: return QStringLiteral("ytSourcePlaylist");
    case GroupedItemKind::batch: return QStringLiteral("batch");
    case GroupedItemKind::tiktokPost: return QStringLiteral("tiktokPost");
    case GroupedItemKind::imageCarousel: return QStringLiteral("imageCarousel");
    case GroupedItemKind::userPlaylist: return QStringLiteral("userPlaylist");
    }
    return {};
}

// The summary's output count wins over the row list, whatever that list holds.
int GroupedItem::count() const {
    return historySummary ? historySummary->outputCount : int(downloads.size());
}

// The larger number wins because either side can be ahead: 3 rows in a session with a total of 10
// expect 10, and 12 rows with the same total expect 12.
int GroupedItem::expectedCount() const {
    return std::max(count(), session ? session->total : 0);
}

// Reads the session's own counters only; unlike processedCount, it ignores the rows and the
// history summary.
int GroupedItem::preparationProcessedCount() const {
    return session ? session->completed + session->failed + session->skipped : 0;
}

int GroupedItem::failedCount() const {
    if (historySummary)
        return historySummary->failedCount;
    const SessionFailures failures = sessionFailures(*this);
    return failures.failedRows + failures.extra;
}

// Counts settled rows plus what the session settled without a row, never above expectedCount. With
// a total of 10, four completed rows, two failed rows both recorded by the session,
// session->failed at 3 and one skip, the result is 6 + 1 + 1 = 8.
int GroupedItem::processedCount() const {
    if (historySummary)
        return historySummary->completedCount + historySummary->failedCount + historySummary->cancelledCount;
    int settled = 0;
    for (const DownloadEntity& d : downloads) {
        if (d.status == DownloadStatus::completed || d.status == DownloadStatus::failed ||
            d.status == DownloadStatus::cancelled)
            ++settled;
    }
    if (!session)
        return clampInt(settled, 0, expectedCount());
    // The downloads state keeps the skipped ids empty, so every skip counts.
    const int skipped = clampInt(session->skipped, 0, session->skipped);
    return clampInt(settled + sessionFailures(*this).extra + skipped, 0, expectedCount());
}

// Three sources are asked in turn: an active session, the history summary, then the rows. An
// active session decides by its phase alone, so its rows cannot change the status shown while it
// runs.
DownloadStatus GroupedItem::aggregateStatus() const {
    if (session && session->isActive) {
        switch (session->phase) {
        case PlaylistSessionPhase::extracting:
        case PlaylistSessionPhase::selecting: return DownloadStatus::pending;
        case PlaylistSessionPhase::queueing: return DownloadStatus::queued;
        case PlaylistSessionPhase::finished: return DownloadStatus::completed;
        }
    }
    if (historySummary) {
        const DownloadHistoryEntrySummary& s = *historySummary;
        if (s.activeCount > 0)
            return DownloadStatus::downloading;
        if (s.pendingCount > 0)
            return DownloadStatus::queued;
        if (s.pausedWaitingCount > 0)
            return DownloadStatus::paused;
        if (s.failedCount > 0)
            return DownloadStatus::failed;
        if (s.cancelledCount > 0)
            return DownloadStatus::cancelled;
        // When the completed count differs from the output count and all the checks above found
        // zero, the summary decides nothing and the rows below do.
        if (s.completedCount == s.outputCount)
            return DownloadStatus::completed;
    }
    // The first status in this order that a row has wins, so one running row outranks any number
    // of failed ones. Completed is left out because it is the fallback: it results when each row
    // is completed, or when there are no rows. Failed precedes paused here, while the summary
    // checks put paused first.
    static const DownloadStatus order[] = {
        DownloadStatus::downloading,       DownloadStatus::postProcessing, DownloadStatus::merging,
        DownloadStatus::remuxing,          DownloadStatus::converting,     DownloadStatus::pending,
        DownloadStatus::queued,            DownloadStatus::waitingForNetwork, DownloadStatus::failed,
        DownloadStatus::paused,            DownloadStatus::cancelled};
    // Indexed by the enum's value, so a status with a value above waitingForNetwork's would write
    // past the end.
    bool present[int(DownloadStatus::waitingForNetwork) + 1] = {};
    for (const DownloadEntity& d : downloads)
        present[int(d.status)] = true;
    for (const DownloadStatus status : order) {
        if (present[int(status)])
            return status;
    }
    return DownloadStatus::completed;
}

QString PlaylistSessionItem::groupId() const {
    return DownloadListItems::sourceGroupId(session.playlistId.value_or(QString()));
}

// Leaves the history fields empty, so the group's numbers come from its rows and session.
GroupedItem PlaylistSessionItem::asGroup() const {
    GroupedItem group;
    group.downloads = downloads;
    group.title = session.title;
    group.groupId = groupId();
    group.kind = kind();
    group.session = session;
    return group;
}

// The batch prefix survives sourceGroupId unchanged, so a batch is still recognised from the group
// id.
GroupedItemKind PlaylistSessionItem::kind() const { return DownloadListItems::sourceGroupKind(groupId()); }

namespace DownloadListItems {

QString identity(const DownloadListItem& item) {
    return key(item).text();
}

DownloadItemKey key(const DownloadListItem& item) {
    // The operators take the plain kinds; std::visit reaches them through ItemBox's conversion to
    // const T&.
    struct Visitor {
        DownloadItemKey operator()(const SingleItem& i) const {
            return DownloadItemKey::ofDownload(i.download->id);
        }
        DownloadItemKey operator()(const GroupedItem& i) const {
            return DownloadItemKey::ofText(groupIdentity(i.kind, i.groupId));
        }
        DownloadItemKey operator()(const PlaylistSessionItem& i) const {
            return DownloadItemKey::ofText(groupIdentity(i.kind(), i.groupId()));
        }
        DownloadItemKey operator()(const ExtractionProvisionalItem& i) const {
            return DownloadItemKey::ofText(QStringLiteral("extraction_") + i.url);
        }
        DownloadItemKey operator()(const PlaylistExecutionListItem& i) const {
            return DownloadItemKey::ofText(QStringLiteral("execution_") + i.session->id);
        }
    };
    return std::visit(Visitor{}, item);
}

QString singleIdentity(qint64 downloadId) { return QStringLiteral("download_") + QString::number(downloadId); }

QString groupIdentity(GroupedItemKind kind, const QString& groupId) {
    return QStringLiteral("group_") + toString(kind) + QLatin1Char('_') + groupId;
}

QList<DownloadEntity> downloadsFor(const DownloadListItem& item) {
    struct Visitor {
        QList<DownloadEntity> operator()(const SingleItem& i) const { return {*i.download}; }
        QList<DownloadEntity> operator()(const GroupedItem& i) const { return i.downloads; }
        QList<DownloadEntity> operator()(const PlaylistSessionItem& i) const { return i.downloads; }
        QList<DownloadEntity> operator()(const ExtractionProvisionalItem&) const { return {}; }
        QList<DownloadEntity> operator()(const PlaylistExecutionListItem& i) const { return i.downloads; }
    };
    return std::visit(Visitor{}, item);
}

// Only groups and running sessions of these three kinds have a key. A batch id keeps its own
// prefix, so "batch_7" becomes "batch:batch_7".
std::optional<QString> playlistKey(const DownloadListItem& item) {
    const auto keyFor = [](GroupedItemKind kind, const QString& groupId) -> std::optional<QString> {
        switch (kind) {
        case GroupedItemKind::ytSourcePlaylist: return QStringLiteral("source:") + groupId;
        case GroupedItemKind::userPlaylist: return QStringLiteral("user:") + groupId;
        case GroupedItemKind::batch: return QStringLiteral("batch:") + groupId;
        default: return std::nullopt;
        }
    };
    if (const auto* group = itemIf<GroupedItem>(item))
        return keyFor(group->kind, group->groupId);
    if (const auto* session = itemIf<PlaylistSessionItem>(item))
        return keyFor(session->kind(), session->groupId());
    return std::nullopt;
}

QString sourceGroupId(const QString& playlistId) {
    const QString trimmed = playlistId.trimmed();
    if (trimmed.startsWith(QStringLiteral("batch_")))
        return trimmed;
    return DownloadGroupIds::canonicalYouTubeSourcePlaylistId(trimmed);
}

GroupedItemKind sourceGroupKind(const QString& playlistId) {
    return playlistId.trimmed().startsWith(QStringLiteral("batch_")) ? GroupedItemKind::batch
                                                                     : GroupedItemKind::ytSourcePlaylist;
}

// The checks run in this order because the id may only be dereferenced once it is known to be set.
std::optional<QString> sourceGroupOf(const DownloadEntity& download) {
    if (!download.playlistId || download.playlistId->isEmpty() ||
        !DownloadGroupIds::isDownloadSourceGroupId(*download.playlistId))
        return std::nullopt;
    return sourceGroupId(*download.playlistId);
}

// The dereference in the return relies on isTikTokPostSelectionId refusing a missing selection id.
std::optional<QString> tiktokPostGroupId(const DownloadEntity& download) {
    if (download.sourceKind != QStringLiteral("tiktok_post") || !DownloadSourceIdentityContext::isTikTokPostSelectionId(download.sourceSelectionId))
        return std::nullopt;
    return download.sourceSelectionId->trimmed();
}

} // namespace DownloadListItems

} // namespace korvel
