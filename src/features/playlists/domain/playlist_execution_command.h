#pragma once

#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QStringList>
#include <optional>

namespace korvel {

// An accepted request to carry out a playlist, channel tab or picked videos.
struct PlaylistExecutionCommand {
    QString executionId;
    std::optional<QString> sourcePlaylistId;
    QString sourceUrl;
    QString title;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    std::optional<qint64> reportedTotal;
    PlaylistExecutionSelectionMode selectionMode = PlaylistExecutionSelectionMode::explicitSelection;
    QStringList selectedVideoIds;
    QStringList excludedVideoIds;
    QString defaultPresetJson = QStringLiteral("{}");
    std::optional<QString> presetByVideoIdJson;
    bool createFolder = false;
    bool createPlayerPlaylist = false;
    std::optional<QString> resolvedCollectionId;
    // An existing player playlist the downloads join.
    std::optional<QString> resolvedPlayerPlaylistId;
    std::optional<QString> destinationPath;
    std::optional<QString> requestedCollectionName;
    std::optional<QString> requestedPlayerPlaylistName;
};

} // namespace korvel
