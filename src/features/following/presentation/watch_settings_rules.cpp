/*
 * Builds the dialog's draft and derives from it both the values on display and the configuration
 * to save. The two setters change only the draft's preset, so deriveWatchSettings() has to run
 * again before the derived values match it.
 */
#include "features/following/presentation/watch_settings_rules.h"

using namespace Qt::StringLiterals;

namespace korvel {

WatchSettingsDraft watchSettingsDraft(const SubscribedChannel& source, const ActivePresetState& presets,
                                      const QString& downloadPath, bool autoStartDownloads)
{
    WatchSettingsDraft draft;
    draft.source = source;
    draft.presets = presets;
    draft.downloadPath = downloadPath;
    draft.autoStartDownloads = autoStartDownloads;
    // Without a parsed configuration the draft starts from the active preset, and its id is used
    // as well.
    draft.stored = SubscriptionAutoDownloadConfig::tryParse(source.autoDownloadOptionsJson);
    draft.mode = source.watchMode;
    draft.lookbackHours = source.autoDownloadLookbackHours;
    draft.preset = draft.stored ? FormatPresetExtended::fromJson(draft.stored->preset) : presets.currentConfig;
    return draft;
}

WatchSettingsDerived deriveWatchSettings(const WatchSettingsDraft& draft, const QDateTime& now)
{
    WatchSettingsDerived derived;
    // The stored destination wins over the preset's save location, and that over the download
    // path. Blank text counts as missing: a stored path of two spaces lets the preset's folder
    // through.
    QString destination = draft.downloadPath;
    if (draft.stored && !draft.stored->destinationPath.trimmed().isEmpty())
        destination = draft.stored->destinationPath;
    else if (draft.preset.saveLocation && !draft.preset.saveLocation->trimmed().isEmpty())
        destination = *draft.preset.saveLocation;
    derived.destination = destination.trimmed();
    // The id stays that of the stored or active preset, while the candidate's JSON carries the
    // draft's edits.
    derived.presetId = draft.stored ? draft.stored->presetId : draft.presets.activePreset.id;
    derived.candidate.presetId = derived.presetId;
    derived.candidate.preset = draft.preset.toJson();
    derived.candidate.destinationPath = derived.destination;

    if (draft.mode == SubscriptionWatchMode::notifyAndAutoDownload) {
        // Manual mode blocks saving before the policy is asked.
        if (draft.presets.useManualMode)
            derived.validationCode = u"manual_mode_enabled"_s;
        else
            derived.validationCode =
                SubscriptionAutoDownloadPolicy::validate(derived.candidate, now, draft.lookbackHours);
    }

    const bool audio = draft.preset.audioOnly;
    derived.containers = audio ? QStringList{u"mp3"_s, u"m4a"_s, u"opus"_s} : QStringList{u"mp4"_s, u"mkv"_s, u"webm"_s};
    const QString container = draft.preset.containerFormat.toLower();
    // For video, "MKV" shows as mkv, and a format outside the list shows as mp4.
    derived.container = derived.containers.contains(container) ? container : derived.containers.first();
    derived.qualities = audio ? QList<int>{0, 320, 256, 192, 128} : QList<int>{0, 2160, 1440, 1080, 720, 480};
    // A missing bitrate becomes 0, the entry that heads both lists; an unlisted value such as 1000
    // also shows as 0.
    const int quality = audio ? draft.preset.audioBitrate.value_or(0) : draft.preset.maxResolution;
    derived.quality = derived.qualities.contains(quality) ? quality : 0;
    derived.lookbacks = {24, 72, 168};
    // A draft value of 48 gives 24, 72, 168, 48, so the current choice is in the list.
    if (!derived.lookbacks.contains(draft.lookbackHours))
        derived.lookbacks.append(draft.lookbackHours);
    return derived;
}

void setWatchPresetAudioOnly(WatchSettingsDraft& draft, bool audioOnly)
{
    draft.preset.audioOnly = audioOnly;
    // The container changes with the type because the two lists share no entry.
    draft.preset.containerFormat = audioOnly ? u"mp3"_s : u"mp4"_s;
}

void setWatchPresetQuality(WatchSettingsDraft& draft, int quality)
{
    // Best quality is stored as no bitrate for audio but as a plain 0 for video.
    if (draft.preset.audioOnly)
        draft.preset.audioBitrate = quality == 0 ? std::nullopt : std::optional<int>(quality);
    else
        draft.preset.maxResolution = quality;
}

QString autoConfigErrorKey(const QString& code)
{
    if (code == u"invalid_destination")
        return u"followingWorkspace.errorInvalidDestination"_s;
    if (code == u"interactive_preset_fallback")
        return u"followingWorkspace.errorInteractivePreset"_s;
    if (code == u"manual_mode_enabled")
        return u"followingWorkspace.errorManualMode"_s;
    // Codes without a text of their own end here.
    return u"followingWorkspace.errorIncomplete"_s;
}

} // namespace korvel
