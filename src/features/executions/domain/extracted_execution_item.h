#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/settings/domain/format_preset.h"

#include <optional>

namespace korvel {

struct PlaylistExecutionItem;
struct PlaylistExecutionSession;

// What an extracted execution item is planned from: its media information
// with the entry's own metadata where the extraction found only
// placeholders, its preset or why that preset could not be read, and the
// one quality an audio-only preset downloads.
struct ExtractedExecutionItem {
    VideoInfo info;
    Result<FormatPresetExtended> preset;
    // Set for a readable audio-only preset.
    std::optional<Quality> audioOnlyQuality;

    // Never throws: an unreadable preset is carried as the preset's failure,
    // so the extraction can be recorded before it is reported.
    static ExtractedExecutionItem of(VideoInfo extracted, const PlaylistExecutionItem& item,
                                     const PlaylistExecutionSession& session);
};

} // namespace korvel
