#pragma once

#include "features/settings/domain/format_preset.h"
#include "features/source_browse/domain/source_browse_result.h"
#include "features/download_model/domain/entities/source_input_hint.h"
#include "features/source_browse/domain/source_selection.h"
#include "features/download_model/domain/services/tiktok_download_options.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// What a source picker or an automatic start hands to the executions: the
// listing, the entries chosen from it (the first per selection key) and how
// to download and organise them.
struct SourceBrowseDownloadSubmission {
    SourceBrowseResult result;
    QList<SourceSelectedEntry> selection;
    FormatPresetExtended preset;
    bool createFolder = false;
    bool createPlayerPlaylist = false;
    QString folderName;
    QString playerPlaylistName;
    SourceInputScope scope = SourceInputScope::defaultScope;
    TikTokDownloadOptions tiktokOptions;
    bool operator==(const SourceBrowseDownloadSubmission&) const = default;

    // A TikTok or Instagram creator gets no player playlist.
    bool effectiveCreatePlayerPlaylist() const;
    // The options stored with the selection: the preset, or for TikTok the
    // outputs with the preset as "advancedPreset".
    QString downloadOptionsJson() const;
};

} // namespace korvel
