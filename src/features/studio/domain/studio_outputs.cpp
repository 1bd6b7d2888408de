/*
 * Holds the output choices shared by the studio tools: container, codec, quality and the word
 * added to a name. videoOut decides from the input's extension, and reencodedVideo spreads that
 * decision over a fresh config that other builders then extend.
 */
#include "features/studio/domain/studio_outputs.h"

namespace korvel {

StudioVideoOut StudioOutputs::videoOut(const StudioInput& input) {
    const std::optional<OutputFormat> same = outputFormatFromExtension(input.extension());
    // An unknown extension or one of a non-video format falls back to mp4, so an mp3 input gives
    // mp4 with H.264.
    const OutputFormat format =
        same && outputFormatCategory(*same) == OutputFormatCategory::video ? *same : OutputFormat::mp4;
    // VP9 and H.264 number their quality on different scales, so 31 here and 20 below are not to
    // be compared or swapped.
    if (format == OutputFormat::webm)
        return {OutputFormat::webm, VideoCodecOption::vp9, 31};
    return {format, VideoCodecOption::h264, 20};
}

ConversionConfig StudioOutputs::reencodedVideo(const StudioInput& input) {
    const StudioVideoOut out = videoOut(input);
    ConversionConfig config;
    config.outputFormat = out.format;
    config.videoCodec = out.codec;
    config.crf = out.crf;
    config.encoderPreset = QStringLiteral("medium");
    return config;
}

AudioCodecOption StudioOutputs::audioCodecFor(OutputFormat format) {
    switch (format) {
    case OutputFormat::mp3: return AudioCodecOption::mp3;
    case OutputFormat::wav: return AudioCodecOption::pcm;
    case OutputFormat::flac: return AudioCodecOption::flac;
    case OutputFormat::ogg: return AudioCodecOption::vorbis;
    case OutputFormat::opus:
    case OutputFormat::webm: return AudioCodecOption::opus;
    // A format not listed above gets AAC, so a new container that refuses AAC needs its own case.
    default: return AudioCodecOption::aac;
    }
}

std::optional<QString> StudioOutputs::suffixFor(StudioToolId tool) {
    switch (tool) {
    case StudioToolId::compress: return QStringLiteral("compressed");
    case StudioToolId::denoise: return QStringLiteral("denoised");
    case StudioToolId::speed: return QStringLiteral("speed");
    case StudioToolId::desilence: return QStringLiteral("nosilence");
    case StudioToolId::vocals: return QStringLiteral("instrumental");
    case StudioToolId::transform: return QStringLiteral("edited");
    case StudioToolId::music: return QStringLiteral("music");
    case StudioToolId::blur: return QStringLiteral("blurred");
    default: return std::nullopt;
    }
}

} // namespace korvel
