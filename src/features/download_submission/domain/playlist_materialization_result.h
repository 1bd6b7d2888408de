#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

enum class PlaylistMaterializationOutcome { queued, deferred, awaitingChoice, paused, skipped, failed, cancelled };

// What turning one claimed execution item into downloads answers its coordinator.
struct PlaylistMaterializationResult {
    PlaylistMaterializationOutcome outcome = PlaylistMaterializationOutcome::failed;
    QList<qint64> downloadIds;
    std::optional<qint64> downloadId;
    // A failure's code or the extraction's error text.
    std::optional<QString> errorMessage;

    static PlaylistMaterializationResult queued(QList<qint64> ids);
    static PlaylistMaterializationResult failed(QString message);
    static PlaylistMaterializationResult skipped();
    static PlaylistMaterializationResult cancelled();

    // The list when it is not empty, else the single id when set.
    QList<qint64> linkedDownloadIds() const;
    bool operator==(const PlaylistMaterializationResult&) const = default;
};

} // namespace korvel
