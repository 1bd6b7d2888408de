/*
 * Chooses container and codecs so that a tool changes as little of the input as it can. The file
 * extension decides whether the input's own format can be kept; if not, video falls back to H.264
 * in mp4 and sound alone to m4a. audioOnly and underCopiedVideo start a new configuration for
 * tools that filter the sound, whereas copyOrEncodeVideo and keepSound adjust one the caller
 * already has.
 */
#include "features/studio/domain/studio_sound_out.h"

#include "features/studio/domain/studio_outputs.h"

namespace korvel {

namespace {
// The probed codec names each container carries as they are.
bool containerTakes(OutputFormat format, const QString& codec) {
    // Names are matched in lower case, so callers must lower the codec name first, as keepSound
    // does.
    static const QStringList mp4Family = {QStringLiteral("aac"), QStringLiteral("mp3"), QStringLiteral("ac3"),
                                          QStringLiteral("eac3"), QStringLiteral("alac"), QStringLiteral("opus"),
                                          QStringLiteral("flac")};
    switch (format) {
    case OutputFormat::mkv: return true;
    case OutputFormat::webm: return codec == u"opus" || codec == u"vorbis";
    case OutputFormat::mp4:
    case OutputFormat::mov:
    case OutputFormat::m4a: return mp4Family.contains(codec);
    // Other formats are never assumed to take a foreign codec, so keepSound encodes for them
    // unless the input already has that format.
    default: return false;
    }
}
} // namespace

std::optional<OutputFormat> StudioSoundOut::sameFormat(const StudioInput& input) {
    return outputFormatFromExtension(input.extension());
}

std::optional<OutputFormat> StudioSoundOut::sameVideoFormat(const StudioInput& input) {
    const std::optional<OutputFormat> same = sameFormat(input);
    // An audio extension such as mp3 does name a format, but not one that can hold the picture, so
    // it counts as none here.
    if (same && outputFormatCategory(*same) == OutputFormatCategory::video)
        return same;
    return std::nullopt;
}

ConversionConfig StudioSoundOut::audioOnly(const StudioInput& input) {
    ConversionConfig config;
    config.outputFormat = sameFormat(input).value_or(OutputFormat::m4a);
    config.audioCodec = StudioOutputs::audioCodecFor(config.outputFormat);
    // wav and flac are not encoded to a target bitrate, so theirs stays unset.
    if (config.outputFormat != OutputFormat::wav && config.outputFormat != OutputFormat::flac)
        config.audioBitrate = 192;
    config.removeVideo = true;
    return config;
}

ConversionConfig StudioSoundOut::underCopiedVideo(const StudioInput& input, const QString& reencodePreset) {
    ConversionConfig config;
    if (const std::optional<OutputFormat> same = sameVideoFormat(input)) {
        config.outputFormat = *same;
        config.videoCodec = VideoCodecOption::copy;
        // The sound is encoded even when the picture is copied, because ffmpeg cannot filter a
        // stream it copies. WebM does not carry AAC, hence Opus there.
        config.audioCodec = *same == OutputFormat::webm ? AudioCodecOption::opus : AudioCodecOption::aac;
    } else {
        config.outputFormat = OutputFormat::mp4;
        config.videoCodec = VideoCodecOption::h264;
        config.crf = 20;
        config.encoderPreset = reencodePreset;
        config.audioCodec = AudioCodecOption::aac;
    }
    config.audioBitrate = 192;
    return config;
}

// With the container unchanged both streams can be copied. Otherwise the picture and the sound are
// both encoded again. Fields not named here keep the caller's values.
void StudioSoundOut::copyOrEncodeVideo(ConversionConfig& config, const StudioInput& input) {
    if (const std::optional<OutputFormat> same = sameVideoFormat(input)) {
        config.outputFormat = *same;
        config.videoCodec = VideoCodecOption::copy;
        config.audioCodec = AudioCodecOption::copy;
        return;
    }
    config.outputFormat = OutputFormat::mp4;
    config.videoCodec = VideoCodecOption::h264;
    config.crf = 20;
    config.encoderPreset = QStringLiteral("veryfast");
    config.audioCodec = AudioCodecOption::aac;
    config.audioBitrate = 192;
}

// Reads config.outputFormat, so the caller must set the container before this call.
void StudioSoundOut::keepSound(ConversionConfig& config, const StudioInput& input) {
    const bool noSound = input.mediaInfo && !input.mediaInfo->hasAudio;
    // An input without a recognised extension compares unequal to any format, so it does not count
    // as its own container.
    const bool ownContainer = sameFormat(input) == config.outputFormat;
    const QString codec = input.mediaInfo ? input.mediaInfo->audioCodec.value_or(QString()).toLower() : QString();
    // Vorbis from an mkv is copied into webm but encoded for mp4, whose list lacks it. A file that
    // was not probed has an empty codec name and is copied only within its own container.
    if (noSound || ownContainer || (!codec.isEmpty() && containerTakes(config.outputFormat, codec))) {
        config.audioCodec = AudioCodecOption::copy;
        return;
    }
    config.audioCodec = StudioOutputs::audioCodecFor(config.outputFormat);
    config.audioBitrate = 192;
}

} // namespace korvel
