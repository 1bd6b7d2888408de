/*
 * Turns the compress options and one input into a conversion config, and works out the figures
 * that go with them: the expected size, the slider range and the resolution that applies. Nothing
 * is kept between calls; each result depends on its arguments alone. Two paths run through the
 * code: a target size when inTargetMode holds, otherwise a quality level. The estimate and the
 * bitrates both start from effectiveTargetMB, so they follow the same clamped target.
 */
#include "features/studio/domain/studio_compress.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {
constexpr double kLowestTargetMB = 0.2;

// The target clamp of an input smaller than the lowest target holds the input's size.
double clampTarget(double mb, double inputMiB) {
    // std::clamp needs its lower bound no higher than its upper one. For an input of 0.1 MiB the
    // plain 0.2 floor would break that; the min makes both ends 0.1.
    return std::clamp(mb, std::min(kLowestTargetMB, inputMiB), inputMiB);
}
} // namespace

// A file below the lowest target has no size to aim at.
bool StudioCompress::canTargetSize(const StudioInput& input) {
    // A byte count of 0 passes the size test, so an input without a known size can still be given
    // a target if its duration is known.
    return input.durationSec() > 0.5 && !(input.bytes > 0 && input.mib() < kLowestTargetMB);
}

bool StudioCompress::inTargetMode(const CompressOptions& options, const StudioInput& input) {
    // Asking for a target is not enough: an input that cannot take one falls back to the quality
    // path.
    return options.mode == CompressMode::targetSize && canTargetSize(input);
}

double StudioCompress::effectiveTargetMB(const CompressOptions& options, const StudioInput& input) {
    const double mib = input.mib();
    // Without a size there is no upper bound to clamp against, so the chosen target passes through
    // unchanged.
    return mib > 0 ? clampTarget(options.targetMB, mib) : options.targetMB;
}

qint64 StudioCompress::targetVideoKbps(const CompressOptions& options, const StudioInput& input) {
    const double seconds = input.durationSec();
    if (seconds <= 0)
        return 1200;
    // One MiB is 8192 units of 1024 bits, and the 128 taken off is the audio bitrate that
    // buildConfig sets. 20 MiB over 100 s gives 1638.4 - 128, so 1510.
    const qint64 kbps = std::llround(effectiveTargetMB(options, input) * 8192.0 / seconds - 128.0);
    // The audio share can exceed the whole budget: 1 MiB over 100 s gives about -46, which becomes
    // 100.
    return kbps < 100 ? 100 : kbps;
}

ResolutionOption StudioCompress::usableResolution(const CompressOptions& options, const StudioInput& input) {
    const std::optional<qint64> source = input.sourceHeight();
    const int chosen = resolutionHeight(options.resolution);
    if (options.resolution != ResolutionOption::original && source && chosen >= *source)
        return ResolutionOption::original;
    return options.resolution;
}

std::optional<qint64> StudioCompress::estimatedBytes(const CompressOptions& options, const StudioInput& input) {
    if (inTargetMode(options, input))
        return std::llround(effectiveTargetMB(options, input) * 1024.0 * 1024.0);
    if (input.bytes < 1)
        return std::nullopt;
    double factor = 0;
    if (input.isAudioOnly()) {
        // Indexed by CompressLevel, like the tables below, so the order of the enum and of each
        // table must change together.
        static constexpr double audio[] = {0.6, 0.42, 0.3};
        factor = audio[int(options.level)];
    } else {
        static constexpr double video[] = {0.68, 0.45, 0.28};
        factor = video[int(options.level)];
        if (options.h265)
            factor *= 0.72;
        const std::optional<qint64> source = input.sourceHeight();
        const int chosen = resolutionHeight(options.resolution);
        // Size is taken to follow the pixel count, hence the square: 1080 to 720 multiplies the
        // factor by about 0.44. A chosen height of 0 is left out, as it would bring the estimate
        // to zero.
        if (options.resolution != ResolutionOption::original && source && chosen > 0 && chosen < *source)
            factor *= std::pow(double(chosen) / double(*source), 2);
    }
    return std::llround(double(input.bytes) * factor);
}

