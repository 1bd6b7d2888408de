/*
 * Declares the search for a substitute quality, along with small stateless helpers for language
 * tags, gallery offers and login hints.
 */
#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "core/utils/url/video_platform.h"

#include <QList>
#include <optional>

namespace korvel {

struct QualityFallbackResult {
    Quality quality;
    bool isFallback = false;
    // Present only when isFallback is true; an exact match leaves it empty.
    std::optional<QString> message;
    bool operator==(const QualityFallbackResult&) const = default;
};

// Finds the offered quality that matches a requested one, or the nearest of its kind.
class QualityFallbackService final {
public:
    // Empty when nothing of the requested media type is offered, or when a requested subtitle has
    // no exact counterpart.
    static std::optional<QualityFallbackResult> findBestMatch(const Quality& requested, const QList<Quality>& offered);
    static std::optional<int> parseAudioBitrate(const QString& label);
};

namespace LanguageTagMatcher {
bool matches(const QString& candidate, const std::optional<QString>& wanted);
}

namespace GalleryDefaultQualitySelector {
std::optional<Quality> allImagesQuality(const VideoInfo& info);
}

namespace PlatformQualityHint {
bool shouldHintLoginForHq(bool hasCookies, VideoPlatform platform, const VideoInfo& info);
}

} // namespace korvel
