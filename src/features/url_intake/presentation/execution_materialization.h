#pragma once

#include "features/playlists/domain/playlist_execution_item.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// What preparing one execution item into downloads answers its coordinator.
enum class PlaylistMaterializationOutcome { queued, deferred, awaitingChoice, paused, failed, skipped, cancelled };

struct PlaylistMaterializationResult {
    PlaylistMaterializationOutcome outcome = PlaylistMaterializationOutcome::failed;
    QList<qint64> downloadIds;
    std::optional<qint64> downloadId;
    std::optional<QString> errorMessage;

    static PlaylistMaterializationResult queued(QList<qint64> ids);
    static PlaylistMaterializationResult failed(QString message);
    static PlaylistMaterializationResult skipped();
    static PlaylistMaterializationResult cancelled();

    // The list when it is not empty, else the single id when set.
    QList<qint64> linkedDownloadIds() const;
    bool operator==(const PlaylistMaterializationResult&) const = default;
};

// The parts of an organised execution that preparing its items reads (the
// history reads the execution itself as a PlaylistExecutionSession).
struct PlaylistMaterializationSession {
    QString id;
    QString title;
    QString downloadGroupId;
    bool createFolder = false;
    std::optional<QString> resolvedCollectionId;
    std::optional<QString> destinationPath;
    QString defaultPresetJson;
};

} // namespace korvel
