#pragma once

#include "features/settings/domain/format_preset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

class LibraryOrganizationScope;

// What a playlist sheet accepts as one execution.
struct PlaylistExecutionSubmission {
    // "yt_" and the playlist's id; empty when the listing has no usable id.
    QString sourcePlaylistId;
    QString sourceUrl;
    QString title;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    std::optional<int> reportedTotal;
    std::optional<int> resolvedTotal;
    // The stored name of the selection mode: "explicit" or "entire_playlist".
    QString selectionMode;
    // In download order; empty for the entire playlist.
    QStringList selectedVideoIds;
    QStringList excludedIds;
    FormatPresetExtended defaultPreset;
    QHash<QString, FormatPresetExtended> perVideoPresets;
    bool createFolder = false;
    bool createPlayerPlaylist = false;
    // Where its user chose to file the downloads when asked before the start;
    // none when not asked.
    std::shared_ptr<LibraryOrganizationScope> organization;
};

// The single video a playlist sheet hands back instead of the playlist.
struct PlaylistSingleVideoChoice {
    QString url;
    FormatPresetExtended preset;
};

} // namespace korvel
