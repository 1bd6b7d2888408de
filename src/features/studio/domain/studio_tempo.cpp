/*
 * Builds the conversion settings for changing speed, looping, reversing and extracting frames,
 * with the captions that describe the first two. The speed, loop and reverse builders first split
 * on whether the input is audio only, take a base configuration from StudioSoundOut or
 * StudioOutputs, and then add their own setting. The reverse estimates work from the probed
 * picture size: reverseBytesPerSecond gives the memory rate and reverseLongestSeconds holds it
 * against a budget.
 */
#include "features/studio/domain/studio_tempo.h"

#include "features/studio/domain/studio_outputs.h"
#include "features/studio/domain/studio_sound_out.h"
#include "features/studio/domain/studio_text.h"

#include <cmath>

namespace korvel {

namespace {
constexpr double kAssumedFps = 30.0;

QString named(const char* key) { return QString::fromLatin1(key); }
} // namespace

QString StudioTempo::factorText(double factor) {
    // The bound keeps the cast to qint64 in range; 2.0 becomes "2", while 0.75 takes the shortest
    // form below.
    if (std::isfinite(factor) && factor == std::floor(factor) && std::abs(factor) < 1e15)
        return QString::number(qint64(factor));
    return QString::number(factor, 'g', QLocale::FloatingPointShortest);
}

StudioKeyText StudioTempo::speedCaption(double factor) {
    // Faster captions give the time saved: 1.5 yields (1 - 1 / 1.5) * 100, rounded to 33. Slower
    // ones give how many times longer it gets: 0.5 yields "2".
    if (factor >= 1)
        return {named("studio.speed.captionFaster"),
                {{named("speed"), factorText(factor)},
                 {named("percent"), QString::number(std::llround((1.0 - 1.0 / factor) * 100.0))}}};
    return {named("studio.speed.captionSlower"),
            {{named("speed"), factorText(factor)}, {named("factor"), factorText(1.0 / factor)}}};
}

// Three plays of 65000 ms make 195000 ms, shown as 3:15. An unknown length leaves the duration
// out.
StudioKeyText StudioTempo::loopCaption(const LoopOptions& options, qint64 durationMs) {
    const QString count = QString::number(options.times);
    if (durationMs < 1)
        return {named("studio.loop.caption"), {{named("count"), count}}};
    return {named("studio.loop.captionWithLength"),
            {{named("duration"), StudioText::msToClock(options.times * durationMs)}, {named("count"), count}}};
}

ConversionConfig StudioTempo::buildSpeedConfig(const SpeedOptions& options, const StudioInput& input) {
    ConversionConfig config;
    if (input.isAudioOnly()) {
        config = StudioSoundOut::audioOnly(input);
    } else {
        config = StudioOutputs::reencodedVideo(input);
        config.audioCodec = config.outputFormat == OutputFormat::webm ? AudioCodecOption::opus : AudioCodecOption::aac;
        config.audioBitrate = 192;
    }
    // Set after the branches, since each assigns the whole config and would wipe an earlier value.
    config.speed = options.factor;
    return config;
}

ConversionConfig StudioTempo::buildLoopConfig(const LoopOptions& options, const StudioInput& input) {
    ConversionConfig config;
    // Reversing plays the input once; options.times has no effect in this mode.
    if (options.mode == LoopMode::reverse) {
        if (input.isAudioOnly()) {
            config = StudioSoundOut::audioOnly(input);
        } else {
            config = StudioOutputs::reencodedVideo(input);
            config.audioBitrate = 192;
            // Nothing to reverse in a silent video: its (absent) sound is copied.
            const bool noSound = input.mediaInfo && !input.mediaInfo->hasAudio;
            config.audioCodec = noSound                                    ? AudioCodecOption::copy
                                : config.outputFormat == OutputFormat::webm ? AudioCodecOption::opus
                                                                            : AudioCodecOption::aac;
        }
        config.reverse = true;
        return config;
    }
    if (input.isAudioOnly()) {
        config.outputFormat = StudioSoundOut::sameFormat(input).value_or(OutputFormat::m4a);
        config.removeVideo = true;
        // Called after outputFormat is set, because the choice between copying and encoding
        // depends on the container.
        StudioSoundOut::keepSound(config, input);
    } else {
        StudioSoundOut::copyOrEncodeVideo(config, input);
    }
    // Counts the repeats after the first play: 2 times gives 1, and 0 or less gives 0.
    config.loopCount = std::max<qint64>(options.times - 1, 0);
    return config;
}

ConversionConfig StudioTempo::buildFramesConfig(const FramesOptions& options) {
    ConversionConfig config;
    config.outputFormat = OutputFormat::mp4;
    config.framesImageExt = options.imageExt;
    // Either a frame every everySeconds or a single one at the playhead, whose 1500 ms become 1.5
    // seconds.
    if (options.intervalMode) {
        config.splitInterval = options.everySeconds;
        config.splitAsFrames = true;
    } else {
        config.extractThumbnail = true;
        config.thumbnailTimestamp = double(options.atMs) / 1000.0;
    }
    return config;
}

double StudioTempo::reverseBytesPerSecond(const StudioInput& input) {
    if (!input.mediaInfo || !input.mediaInfo->width || !input.mediaInfo->height)
        return 0;
    const double w = double(std::max<qint64>(*input.mediaInfo->width, 0));
    const double h = double(std::max<qint64>(*input.mediaInfo->height, 0));
    // At 1.5 bytes a pixel, 1920 x 1080 takes 3110400 bytes a frame and 93312000 bytes a second.
    return w * h * 1.5 * kAssumedFps;
}

std::optional<qint64> StudioTempo::reverseLongestSeconds(const StudioInput& input, qint64 budgetBytes) {
    const double perSecond = reverseBytesPerSecond(input);
    // An unknown picture size makes the rate 0 and so reports no limit. At 93312000 bytes a
    // second, a budget of 1073741824 bytes holds 11.5 seconds, rounded down to 11.
    if (input.isAudioOnly() || perSecond <= 0 || input.durationSec() * perSecond <= double(budgetBytes))
        return std::nullopt;
    return qint64(std::floor(double(budgetBytes) / perSecond));
}

QString toString(LoopMode mode) { return mode == LoopMode::reverse ? QStringLiteral("reverse") : QStringLiteral("loop"); }

std::optional<LoopMode> loopModeFromString(const QString& name) {
    if (name == u"loop")
        return LoopMode::loop;
    if (name == u"reverse")
        return LoopMode::reverse;
    return std::nullopt;
}

} // namespace korvel
