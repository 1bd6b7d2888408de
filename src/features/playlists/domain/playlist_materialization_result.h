#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

enum class PlaylistMaterializationOutcome { queued, deferred, awaitingChoice, paused, skipped, failed, cancelled };

// What turning one claimed execution item into a download came to.
struct PlaylistMaterializationResult {
    PlaylistMaterializationOutcome outcome = PlaylistMaterializationOutcome::failed;
    QList<qint64> downloadIds;
    std::optional<qint64> downloadId;
    // A failure's code or the extraction's error text.
    std::optional<QString> errorMessage;

    bool operator==(const PlaylistMaterializationResult&) const = default;

    // The created downloads: the list when it has any, else the single id.
    QList<qint64> linkedDownloadIds() const
    {
        if (!downloadIds.isEmpty())
            return downloadIds;
        return downloadId ? QList<qint64>{*downloadId} : QList<qint64>{};
    }
};

} // namespace korvel
