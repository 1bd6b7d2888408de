#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QStringList>

namespace korvel {

// What a removal did, by item key: rows deleted, and rows kept with fewer links.
struct PlaylistExecutionItemRemovalResult {
    QSet<QString> removedVideoIds;
    QSet<QString> keptVideoIds;
    bool operator==(const PlaylistExecutionItemRemovalResult&) const = default;
};

// Deleting an execution's items together with their downloads.
class PlaylistExecutionItemRemoval {
public:
    virtual ~PlaylistExecutionItemRemoval() = default;
    // The downloads that deleting these items would delete: those of their
    // links that are selected, not vaulted and not running.
    virtual QCoro::Task<QList<DownloadEntity>> getItemDeletionDownloads(QString executionId, QSet<QString> itemKeys,
                                                                        QSet<qint64> selectedDownloadIds) = 0;
    // After the downloads were deleted: drops the items with nothing left and
    // shrinks the links of the others; the execution goes with its last item.
    virtual QCoro::Task<PlaylistExecutionItemRemovalResult>
    removeItemsAfterDownloadDeletion(QString executionId, QStringList itemKeys, QSet<qint64> deletedDownloadIds) = 0;
};

} // namespace korvel
