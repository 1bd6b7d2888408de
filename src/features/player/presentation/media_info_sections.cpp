/*
 * Builds the rows of the media information dialog in two steps: readOutputParams copies the
 * player's output parameters into the inputs, and mediaInfoSections lays those inputs out as
 * sections. The second step reads the inputs without changing them, so the file name, size and
 * audio track must be filled in by the caller beforehand.
 */
#include "features/player/presentation/media_info_sections.h"

#include "features/player/presentation/media_info_helpers.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace korvel {

namespace {

std::optional<QString> textOf(const QJsonObject& object, const char* key)
{
    // A value of another type counts as absent. Converting it with toString would give an empty
    // text, and the row would then be blank instead of showing the dash.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

PlayerInfoRow row(const char* label, const QString& value)
{
    return {QString::fromLatin1(label), value};
}

MediaInfoSection section(const char* title, const char* icon, QList<PlayerInfoRow> rows)
{
    return {QString::fromLatin1(title), QString::fromLatin1(icon), std::move(rows)};
}

} // namespace

// Unreadable JSON gives a null document whose object is empty, so the lookups below find no keys.
// All six output fields are assigned on each call, so texts from an earlier read do not linger.
void readOutputParams(MediaInfoInputs& inputs, const QByteArray& audioParams, const QByteArray& videoParams)
{
    const QJsonObject audio = QJsonDocument::fromJson(audioParams).object();
    inputs.outputChannels = textOf(audio, "hr-channels");
    inputs.outputChannelCount = playerJsonNumber(audio, "channel-count");
    inputs.outputSampleRate = playerJsonNumber(audio, "samplerate");
    const QJsonObject video = QJsonDocument::fromJson(videoParams).object();
    inputs.width = playerJsonNumber(video, "w");
    inputs.height = playerJsonNumber(video, "h");
    inputs.pixelFormat = textOf(video, "pixelformat");
}

QList<MediaInfoSection> mediaInfoSections(const MediaInfoInputs& inputs)
{
    const PlayerTrack& audio = inputs.audioTrack;
    // Asking a formatter for an absent value yields the same dash the other rows use, without a
    // second copy of it here.
    const QString missing = formatCodecName(std::nullopt);
    const QList<PlayerInfoRow> video{
        // The video track is always the player's automatic one, which names
        // neither its codec nor its bitrate.
        row("mediaInfo.codec", missing),
        row("mediaInfo.resolution", formatResolution(inputs.width, inputs.height)),
        row("mediaInfo.frameRate", missing),
        row("mediaInfo.bitrate", missing),
        row("mediaInfo.pixelFormat", inputs.pixelFormat.value_or(missing)),
    };
    // The track's own figure goes before the output's, decided field by field, so the layout and
    // the count can come from different sources. Presence decides, not usability: a track sample
    // rate of 0 still wins and shows as the dash.
    const QList<PlayerInfoRow> sound{
        row("mediaInfo.codec", formatCodecName(audio.codec)),
        row("mediaInfo.channels", formatChannels(audio.channelLayout ? audio.channelLayout : inputs.outputChannels,
                                                 audio.channelCount ? audio.channelCount : inputs.outputChannelCount)),
        row("mediaInfo.sampleRate", formatSampleRate(audio.sampleRate ? audio.sampleRate : inputs.outputSampleRate)),
        row("mediaInfo.bitrate", formatBitrate(bitsPerSecondToKbps(audio.bitrate))),
    };
    const QList<PlayerInfoRow> file{
        row("mediaInfo.fileName", inputs.fileName),
        row("mediaInfo.fileSize", formatFileSize(inputs.totalBytes)),
    };
    return {section("mediaInfo.video", "videocam", video), section("mediaInfo.audio", "audiotrack", sound),
            section("mediaInfo.file", "insert_drive_file", file)};
}

} // namespace korvel
