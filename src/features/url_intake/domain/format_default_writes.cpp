/*
 * Collects setting writes in one vector without applying any of them. Two helpers decide what
 * enters: one takes a value whenever its override is set, the other also compares it with the
 * current settings. The order of the statements is the order of the result.
 */
#include "features/url_intake/domain/format_default_writes.h"

#include "features/settings/domain/settings_catalog.h"

namespace korvel {

namespace {

// T is deduced from both the value and the setting, so an override whose type differs from its
// setting's does not compile. The write keeps a pointer to the setting, which must outlive the
// list.
template <class T>
void writeIfSet(std::vector<FormatDefaultWrite>& writes, const std::optional<T>& value,
                const Setting<T>& setting) {
    if (value)
        writes.emplace_back(SettingWrite<T>{&setting, *value});
}

// Reads the current value through the setting's member pointer. With a current value of true, a
// wanted true adds nothing, a wanted false adds one write, and an unset override adds nothing.
void writeIfChanged(std::vector<FormatDefaultWrite>& writes, const SettingsState& current,
                    const std::optional<bool>& wanted, const Setting<bool>& setting) {
    if (wanted && *wanted != current.*setting.field)
        writeIfSet(writes, wanted, setting);
}

} // namespace

std::vector<FormatDefaultWrite> formatDefaultWrites(const DownloadConfig& config,
                                                    const SettingsState& current) {
    std::vector<FormatDefaultWrite> writes;
    // Without a file type no selection write is added, even when the intent would allow one.
    if (config.fileType && config.qualityIntent != DownloadQualityIntent::technicalStream)
        writes.emplace_back(
            DefaultSelectionWrite{*config.fileType, config.qualityIntent, config.qualityTarget});
    namespace S = Settings;
    writeIfSet(writes, config.videoCodecOverride, S::videoCodecPreference);
    writeIfSet(writes, config.audioCodecOverride, S::audioCodecPreference);
    writeIfSet(writes, config.containerFormatOverride, S::containerFormatPreference);
    writeIfSet(writes, config.fpsOverride, S::fpsPreference);
    writeIfSet(writes, config.maxResolutionOverride, S::maxResolution);
    writeIfChanged(writes, current, config.subtitlesEnabled, S::subtitlesEnabled);
    writeIfChanged(writes, current, config.includeAutoSubs, S::includeAutoSubs);
    writeIfChanged(writes, current, config.embedSubtitles, S::embedSubtitles);
    writeIfChanged(writes, current, config.downloadOptions.writeThumbnail, S::writeThumbnail);
    writeIfChanged(writes, current, config.downloadOptions.embedThumbnail, S::embedThumbnail);
    writeIfChanged(writes, current, config.downloadOptions.embedMetadata, S::embedMetadata);
    writeIfChanged(writes, current, config.downloadOptions.embedChapters, S::embedChapters);
    writeIfChanged(writes, current, config.sponsorBlockEnabled, S::sponsorBlockEnabled);
    writeIfChanged(writes, current, config.downloadOptions.forceRemux, S::forceRemux);
    writeIfSet(writes, config.subtitlesLanguages, S::subtitlesLanguages);
    writeIfSet(writes, config.subtitlesFormat, S::subtitlesFormat);
    writeIfSet(writes, config.sponsorBlockAction, S::sponsorBlockAction);
    writeIfSet(writes, config.sponsorBlockCategories, S::sponsorBlockCategories);
    return writes;
}

} // namespace korvel
