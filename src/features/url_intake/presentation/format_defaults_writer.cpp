/*
 * Turns the choices of one download configuration into the user's default settings. The config is
 * first translated into a list of deferred writes, leaving out fields without a value and switches
 * that already match. The list is then run one write at a time, and a failure marker read before
 * and after tells whether saving worked.
 */
#include "features/url_intake/presentation/format_defaults_writer.h"

#include "features/settings/presentation/settings_notifier.h"

#include <functional>
#include <vector>

namespace korvel {

namespace {

using Write = std::function<QCoro::Task<>()>;

template <class T> QCoro::Task<> write(SettingsNotifier* settings, const Setting<T>& setting, T value) {
    co_await settings->set(setting, std::move(value));
}

template <class T>
void writeIfSet(std::vector<Write>& writes, SettingsNotifier* settings, const std::optional<T>& value,
                const Setting<T>& setting) {
    if (value) {
        // The value is copied into the closure and again into the write's own parameter, so the
        // running task does not depend on the closure. The setting is held by reference and must
        // outlive the list.
        writes.push_back([settings, &setting, v = *value] { return write(settings, setting, v); });
    }
}

// Compares with the state at the time the list is built, not when the write runs. Wanted true over
// a stored true adds nothing, wanted false over it adds one write, and no wish adds none.
void writeIfChanged(std::vector<Write>& writes, SettingsNotifier* settings, const std::optional<bool>& wanted,
                    const Setting<bool>& setting) {
    if (wanted && *wanted != settings->state().*setting.field)
        writeIfSet(writes, settings, wanted, setting);
}

// The writes in the order the settings take them; built outside the
// coroutine that runs them.
std::vector<Write> writesFor(SettingsNotifier* settings, const DownloadConfig& config) {
    std::vector<Write> writes;
    // A technical stream choice, or one without a file type, leaves the default selection as it
    // was; the overrides below are still written.
    if (config.fileType && config.qualityIntent != DownloadQualityIntent::technicalStream) {
        writes.push_back([settings, type = *config.fileType, intent = config.qualityIntent,
                          target = config.qualityTarget] {
            return settings->updateDefaultDownloadSelection(type, intent, target);
        });
    }
    namespace S = Settings;
    writeIfSet(writes, settings, config.videoCodecOverride, S::videoCodecPreference);
    writeIfSet(writes, settings, config.audioCodecOverride, S::audioCodecPreference);
    writeIfSet(writes, settings, config.containerFormatOverride, S::containerFormatPreference);
    writeIfSet(writes, settings, config.fpsOverride, S::fpsPreference);
    writeIfSet(writes, settings, config.maxResolutionOverride, S::maxResolution);
    writeIfChanged(writes, settings, config.subtitlesEnabled, S::subtitlesEnabled);
    writeIfChanged(writes, settings, config.includeAutoSubs, S::includeAutoSubs);
    writeIfChanged(writes, settings, config.embedSubtitles, S::embedSubtitles);
    writeIfChanged(writes, settings, config.writeThumbnail, S::writeThumbnail);
    writeIfChanged(writes, settings, config.embedThumbnail, S::embedThumbnail);
    writeIfChanged(writes, settings, config.embedMetadata, S::embedMetadata);
    writeIfChanged(writes, settings, config.embedChapters, S::embedChapters);
    writeIfChanged(writes, settings, config.sponsorBlockEnabled, S::sponsorBlockEnabled);
    writeIfChanged(writes, settings, config.forceRemux, S::forceRemux);
    writeIfSet(writes, settings, config.subtitlesLanguages, S::subtitlesLanguages);
    writeIfSet(writes, settings, config.subtitlesFormat, S::subtitlesFormat);
    writeIfSet(writes, settings, config.sponsorBlockAction, S::sponsorBlockAction);
    writeIfSet(writes, settings, config.sponsorBlockCategories, S::sponsorBlockCategories);
    return writes;
}

} // namespace

QCoro::Task<bool> saveFormatOverridesAsDefaults(std::shared_ptr<SettingsNotifier> settings,
                                                DownloadConfig config) {
    // `settings` keeps the notifier alive for every write below.
    const int failedBefore = settings->saveFailedMarker();
    const std::vector<Write> writes = writesFor(settings.get(), config);
    // Each write finishes before the next starts, and one that merely moves the marker does not
    // stop those after it.
    for (const Write& write : writes) {
        auto writing = write();
        co_await std::move(writing);
    }
    // A marker moved during the run gives false, without telling which write failed; a config that
    // sets nothing gives true.
    co_return settings->saveFailedMarker() == failedBefore;
}

} // namespace korvel
