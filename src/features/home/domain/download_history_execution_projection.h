#pragma once

#include "features/downloads/domain/entities/download_entity.h"
#include "features/home/domain/playlist_execution_session.h"

#include <QList>
#include <QMap>
#include <QSet>

namespace korvel {

// Which executions show as rows of their own, and which downloads stay rows.
struct DownloadHistoryExecutionProjection {
    QList<DownloadEntity> visibleDownloads;
    QList<PlaylistExecutionSession> groupSessions;
    QList<PlaylistExecutionSession> itemSessions;
    QMap<QString, QList<DownloadEntity>> downloadsByExecutionId;
};

// The in-memory form of the history's grouping rule, for lists built from the
// downloads state.
namespace DownloadHistoryExecutionProjectionPolicy {
// `executionOwnedItemRowIds`: item executions whose downloads fold under their
// own row; `pendingDeletionIds`: downloads being deleted, shown nowhere.
DownloadHistoryExecutionProjection project(const QList<DownloadEntity>& downloads,
                                           const QList<PlaylistExecutionSession>& executions,
                                           const QSet<QString>& executionOwnedItemRowIds = {},
                                           const QSet<qint64>& pendingDeletionIds = {});
} // namespace DownloadHistoryExecutionProjectionPolicy

} // namespace korvel
