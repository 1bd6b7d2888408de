/*
 * Turns format presets into the rows a format picker shows, and rows back into presets. The table
 * built by formatChoices() is the shared source: the tab lists filter it, formatChoiceFor() maps a
 * preset to one of its rows, and the label helpers build their text on that row. In the other
 * direction, FormatChoice::apply(), asVideoPreset() and asAudioPreset() return changed copies and
 * leave the preset they were given as it was. Row values such as "audio:mp3" or "platform:" plus a
 * target name are the lookup keys, so the builders and formatChoiceFor() must spell them alike.
 */
#include "features/playlists/domain/playlist_preset_choices.h"

#include "features/media_types/domain/media_preferences.h"

#include <QRegularExpression>

namespace korvel::PlaylistPresetChoices {

using namespace Qt::Literals::StringLiterals;

namespace {

// The value joins prefix and container, so "video:" with "mkv" gives "video:mkv". The empty target
// is what lets apply() tell this row from a platform row.
FormatChoice playlistContainerChoice(const QString& prefix, const QString& label, bool audio, const QString& container)
{
    return FormatChoice{prefix + container, label, audio, container, std::nullopt};
}

// The container is mp4 for each platform, so the rows differ in their target and value, not in
// their container.
FormatChoice playlistPlatformChoice(const QString& label, PlaybackPlatformTarget target)
{
    return FormatChoice{u"platform:"_s + toString(target), label, false, u"mp4"_s, target};
}

// Passes the text through the known container formats and back, which gives the spelling
// toString() uses; text that names no known format becomes mp4.
QString playlistVideoContainer(const QString& container)
{
    const std::optional<ContainerFormatPreference> known = containerFormatFromExtension(container.trimmed());
    return known ? toString(*known) : u"mp4"_s;
}

// The first row with an equal value wins, so values have to stay unique in the table. The
// comparison is case-sensitive.
std::optional<FormatChoice> playlistFormatChoiceWithValue(const QString& value)
{
    for (const FormatChoice& choice : formatChoices()) {
        if (choice.value == value)
            return choice;
    }
    return std::nullopt;
}

} // namespace

const QList<FormatChoice>& formatChoices()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid for callers. Row order is the order the filtered lists below keep.
    static const QList<FormatChoice> choices{
        playlistContainerChoice(u"audio:"_s, u"MP3"_s, true, u"mp3"_s),
        playlistContainerChoice(u"audio:"_s, u"M4A"_s, true, u"m4a"_s),
        playlistContainerChoice(u"audio:"_s, u"OPUS"_s, true, u"opus"_s),
        playlistContainerChoice(u"audio:"_s, u"WAV"_s, true, u"wav"_s),
        playlistContainerChoice(u"audio:"_s, u"FLAC"_s, true, u"flac"_s),
        playlistPlatformChoice(u"Windows"_s, PlaybackPlatformTarget::windows),
        playlistPlatformChoice(u"macOS"_s, PlaybackPlatformTarget::macos),
        playlistPlatformChoice(u"iOS"_s, PlaybackPlatformTarget::ios),
        playlistPlatformChoice(u"Android"_s, PlaybackPlatformTarget::android),
        playlistContainerChoice(u"video:"_s, u"MP4"_s, false, u"mp4"_s),
        playlistContainerChoice(u"video:"_s, u"MKV"_s, false, u"mkv"_s),
        playlistContainerChoice(u"video:"_s, u"WebM"_s, false, u"webm"_s),
        playlistContainerChoice(u"video:"_s, u"AVI"_s, false, u"avi"_s),
        playlistContainerChoice(u"video:"_s, u"MOV"_s, false, u"mov"_s),
        playlistContainerChoice(u"video:"_s, u"M4V"_s, false, u"m4v"_s),
        playlistContainerChoice(u"video:"_s, u"FLV"_s, false, u"flv"_s),
    };
    return choices;
}

// Platform rows carry audio = false, so they land in this list along with the plain video
// containers.
QList<FormatChoice> videoFormatChoices()
{
    QList<FormatChoice> video;
    for (const FormatChoice& choice : formatChoices()) {
        if (!choice.audio)
            video.append(choice);
    }
    return video;
}

QList<FormatChoice> audioFormatChoices()
{
    QList<FormatChoice> audio;
    for (const FormatChoice& choice : formatChoices()) {
        if (choice.audio)
            audio.append(choice);
    }
    return audio;
}

FormatPresetExtended FormatChoice::apply(const FormatPresetExtended& preset) const
{
    FormatPresetExtended next = preset;
    // The target is tested first because a platform row also has audio = false and an mp4
    // container; the last branch would treat it as a plain MP4 row and clear the target. Codecs
    // and frame rate go back to auto here, while maxResolution keeps its value.
    if (target) {
        next.audioOnly = false;
        next.containerFormat = u"mp4"_s;
        next.videoCodec = u"auto"_s;
        next.audioCodec = u"auto"_s;
        next.fpsPreference = u"auto"_s;
        next.autoUseMkvForHighResolution = false;
        next.playbackTarget = target;
    } else if (audio) {
        next.audioOnly = true;
        next.containerFormat = container;
        // An audio preset has no height, and 0 is also the value the labels read as no limit.
        // Switching back to a video row later therefore starts without a height cap.
        next.maxResolution = 0;
        next.playbackTarget.reset();
    } else {
        // A plain container replaces the platform but leaves codecs, frame rate and maxResolution
        // as the preset had them.
        next.audioOnly = false;
        next.containerFormat = container;
        next.playbackTarget.reset();
    }
    return next;
}

