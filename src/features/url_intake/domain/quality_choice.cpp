/*
 * Picks one quality from an item's list, by a saved preference or by a URL prefix, scanning in
 * list order so that the first match wins.
 */
#include "features/url_intake/domain/quality_choice.h"

#include "features/download_model/domain/services/quality_fallback_service.h"

namespace korvel {

PlatformPreferenceResolution resolveQualityForPlatformPreference(const PlatformQualityPreference& preference,
                                                                 const QList<Quality>& qualities) {
    for (const Quality& quality : qualities) {
        if (quality.qualityText == preference.qualityText && quality.mediaType == preference.mediaType) {
            return {true, quality, false};
        }
    }
    // Only the text and media type are filled in, as the preference's part in the fallback search.
    // If that finds nothing, the default result leaves exactUnavailable false too, so callers need
    // matched to notice.
    Quality requested;
    requested.qualityText = preference.qualityText;
    requested.mediaType = preference.mediaType;
    const auto fallback = QualityFallbackService::findBestMatch(requested, qualities);
    if (!fallback) {
        return {};
    }
    return {true, fallback->quality, true};
}

std::optional<Quality> allImagesQuality(const VideoInfo& info) {
    for (const Quality& quality : info.availableQualities) {
        if (quality.encryptedUrl.startsWith(QLatin1String("gallerydl:all:"))) {
            return quality;
        }
    }
    return std::nullopt;
}

} // namespace korvel
