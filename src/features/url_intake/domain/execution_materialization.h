#pragma once

#include "features/playlists/domain/playlist_execution_item.h"
#include "features/playlists/domain/playlist_materialization_result.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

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
