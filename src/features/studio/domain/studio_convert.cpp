/*
 * Decides which formats an input can be converted to, builds the config for the chosen one, and
 * keeps the animated image range consistent while it is edited. Options go in by value and come
 * back changed, so no state is held here. effectiveFormat settles the format against the list from
 * targets, and buildConfig then takes that format as an argument. The range functions work in
 * milliseconds and treat a duration of 0 as unknown.
 */
#include "features/studio/domain/studio_convert.h"

#include "features/studio/domain/studio_outputs.h"

#include <algorithm>
#include <cmath>

namespace korvel {

QList<OutputFormat> StudioConvert::targets(const StudioInput& input) {
    using F = OutputFormat;
    const QString ext = input.path.isEmpty() ? QString() : input.extension();
    QList<F> list;
    if (input.isAudioOnly())
        list = {F::mp3, F::m4a, F::aac, F::wav, F::flac, F::ogg, F::opus};
    else if (ext == u"gif" || ext == u"webp")
        list = {F::mp4, F::webm, F::gif, F::webp};
    else
        list = {F::mp4, F::mkv, F::mov, F::webm, F::avi, F::gif, F::webp, F::mp3, F::m4a, F::aac, F::wav, F::flac,
                F::ogg, F::opus};
    // Converting to the input's own extension is not offered. With an empty path ext is empty as
    // well.
    list.removeIf([&](F f) { return outputFormatExtension(f) == ext; });
    // Audio formats go only when a probe says there is no sound; without a probe they stay on
    // offer.
    if (!input.isAudioOnly() && input.mediaInfo && !input.mediaInfo->hasAudio)
        list.removeIf([](F f) { return outputFormatCategory(f) == OutputFormatCategory::audio; });
    return list;
}

OutputFormat StudioConvert::effectiveFormat(const ConvertOptions& options, const StudioInput& input) {
    const QList<OutputFormat> offered = targets(input);
    // A format chosen for an earlier input may not be on offer for this one; the first entry then
    // stands in.
    if (options.format && offered.contains(*options.format))
        return *options.format;
    // Every input is offered at least one format: no list above loses all to one extension.
    return offered.value(0, OutputFormat::mp4);
}

ConversionConfig StudioConvert::buildConfig(const ConvertOptions& options, OutputFormat format,
                                            const StudioInput& input) {
    ConversionConfig config;
    config.outputFormat = format;
    config.hwAccel = false;
    switch (outputFormatCategory(format)) {
    case OutputFormatCategory::audio:
        config.audioCodec = StudioOutputs::audioCodecFor(format);
        // WAV and FLAC are not encoded to a bitrate, so the option is left unset for them.
        if (format != OutputFormat::wav && format != OutputFormat::flac)
            config.audioBitrate = options.audioKbps;
        if (format == OutputFormat::mp3)
            config.channelLayout = QStringLiteral("stereo");
        config.removeVideo = true;
        break;
    case OutputFormatCategory::animatedImage: {
        qint64 start = options.gifStartMs;
        qint64 end = start + options.gifLengthMs;
        const qint64 duration = input.durationMs();
        // The order matters: clamp to the clip, repair an empty range, then cap the length. A
        // start of 8000 with length 5000 in a 10000 ms clip becomes 8000 to 10000.
        if (duration > 0) {
            start = std::clamp<qint64>(start, 0, duration);
            end = std::clamp<qint64>(end, 0, duration);
        }
        if (start >= end)
            end = start + 1000;
        if (end - start > kLongestRangeMs)
            end = start + kLongestRangeMs;
        config.resolution = ResolutionOption::custom;
        config.customWidth = options.gifWidth;
        config.fps = options.gifFps;
        config.trim = TrimRange{start, end};
        config.removeAudio = true;
        break;
    }
    case OutputFormatCategory::video: {
        // WebM does not hold H.264 or AAC, so it gets VP9 and Opus. The two codecs have separate
        // crf tables, each indexed by ConvertQuality in enum order.
        const bool webm = format == OutputFormat::webm;
        config.videoCodec = webm ? VideoCodecOption::vp9 : VideoCodecOption::h264;
        config.audioCodec = webm ? AudioCodecOption::opus : AudioCodecOption::aac;
        static constexpr qint64 h264[] = {18, 23, 28};
        static constexpr qint64 vp9[] = {28, 33, 38};
        config.crf = webm ? vp9[int(options.quality)] : h264[int(options.quality)];
        config.encoderPreset = QStringLiteral("medium");
        config.audioBitrate = 192;
        break;
    }
    }
    return config;
}

ConvertOptions StudioConvert::withNewInput(ConvertOptions options, qint64 durationMs) {
    options.gifStartMs = 0;
    options.gifLengthMs = durationMs >= 1 && durationMs <= 4999 ? durationMs : 5000;
    return options;
}

ConvertOptions StudioConvert::withRangeStart(ConvertOptions options, qint64 v, qint64 duration) {
    qint64 start = duration < 1 ? std::max<qint64>(v, 0) : std::clamp<qint64>(v, 0, duration);
    // The start wins over the length until less than 500 ms is left. In a 10000 ms clip with
    // length 5000, a start of 9000 cuts the length to 1000, while 9800 gives length 500 and moves
    // the start back to 9500.
    if (duration > 0 && start + options.gifLengthMs > duration) {
        options.gifLengthMs = duration - start;
        if (options.gifLengthMs < 500) {
            options.gifLengthMs = 500;
            start = std::clamp<qint64>(duration - 500, 0, duration);
        }
    }
    options.gifStartMs = start;
    options.gifSeekMs = start;
    // The token changes even when the position does not, so a repeated seek to the same place
    // still makes the options compare unequal.
    ++options.gifSeekToken;
    return options;
}

ConvertOptions StudioConvert::withRangeLength(ConvertOptions options, qint64 v, qint64 duration) {
    options.gifLengthMs = std::clamp<qint64>(v, 500, kLongestRangeMs);
    // Here the length wins and the start gives way: start 8000 with length 5000 in a 10000 ms clip
    // moves to 5000. The preview seeks only when the start had to move.
    if (duration > 0 && options.gifStartMs + options.gifLengthMs > duration) {
        options.gifStartMs = std::clamp<qint64>(duration - options.gifLengthMs, 0, duration);
        options.gifSeekMs = options.gifStartMs;
        ++options.gifSeekToken;
    }
    return options;
}

qint64 StudioConvert::gifEstimateBytes(const ConvertOptions& options) {
    const double seconds = std::clamp(double(options.gifLengthMs) / 1000.0, 0.1, 60.0);
    const double width = double(options.gifWidth);
    // The height is assumed to be 9/16 of the width, whatever the input's shape. The defaults give
    // 5 s x 12 x 480 x 270 x 0.16, or 1244160 bytes.
    return std::llround(seconds * double(options.gifFps) * width * (width * 9.0 / 16.0) * 0.16);
}

QList<qint64> StudioConvert::lengthChips(qint64 durationMs) {
    QList<qint64> chips;
    // The 1000 chip stays even for a shorter or unknown duration, so the list is not empty. A 4000
    // ms clip gets 1000, 2000 and 3000.
    for (qint64 ms : {1000, 2000, 3000, 5000, 10000, 15000})
        if (ms == 1000 || ms <= durationMs)
            chips.append(ms);
    return chips;
}

QString toString(ConvertQuality quality) {
    static const char* const names[] = {"high", "balanced", "small"};
    return QString::fromLatin1(names[int(quality)]);
}
std::optional<ConvertQuality> convertQualityFromString(const QString& name) {
    for (ConvertQuality q : {ConvertQuality::high, ConvertQuality::balanced, ConvertQuality::small})
        if (toString(q) == name)
            return q;
    return std::nullopt;
}

} // namespace korvel
