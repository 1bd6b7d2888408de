/*
 * Builds the results of an item's materialization, each from a default result with just the fields
 * its outcome needs, and reads back the linked ids.
 */
#include "features/download_submission/domain/playlist_materialization_result.h"

namespace korvel {

PlaylistMaterializationResult PlaylistMaterializationResult::queued(QList<qint64> ids) {
    PlaylistMaterializationResult result;
    result.outcome = PlaylistMaterializationOutcome::queued;
    result.downloadIds = std::move(ids);
    return result;
}

PlaylistMaterializationResult PlaylistMaterializationResult::failed(QString message) {
    PlaylistMaterializationResult result;
    // The outcome is not set here because it starts as failed in the struct; changing that default
    // would change this result.
    result.errorMessage = std::move(message);
    return result;
}

PlaylistMaterializationResult PlaylistMaterializationResult::skipped() {
    PlaylistMaterializationResult result;
    result.outcome = PlaylistMaterializationOutcome::skipped;
    return result;
}

PlaylistMaterializationResult PlaylistMaterializationResult::cancelled() {
    PlaylistMaterializationResult result;
    result.outcome = PlaylistMaterializationOutcome::cancelled;
    return result;
}

QList<qint64> PlaylistMaterializationResult::linkedDownloadIds() const {
    // The list wins over the single id: ids 4 and 5 with a single id 9 give 4 and 5.
    if (!downloadIds.isEmpty()) {
        return downloadIds;
    }
    return downloadId ? QList<qint64>{*downloadId} : QList<qint64>{};
}

} // namespace korvel