ConversionConfig StudioCompress::buildConfig(const CompressOptions& options, const StudioInput& input) {
    ConversionConfig config;
    config.hwAccel = false;
    const bool target = inTargetMode(options, input);
    if (input.isAudioOnly()) {
        config.outputFormat = OutputFormat::m4a;
        config.audioCodec = AudioCodecOption::aac;
        if (target) {
            // Audio gets the whole budget here, held within 32 to 320: 5 MiB over 300 s gives 137.
            // Target mode guarantees a duration above half a second, so the division is sound.
            const double kbps = effectiveTargetMB(options, input) * 8192.0 / input.durationSec();
            config.audioBitrate = kbps < 32 ? 32 : kbps > 320 ? 320 : std::llround(kbps);
        } else {
            static constexpr qint64 bitrates[] = {192, 128, 96};
            config.audioBitrate = bitrates[int(options.level)];
        }
        return config;
    }
    config.outputFormat = OutputFormat::mp4;
    config.videoCodec = options.h265 ? VideoCodecOption::h265 : VideoCodecOption::h264;
    config.encoderPreset = QStringLiteral("medium");
    config.resolution = usableResolution(options, input);
    config.audioCodec = AudioCodecOption::aac;
    config.audioBitrate = 128;
    if (target) {
        // The target path sets a bitrate and two passes and leaves crf alone; the quality path
        // does the reverse.
        config.videoBitrate = targetVideoKbps(options, input);
        config.twoPass = true;
    } else {
        static constexpr qint64 h264[] = {22, 26, 30};
        static constexpr qint64 h265[] = {26, 28, 32};
        config.crf = options.h265 ? h265[int(options.level)] : h264[int(options.level)];
    }
    return config;
}

CompressOptions StudioCompress::withMode(CompressOptions options, CompressMode mode, const StudioInput& input) {
    options.mode = mode;
    const double mib = input.mib();
    // A target that already fits is kept. Otherwise half the input is used, but not under the
    // floor: 0.3 MiB gives 0.2 rather than 0.15.
    if (mode == CompressMode::targetSize && mib > 0 && (options.targetMB >= mib || options.targetMB <= 0))
        options.targetMB = clampTarget(mib / 2, mib);
    return options;
}

CompressTargetRange StudioCompress::targetRange(const StudioInput& input) {
    CompressTargetRange range;
    range.top = input.mib() > 0 ? input.mib() : 100;
    range.bottom = std::min(range.top > 6 ? 1.0 : kLowestTargetMB, range.top);
    range.step = range.top <= 10 ? 0.1 : range.top <= 100 ? 1 : 5;
    // A 50 MiB input runs from 1 in steps of 1, giving 49 divisions. The lower limit of 1 covers a
    // range whose ends meet, as for a 0.1 MiB input.
    range.divisions = std::clamp(int(std::lround((range.top - range.bottom) / range.step)), 1, 400);
    return range;
}

QString StudioCompress::megabytes(double mib) {
    return mib >= 10 ? QString::number(std::llround(mib)) : QString::number(mib, 'f', 1);
}

QString toString(CompressMode mode) { return mode == CompressMode::quality ? "quality" : "targetSize"; }
QString toString(CompressLevel level) {
    static const char* const names[] = {"light", "balanced", "strong"};
    return QString::fromLatin1(names[int(level)]);
}
std::optional<CompressMode> compressModeFromString(const QString& name) {
    // Names are matched through toString, so both directions share one spelling; an unknown name
    // gives none.
    for (CompressMode m : {CompressMode::quality, CompressMode::targetSize})
        if (toString(m) == name)
            return m;
    return std::nullopt;
}
std::optional<CompressLevel> compressLevelFromString(const QString& name) {
    for (CompressLevel l : {CompressLevel::light, CompressLevel::balanced, CompressLevel::strong})
        if (toString(l) == name)
            return l;
    return std::nullopt;
}

} // namespace korvel
