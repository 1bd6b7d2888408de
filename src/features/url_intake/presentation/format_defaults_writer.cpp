#include "features/url_intake/presentation/format_defaults_writer.h"

#include "features/settings/presentation/settings_notifier.h"

#include <functional>
#include <vector>

namespace korvel {

namespace {

using Write = std::function<QCoro::Task<>()>;

template <class T, class Arg>
void writeIfSet(std::vector<Write>& writes, SettingsNotifier* settings, const std::optional<T>& value,
                QCoro::Task<> (SettingsNotifier::*update)(Arg)) {
    if (value) {
        writes.push_back([settings, update, v = *value] { return (settings->*update)(v); });
    }
}

void toggleIfChanged(std::vector<Write>& writes, SettingsNotifier* settings,
                     const std::optional<bool>& wanted, bool current,
                     QCoro::Task<> (SettingsNotifier::*toggle)()) {
    if (wanted && *wanted != current) {
        writes.push_back([settings, toggle] { return (settings->*toggle)(); });
    }
}

// The writes in the order the settings take them; built outside the
// coroutine that runs them.
std::vector<Write> writesFor(SettingsNotifier* settings, const DownloadConfig& config) {
    std::vector<Write> writes;
    if (config.fileType && config.qualityIntent != DownloadQualityIntent::technicalStream) {
        writes.push_back([settings, type = *config.fileType, intent = config.qualityIntent,
                          target = config.qualityTarget] {
            return settings->updateDefaultDownloadSelection(type, intent, target);
        });
    }
    using S = SettingsNotifier;
    writeIfSet(writes, settings, config.videoCodecOverride, &S::updateVideoCodecPreference);
    writeIfSet(writes, settings, config.audioCodecOverride, &S::updateAudioCodecPreference);
    writeIfSet(writes, settings, config.containerFormatOverride, &S::updateContainerFormatPreference);
    writeIfSet(writes, settings, config.fpsOverride, &S::updateFpsPreference);
    writeIfSet(writes, settings, config.maxResolutionOverride, &S::updateMaxResolution);
    const SettingsState& current = settings->state();
    toggleIfChanged(writes, settings, config.subtitlesEnabled, current.subtitlesEnabled, &S::toggleSubtitles);
    toggleIfChanged(writes, settings, config.includeAutoSubs, current.includeAutoSubs,
                    &S::toggleIncludeAutoSubs);
    toggleIfChanged(writes, settings, config.embedSubtitles, current.embedSubtitles,
                    &S::toggleEmbedSubtitles);
    toggleIfChanged(writes, settings, config.writeThumbnail, current.writeThumbnail,
                    &S::toggleWriteThumbnail);
    toggleIfChanged(writes, settings, config.embedThumbnail, current.embedThumbnail,
                    &S::toggleEmbedThumbnail);
    toggleIfChanged(writes, settings, config.embedMetadata, current.embedMetadata, &S::toggleEmbedMetadata);
    toggleIfChanged(writes, settings, config.embedChapters, current.embedChapters, &S::toggleEmbedChapters);
    toggleIfChanged(writes, settings, config.sponsorBlockEnabled, current.sponsorBlockEnabled,
                    &S::toggleSponsorBlock);
    toggleIfChanged(writes, settings, config.forceRemux, current.forceRemux, &S::toggleForceRemux);
    writeIfSet(writes, settings, config.subtitlesLanguages, &S::updateSubtitlesLanguages);
    writeIfSet(writes, settings, config.subtitlesFormat, &S::updateSubtitlesFormat);
    writeIfSet(writes, settings, config.sponsorBlockAction, &S::updateSponsorBlockAction);
    writeIfSet(writes, settings, config.sponsorBlockCategories, &S::updateSponsorBlockCategories);
    return writes;
}

} // namespace

QCoro::Task<bool> saveFormatOverridesAsDefaults(std::shared_ptr<SettingsNotifier> settings,
                                                DownloadConfig config) {
    // `settings` keeps the notifier alive for every write below.
    const int failedBefore = settings->saveFailedMarker();
    const std::vector<Write> writes = writesFor(settings.get(), config);
    for (const Write& write : writes) {
        auto writing = write();
        co_await std::move(writing);
    }
    co_return settings->saveFailedMarker() == failedBefore;
}

} // namespace korvel
