/*
 * Settles the audio track of a chosen format in a fixed order: no change when no policy applies,
 * then a track in the wanted language, then the configured fallback. The selection is taken by
 * value, so the caller's copy changes only if it is moved in.
 */
#include "features/capture/domain/capture_selection.h"

#include <algorithm>

namespace korvel {

namespace {

// "pt" takes "pt" and "pt-BR"; an empty wanted code takes nothing.
bool captureTrackMatchesLanguage(const QString& trackCode, const QString& wanted)
{
    // The match works one way: a wanted "pt-BR" does not take a plain "pt" track.
    const QString code = trackCode.trimmed().toLower();
    const QString language = wanted.trimmed().toLower();
    return !language.isEmpty() && (code == language || code.section(QLatin1Char('-'), 0, 0) == language);
}

} // namespace

std::optional<CaptureSelection> resolveCaptureAudioPolicy(const VideoInfo& info, CaptureSelection selection)
{
    if (selection.quality.mediaType == MediaType::image || !selection.config
        || !selection.config->audioLanguagePolicy)
        return selection;
    DownloadConfig& config = *selection.config;
    if (*config.audioLanguagePolicy == LanguagePreferencePolicy::sourceDefault) {
        config.audioLanguage = std::nullopt;
        return selection;
    }
    const QString wanted = config.preferredAudioLanguage.value_or(QString()).trimmed();
    const QList<AudioTrack>& tracks = info.availableAudioTracks;
    // The first match in list order wins, so "pt" picks "pt-BR" if that is listed before "pt".
    const auto matching = std::find_if(tracks.begin(), tracks.end(), [&wanted](const AudioTrack& track) {
        return captureTrackMatchesLanguage(track.code, wanted);
    });
    if (matching != tracks.end()) {
        config.audioLanguage = matching->code;
        return selection;
    }
    // An empty wanted language also arrives here, and an unset fallback counts as original.
    switch (config.audioTrackFallback.value_or(AudioTrackFallback::original)) {
    case AudioTrackFallback::original: {
        const auto original =
            std::find_if(tracks.begin(), tracks.end(), [](const AudioTrack& track) { return track.isOriginal; });
        // With no track marked original, none is named and the download is not blocked.
        config.audioLanguage = original == tracks.end() ? std::nullopt : std::optional<QString>(original->code);
        return selection;
    }
    case AudioTrackFallback::any:
        config.audioLanguage = std::nullopt;
        return selection;
    case AudioTrackFallback::block:
        break;
    }
    return std::nullopt;
}

} // namespace korvel
