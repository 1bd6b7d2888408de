/*
 * Builds the configurations for laying music over a video and for turning an audio file into a
 * video. The first starts from the shared re-encode settings and adds the music fields; the second
 * either hands over a cover image or draws a waveform with its own filter graph.
 */
#include "features/studio/domain/studio_music.h"

#include "features/studio/domain/studio_outputs.h"

namespace korvel {

bool StudioMusic::inputHasSound(const StudioInput& input) { return !input.mediaInfo || input.mediaInfo->hasAudio; }

// A silent input has nothing to mix with, so the music replaces its sound even when the option is
// off. An unprobed input counts as having sound.
bool StudioMusic::replacing(const MusicOptions& options, const StudioInput& input) {
    return options.replace || !inputHasSound(input);
}

ConversionConfig StudioMusic::buildMusicConfig(const MusicOptions& options, const StudioInput& input) {
    ConversionConfig config = StudioOutputs::reencodedVideo(input);
    config.audioBitrate = 192;
    // The engine's music mix is AAC unless told otherwise, which webm refuses.
    if (config.outputFormat == OutputFormat::webm)
        config.audioCodec = AudioCodecOption::opus;
    config.musicPath = options.path;
    config.musicVolume = options.volume;
    config.musicReplace = replacing(options, input);
    config.fadeSeconds = options.fadeSeconds;
    config.fadeVideo = options.fadeVideo;
    return config;
}

ConversionConfig StudioMusic::buildToVideoConfig(const ToVideoOptions& options) {
    ConversionConfig config;
    config.outputFormat = OutputFormat::mp4;
    config.crf = 20;
    // Cover mode leaves here with only the format, quality and image set; the codecs stay at the
    // config's defaults.
    if (options.mode == AudioVidMode::cover) {
        config.coverImagePath = options.cover;
        return config;
    }
    // The graph's picture is labelled [v], and both maps are spelled out so that the output takes
    // that picture and the input's own sound.
    config.extraArgs = QStringList{
        QStringLiteral("-filter_complex"),
        QStringLiteral("[0:a]showwaves=s=1280x720:mode=cline:colors=") + options.color + QStringLiteral(",format=yuv420p[v]"),
        QStringLiteral("-map"), QStringLiteral("[v]"), QStringLiteral("-map"), QStringLiteral("0:a")};
    config.videoCodec = VideoCodecOption::h264;
    config.encoderPreset = QStringLiteral("medium");
    config.audioCodec = AudioCodecOption::aac;
    config.audioBitrate = 192;
    return config;
}

std::optional<QString> StudioMusic::fadeText(double seconds) {
    // Written as a negation so that NaN is treated as no fade, along with zero and negatives.
    if (!(seconds > 0))
        return std::nullopt;
    return QString::number(seconds, 'f', 1) + u's';
}

QString toString(AudioVidMode mode) {
    return mode == AudioVidMode::cover ? QStringLiteral("cover") : QStringLiteral("waveform");
}

std::optional<AudioVidMode> audioVidModeFromString(const QString& name) {
    if (name == u"waveform")
        return AudioVidMode::waveform;
    if (name == u"cover")
        return AudioVidMode::cover;
    return std::nullopt;
}

} // namespace korvel
