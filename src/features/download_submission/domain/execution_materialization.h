#pragma once

#include "features/download_submission/domain/playlist_materialization_result.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// What the road reads of one execution item it starts as a post: who it is,
// its place in the execution, and the preset it asked for.
struct MaterializedItem {
    QString videoId;
    QString canonicalUrl;
    qint64 position = 0;
    std::optional<QString> requestedPresetJson;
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