FormatPresetExtended asVideoPreset(const FormatPresetExtended& preset)
{
    FormatPresetExtended video = preset;
    video.audioOnly = false;
    video.containerFormat = playlistVideoContainer(preset.containerFormat);
    // A preset that was already video keeps its platform; one coming from audio starts without
    // any.
    if (preset.audioOnly)
        video.playbackTarget.reset();
    return video;
}

FormatPresetExtended asAudioPreset(const FormatPresetExtended& preset)
{
    FormatPresetExtended audio = preset;
    audio.audioOnly = true;
    const QString container = preset.containerFormat.trimmed().toLower();
    // A container that is no audio container falls back to mp3, so a preset arriving from the
    // video side ends up with a format the audio rows offer.
    audio.containerFormat = isAudioContainer(container) ? container : u"mp3"_s;
    audio.maxResolution = 0;
    audio.playbackTarget.reset();
    return audio;
}

// Gives the bare container name without any platform. Blank or "auto" means mp3 for audio and mp4
// for video, and " FLAC " on an audio preset comes out as "flac".
QString resolvedFormat(const FormatPresetExtended& preset)
{
    const QString container = preset.containerFormat.trimmed().toLower();
    if (container.isEmpty() || container == u"auto")
        return preset.audioOnly ? u"mp3"_s : u"mp4"_s;
    if (preset.audioOnly)
        return isAudioContainer(container) ? container : u"mp3"_s;
    return playlistVideoContainer(container);
}

FormatChoice formatChoiceFor(const FormatPresetExtended& preset)
{
    // The platform has to be looked up before the container: an iOS preset is also an mp4 preset
    // and would otherwise show as MP4. A target without a row drops through to the container
    // lookup.
    if (!preset.audioOnly && preset.playbackTarget) {
        if (const auto platform = playlistFormatChoiceWithValue(u"platform:"_s + toString(*preset.playbackTarget)))
            return *platform;
    }
    const QString prefix = preset.audioOnly ? u"audio:"_s : u"video:"_s;
    if (const auto own = playlistFormatChoiceWithValue(prefix + resolvedFormat(preset)))
        return *own;
    // Reached when the resolved container has no row of its own. The dereference relies on
    // "audio:mp3" and "video:mp4" both being in the table, so those two rows can't be removed or
    // renamed without changing this line.
    return *playlistFormatChoiceWithValue(preset.audioOnly ? u"audio:mp3"_s : u"video:mp4"_s);
}

QString formatLabel(const FormatPresetExtended& preset)
{
    return formatChoiceFor(preset).label;
}

QString audioQualityLabel(const AudioQualityChoice& choice, const Translate& tr)
{
    switch (choice.intent) {
    case AudioQualityIntent::bestAvailable:
        return tr(u"home.preset.qualityBestAvailable"_s, {});
    case AudioQualityIntent::explicitBitrate:
        return QString::number(choice.bitrate.value_or(0)) + u" kbps"_s;
    case AudioQualityIntent::boundedAutomatic:
        break;
    }
    // The automatic intent breaks out of the switch to get here, and so would an intent value the
    // switch doesn't list.
    return tr(u"home.advancedDefaults.automatic"_s, {});
}

// Untranslated counterpart of audioQualityLabel(), with the same three cases: an explicit 320
// gives "320" here and "320 kbps" there.
QString audioQualityKey(const AudioQualityChoice& choice)
{
    switch (choice.intent) {
    case AudioQualityIntent::bestAvailable:
        return u"best"_s;
    case AudioQualityIntent::explicitBitrate:
        return QString::number(choice.bitrate.value_or(0));
    case AudioQualityIntent::boundedAutomatic:
        break;
    }
    return u"automatic"_s;
}

QString compactLabel(const FormatPresetExtended& preset, const Translate& tr)
{
    const QString format = formatLabel(preset);
    if (preset.audioOnly)
        return format + u' ' + audioQualityLabel(preset.audioQualityChoice(), tr);
    // A height applies to video alone, so audio has already returned. A platform preset shows its
    // platform name, as in "Windows 1080p"; a maxResolution of 0 goes to the translated text,
    // which receives the format as an argument.
    if (preset.maxResolution > 0)
        return format + u' ' + QString::number(preset.maxResolution) + u'p';
    return tr(u"youtubePlaylistSurface.highestQuality"_s, {{u"format"_s, format}});
}

QString menuLine(const FormatPresetExtended& preset, const Translate& tr)
{
    const QString separator = u"  •  "_s;
    const QString kind = tr(preset.audioOnly ? u"mediaInfo.audio"_s : u"mediaInfo.video"_s, {});
    QString quality;
    if (preset.audioOnly)
        quality = audioQualityLabel(preset.audioQualityChoice(), tr);
    else if (preset.maxResolution > 0)
        quality = QString::number(preset.maxResolution) + u'p';
    else
        quality = tr(u"home.preset.qualityBestAvailable"_s, {});
    return kind + separator + formatLabel(preset) + separator + quality;
}

QString shortPath(const QString& path)
{
    QString stripped = path;
    // Trailing separators go first, otherwise the last piece of the split would be empty:
    // "/home/me/Music/" becomes "/home/me/Music" and then gives "Music".
    while (stripped.endsWith(u'/') || stripped.endsWith(u'\\'))
        stripped.chop(1);
    // A path made of separators alone, such as "/", has no folder name and is returned unchanged.
    if (stripped.isEmpty())
        return path;
    // Both slash kinds split on every platform, so "D:\Media/Lists" gives "Lists".
    static const QRegularExpression separators(u"[/\\\\]"_s);
    const QString last = stripped.split(separators).constLast();
    return last.isEmpty() ? stripped : last;
}

QList<int> videoQualityChoices()
{
    return {0, 2160, 1440, 1080, 720, 480};
}

} // namespace korvel::PlaylistPresetChoices
