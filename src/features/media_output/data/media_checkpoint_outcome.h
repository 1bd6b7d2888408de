#pragma once

#include "core/utils/json.h"
#include "features/media_output/domain/media_output_errors.h"
#include "features/media_output/domain/media_output_request.h"

#include <QString>
#include <optional>

namespace korvel {

// The verified outcome of a media output as its journal records it.
struct MediaCheckpointOutcome {
    QString primaryOutput;
    QString container;
    std::optional<MediaSourceFallbackReason> sourceFallbackReason;
    std::optional<PlaybackPlatformTarget> verifiedPlaybackTarget;

    bool operator==(const MediaCheckpointOutcome&) const = default;
    // Throws FormatError "Invalid media output outcome".
    Json toJson() const;
    // Throws FormatError "Invalid media outcome fields" or the checks of toJson.
    static MediaCheckpointOutcome fromJson(const Json& json);
    bool matchesIntent(const MediaOutputRequest& request) const;
};

} // namespace korvel
