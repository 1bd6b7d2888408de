#pragma once

#include "features/conversion/domain/media_info.h"

#include <QString>
#include <optional>

namespace korvel {

// What a builder works from: one file, its size and its probe, taken
// together so a batch never pairs one file with another's probe.
struct StudioInput {
    QString path;
    qint64 bytes = 0;
    std::optional<MediaInfo> mediaInfo;

    // A probe without a video stream; no probe counts as video.
    bool isAudioOnly() const { return mediaInfo && !mediaInfo->hasVideo; }
    // Whole milliseconds; 0 without a probe or a usable duration.
    qint64 durationMs() const;
    double durationSec() const { return double(durationMs()) / 1000.0; }
    // The probe's height when it is a size; none otherwise.
    std::optional<qint64> sourceHeight() const;
    // Width over height, 16:9 when either is unknown.
    double frameAspect() const;
    // The input's extension, lower-cased, without its dot.
    QString extension() const;
    double mib() const { return double(bytes) / 1024.0 / 1024.0; }
};

} // namespace korvel
