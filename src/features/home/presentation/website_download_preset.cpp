/*
 * Chooses the preset state for a website link's download from the active state and the link's
 * quality, working on copies so the active state is untouched. The app default yields no override,
 * an unsupported quality switches to manual mode, and the rest build an automatic state from the
 * current config.
 */
#include "features/home/presentation/website_download_preset.h"

namespace korvel {

std::optional<ActivePresetState> websiteDownloadPresetOverride(const ActivePresetState& active,
                                                               const WebsiteDownloadQuality& quality)
{
    switch (quality.mode) {
    case WebsiteDownloadQualityMode::appDefault:
        return std::nullopt;
    case WebsiteDownloadQualityMode::unsupported: {
        ActivePresetState manual = active;
        manual.useManualMode = true;
        return manual;
    }
    case WebsiteDownloadQualityMode::bestAvailable:
    case WebsiteDownloadQualityMode::resolution:
        break;
    }
    FormatPresetExtended preset = active.currentConfig;
    preset.id = QStringLiteral("website_download_quality");
    preset.isBuiltIn = false;
    preset.platformScope.reset();
    // A resolution of 1080 gives the name "1080p" and a limit of 1080; resolution mode without a
    // number is treated as best.
    if (quality.mode == WebsiteDownloadQualityMode::resolution && quality.resolution) {
        preset.name = QString::number(*quality.resolution) + QLatin1Char('p');
        preset.maxResolution = *quality.resolution;
    } else {
        preset.name = QStringLiteral("best");
        preset.maxResolution = 0;
    }
    // An audio-only preset can't honour a video quality, so its audio-specific choices are
    // replaced.
    if (preset.audioOnly) {
        preset.audioOnly = false;
        preset.videoCodec = QStringLiteral("auto");
        preset.audioCodec = QStringLiteral("auto");
        preset.containerFormat = QStringLiteral("mp4");
        preset.fpsPreference = QStringLiteral("auto");
        preset.playbackTarget.reset();
    }
    return ActivePresetState::automaticFor(preset);
}

} // namespace korvel
