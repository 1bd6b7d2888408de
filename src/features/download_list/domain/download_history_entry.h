#pragma once

#include "core/platform/clock.h"
#include "features/download_list/domain/playlist_execution.h"
#include "features/downloads/domain/entities/download_entity.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// One entry of a page of the download history, as the history query reads it.
enum class DownloadHistoryEntryKind { download, sourceGroup, tiktokPost, imageGroup, execution };

struct DownloadHistoryEntrySummary {
    int logicalMemberCount = 0;
    int outputCount = 0;
    int pendingCount = 0;
    int activeCount = 0;
    int pausedWaitingCount = 0;
    int completedCount = 0;
    int failedCount = 0;
    int cancelledCount = 0;
    qint64 sortSize = 0;
    qint64 downloadedSize = 0;
    QMap<QString, int> formatCounts;
    int matchedCount = 0;
    QString platform;
    QString sourceUrl;
    bool canPause = false;
    std::optional<double> transferProgress;

    bool operator==(const DownloadHistoryEntrySummary&) const = default;
};

struct DownloadHistoryEntry {
    QString entryKey;
    DownloadHistoryEntryKind kind = DownloadHistoryEntryKind::download;
    Instant sortDate{};
    DownloadHistoryEntrySummary summary;
    std::optional<DownloadEntity> representative;
    std::optional<QString> groupId;
    std::optional<QString> title;
    std::optional<PlaylistExecutionSession> executionSession;
    std::optional<PlaylistExecutionHistorySummary> executionSummary;

    bool operator==(const DownloadHistoryEntry&) const = default;
};

// Which downloads the list shows on their own and which executions stand
// for theirs.
struct DownloadHistoryExecutionProjection {
    QList<DownloadEntity> downloads;
    QList<PlaylistExecutionSession> groupExecutions;
    QList<PlaylistExecutionSession> itemExecutions;
    QHash<QString, QList<DownloadEntity>> downloadsByExecutionId;
};

namespace DownloadHistoryExecutionProjectionPolicy {
// A download belongs to the execution whose download group id is its playlist id.
DownloadHistoryExecutionProjection project(const QList<DownloadEntity>& downloads,
                                           const QList<PlaylistExecutionSession>& executions,
                                           const QSet<qint64>& pendingDeletionIds = {},
                                           const QSet<QString>& executionOwnedItemRowIds = {});
} // namespace DownloadHistoryExecutionProjectionPolicy

} // namespace korvel
