#include "features/url_intake/presentation/format_defaults_writer.h"

#include "features/settings/presentation/settings_notifier.h"

#include <vector>

namespace korvel {

namespace {

using Toggle = QCoro::Task<> (SettingsNotifier::*)();

struct SwitchOverride {
    std::optional<bool> wanted;
    bool current = false;
    Toggle toggle = nullptr;
};

// Built outside the coroutine that walks it.
std::vector<SwitchOverride> switchOverrides(const DownloadConfig& config, const SettingsState& current) {
    return {
        {config.subtitlesEnabled, current.subtitlesEnabled, &SettingsNotifier::toggleSubtitles},
        {config.includeAutoSubs, current.includeAutoSubs, &SettingsNotifier::toggleIncludeAutoSubs},
        {config.embedSubtitles, current.embedSubtitles, &SettingsNotifier::toggleEmbedSubtitles},
        {config.writeThumbnail, current.writeThumbnail, &SettingsNotifier::toggleWriteThumbnail},
        {config.embedThumbnail, current.embedThumbnail, &SettingsNotifier::toggleEmbedThumbnail},
        {config.embedMetadata, current.embedMetadata, &SettingsNotifier::toggleEmbedMetadata},
        {config.embedChapters, current.embedChapters, &SettingsNotifier::toggleEmbedChapters},
        {config.sponsorBlockEnabled, current.sponsorBlockEnabled, &SettingsNotifier::toggleSponsorBlock},
        {config.forceRemux, current.forceRemux, &SettingsNotifier::toggleForceRemux},
    };
}

} // namespace

QCoro::Task<bool> saveFormatOverridesAsDefaults(std::shared_ptr<SettingsNotifier> settings,
                                                DownloadConfig config) {
    const int failedBefore = settings->saveFailedMarker();
    if (config.fileType && config.qualityIntent != DownloadQualityIntent::technicalStream) {
        auto writing = settings->updateDefaultDownloadSelection(*config.fileType, config.qualityIntent,
                                                                config.qualityTarget);
        co_await std::move(writing);
    }
    if (config.videoCodecOverride) {
        auto writing = settings->updateVideoCodecPreference(*config.videoCodecOverride);
        co_await std::move(writing);
    }
    if (config.audioCodecOverride) {
        auto writing = settings->updateAudioCodecPreference(*config.audioCodecOverride);
        co_await std::move(writing);
    }
    if (config.containerFormatOverride) {
        auto writing = settings->updateContainerFormatPreference(*config.containerFormatOverride);
        co_await std::move(writing);
    }
    if (config.fpsOverride) {
        auto writing = settings->updateFpsPreference(*config.fpsOverride);
        co_await std::move(writing);
    }
    if (config.maxResolutionOverride) {
        auto writing = settings->updateMaxResolution(*config.maxResolutionOverride);
        co_await std::move(writing);
    }
    const std::vector<SwitchOverride> switches = switchOverrides(config, settings->state());
    for (const SwitchOverride& entry : switches) {
        if (entry.wanted && *entry.wanted != entry.current) {
            auto toggling = (settings.get()->*entry.toggle)();
            co_await std::move(toggling);
        }
    }
    if (config.subtitlesLanguages) {
        auto writing = settings->updateSubtitlesLanguages(*config.subtitlesLanguages);
        co_await std::move(writing);
    }
    if (config.subtitlesFormat) {
        auto writing = settings->updateSubtitlesFormat(*config.subtitlesFormat);
        co_await std::move(writing);
    }
    if (config.sponsorBlockAction) {
        auto writing = settings->updateSponsorBlockAction(*config.sponsorBlockAction);
        co_await std::move(writing);
    }
    if (config.sponsorBlockCategories) {
        auto writing = settings->updateSponsorBlockCategories(*config.sponsorBlockCategories);
        co_await std::move(writing);
    }
    co_return settings->saveFailedMarker() == failedBefore;
}

} // namespace korvel
