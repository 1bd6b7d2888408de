#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <vector>

namespace korvel {

// Which executions show as rows of their own, and which downloads stay rows.
struct DownloadHistoryExecutionProjection {
    DownloadRecords visibleDownloads;
    QList<PlaylistExecutionSession> groupSessions;
    QList<PlaylistExecutionSession> itemSessions;
    QMap<QString, QList<DownloadEntity>> downloadsByExecutionId;
};

// The grouping rule by execution index, copying no download: a list kept
// from one change to the next asks it about each download in place.
class DownloadHistoryExecutionIndex final {
public:
    // `executionOwnedItemRowIds`: item executions whose downloads fold under
    // their own row.
    DownloadHistoryExecutionIndex(const QList<PlaylistExecutionSession>& executions,
                                  const QSet<QString>& executionOwnedItemRowIds);

    bool isEmpty() const { return m_executions.isEmpty(); }
    // The execution a download belongs to: the one whose download group id
    // is its playlist id (the last such one); -1 for none.
    qsizetype executionOf(const DownloadEntity& download) const;
    // The execution whose download group id is `groupId` (the last such one); -1 for none.
    qsizetype executionOfGroup(const QString& groupId) const { return m_byGroupId.value(groupId, -1); }
    // Whether the downloads of an execution leave the list for its row.
    bool hidesDownloads(qsizetype execution) const { return m_hides[size_t(execution)]; }
    // Whether an execution shows a row, given how many downloads belong to it.
    bool showsRow(qsizetype execution, qsizetype downloadCount) const;

private:
    QList<PlaylistExecutionSession> m_executions;
    QSet<QString> m_owned;
    QHash<QString, qsizetype> m_byGroupId;
    std::vector<bool> m_hides;
};

// The in-memory form of the history's grouping rule, for lists built from the
// downloads state.
namespace DownloadHistoryExecutionProjectionPolicy {
// `executionOwnedItemRowIds`: item executions whose downloads fold under their
// own row; `pendingDeletionIds`: downloads being deleted, shown nowhere.
DownloadHistoryExecutionProjection project(const DownloadRecords& downloads,
                                           const QList<PlaylistExecutionSession>& executions,
                                           const QSet<QString>& executionOwnedItemRowIds = {},
                                           const QSet<qint64>& pendingDeletionIds = {});
} // namespace DownloadHistoryExecutionProjectionPolicy

} // namespace korvel
