/*
 * Holds what is known of a URL as a plain value, with optional fields left empty until something
 * fills them.
 */
#pragma once

#include "core/utils/json.h"
#include "features/download_model/domain/entities/video_info.h"
#include "core/utils/url/video_platform.h"

#include <chrono>

namespace korvel {

// What a copied or captured URL is, before any extraction.
struct VideoPreview {
    QString rawUrl;
    VideoPlatform platform = VideoPlatform::unknown;
    UrlType urlType = UrlType::unknown;
    std::optional<QString> itemId;
    std::optional<QString> title;
    std::optional<QString> uploader;
    std::optional<QString> thumbnailUrl;
    // An absent start differs from a start at zero: toJson writes null for the one and 0 for the
    // other.
    std::optional<std::chrono::microseconds> startTimestamp;
    std::optional<QString> playlistId;
    bool hasFetchedMetadata = false;

    bool operator==(const VideoPreview&) const = default;
    QString toString() const;
    Json toJson() const;
};

} // namespace korvel
