#pragma once

#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/video_info.h"

#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

// What a copied text points at: its site, the kind of page and the ids the
// address carries. `rawUrl` is the trimmed text, never normalised further.
struct UrlClassification {
    QString rawUrl;
    VideoPlatform platform = VideoPlatform::unknown;
    UrlType urlType = UrlType::notUrl;
    std::optional<QString> itemId;
    std::optional<std::chrono::seconds> startTimestamp;
    std::optional<QString> playlistId;

    bool isKnownUrlType() const;
    static UrlClassification notUrl(const QString& text);
    // For diagnostics only.
    QString toString() const;
    bool operator==(const UrlClassification&) const = default;
};

} // namespace korvel
