/*
 * Builds the argument lists for converting one input, as a single ffmpeg run or as two passes.
 * buildArgs first refuses bad configurations and paths, then replaces a cut that stream copy
 * cannot make exactly, then writes the input options, the inputs and one output mode. The general
 * mode builds a video and an audio filter chain and puts the video one either in -vf or inside a
 * filter graph. Order carries meaning throughout, because ffmpeg applies options to the next file
 * named after them. No state is kept between calls.
 */
#include "features/conversion/domain/ffmpeg_command_builder.h"

#include "features/conversion/domain/conversion_argument_error.h"
#include "features/conversion/domain/ffmpeg_argument_parts.h"
#include "features/conversion/domain/ffmpeg_filter_texts.h"
#include "features/conversion/domain/ffmpeg_number_format.h"

namespace korvel {

namespace filters = ffmpeg_filters;
using namespace ffmpeg_parts;

namespace {

// Picture filters need decoded frames: audio-only output and removed video have none, and a copied
// stream is passed on undecoded.
bool encodesVideo(const ConversionConfig& config) {
    return !config.isAudioOnly() && config.videoCodec != VideoCodecOption::copy && !config.removeVideo;
}

QStringList oneStepVideoChain(const ConversionConfig& config, FFmpegCommandBuilder::Duration duration) {
    if (!encodesVideo(config))
        return {};
    // Crop comes first, so its rectangle is read in source pixels. A crop to 800x600 followed by a
    // scale to height 300 gives 400x300; the other way round the rectangle would address the
    // reduced picture.
    QStringList chain = filters::crop(config) + filters::rotate(config) + filters::scale(config) +
                        filters::enhancement(config, true);
    if (config.fadeIn)
        chain.append(filters::fadeIn("fade=", config));
    if (config.fadeOut) {
        if (const auto fade = filters::fadeOut("fade=", config, duration))
            chain.append(*fade);
    }
    // Drawn after the scale, so the font size counts in output pixels, and after the fades, so the
    // text stays visible while the picture is dark.
    chain.append(filters::drawtextOf(config));
    if (config.subtitlePath)
        chain.append(filters::subtitles(*config.subtitlePath));
    if (changesSpeed(config))
        chain.append(filters::videoSpeed(*config.speed));
    if (config.reverse)
        chain.append(QStringLiteral("reverse"));
    return chain;
}

QStringList oneStepAudioChain(const ConversionConfig& config, FFmpegCommandBuilder::Duration duration) {
    if (!audioFilterable(config))
        return {};
    QStringList chain;
    if (changesSpeed(config))
        chain.append(filters::atempo(*config.speed));
    if (config.reverse)
        chain.append(QStringLiteral("areverse"));
    // Loudness normalisation runs before the volume step. In the opposite order it would level out
    // the gain the user asked for.
    if (config.normalize)
        chain.append(filters::loudnorm());
    // A gain of 0 dB changes nothing and is left out. One decimal is kept, so -3.46 becomes
    // volume=-3.5dB.
    if (config.volumeDb && *config.volumeDb != 0.0)
        chain.append(QStringLiteral("volume=") + QString::number(*config.volumeDb, 'f', 1) +
                     QStringLiteral("dB"));
    if (config.audioEqPreset)
        chain.append(filters::equaliser(*config.audioEqPreset));
    if (config.audioCompressor)
        chain.append(filters::compressor());
    if (config.fadeIn)
        chain.append(filters::fadeIn("afade=", config));
    if (config.fadeOut) {
        if (const auto fade = filters::fadeOut("afade=", config, duration))
            chain.append(*fade);
    }
    return chain;
}

// The inputs after the first. Music and cover modes take input 1 for
// themselves; a split screen reads one input per further path.
QStringList furtherInputs(const ConversionConfig& config) {
    if (config.musicPath || config.coverImagePath)
        return {};
    if (config.pipConfig)
        return {QStringLiteral("-i"), config.pipConfig->overlayPath};
    QStringList args;
    if (usesSplitScreenGraph(config)) {
        // The first path is skipped because the main input already stands as input 0. Three paths
        // add two inputs, which the graph reads as [1:v] and [2:v].
        for (const QString& path : config.splitScreen->filePaths.mid(1))
            args << QStringLiteral("-i") << path;
        return args;
    }
    if (hasWatermark(config))
        args << QStringLiteral("-i") << *config.watermarkPath;
    return args;
}

void addGeneralMode(QStringList& args, const ConversionConfig& config,
                    FFmpegCommandBuilder::Duration duration, const QString& outputPath) {
    if (config.removeAudio)
        args << QStringLiteral("-an");
    if (config.removeVideo)
        args << QStringLiteral("-vn");
    const QStringList video = oneStepVideoChain(config, duration);
    const QStringList audio = oneStepAudioChain(config, duration);
    // One stream cannot go through both -vf and -filter_complex, so a graph run carries the video
    // chain inside the graph. With the video removed there is no picture to feed a graph, and the
    // plain branch is taken even when a blur region or watermark is set.
    if (!isGraphRun(config) || config.removeVideo) {
        if (!video.isEmpty() && !config.removeVideo)
            args << QStringLiteral("-vf") << video.join(QLatin1Char(','));
        if (!audio.isEmpty() && !config.removeAudio)
            args << QStringLiteral("-af") << audio.join(QLatin1Char(','));
    } else {
        args << QStringLiteral("-filter_complex") << filterComplex(config, video) << QStringLiteral("-map")
             << QStringLiteral("[vout]");
        if (!config.removeAudio) {
            if (!audio.isEmpty())
                args << QStringLiteral("-af") << audio.join(QLatin1Char(','));
            // Once a -map is given, ffmpeg no longer picks streams itself, so the sound has to be
            // mapped too. The question mark lets an input without sound pass instead of failing
            // the run.
            args << QStringLiteral("-map") << QStringLiteral("0:a?");
        }
    }
    if (!config.removeVideo)
        args << videoCodecArgs(config);
    if (!config.removeAudio)
        args << audioCodecArgs(config);
    args << faststart(config, true) << metadataArgs(config);
    // Changing the channel count needs an encoder, so copied sound is left alone. An unset codec
    // counts as not copied. Layout names other than the three below add no option.
    if (config.channelLayout && !config.removeAudio && config.audioCodec != AudioCodecOption::copy) {
        if (*config.channelLayout == QStringLiteral("mono"))
            args << QStringLiteral("-ac") << QStringLiteral("1");
        else if (*config.channelLayout == QStringLiteral("stereo") ||
                 *config.channelLayout == QStringLiteral("5.1_to_stereo"))
            args << QStringLiteral("-ac") << QStringLiteral("2");
    }
    args << extraArgs(config) << outputPath;
}

} // namespace

bool FFmpegCommandBuilder::trimDependsOnSource(const ConversionConfig& config) {
    // Copied video can only begin cleanly at a keyframe, so the source matters for a start after
    // 0.
    return config.trim && config.trim->startMs > 0 && config.videoCodec == VideoCodecOption::copy &&
           !config.isAudioOnly();
}

ConversionConfig FFmpegCommandBuilder::exactTrim(const ConversionConfig& config,
                                                 std::optional<bool> isHighBitDepth,
                                                 std::optional<bool> startsOnKeyframe) {
    // Both facts default to false, so a caller that knows neither gets the re-encode. A copy with
    // startMs 5000 then becomes H.264, or VP9 for webm; a known keyframe start or high bit depth
    // keeps the copy.
    if (!trimDependsOnSource(config) || startsOnKeyframe.value_or(false) || isHighBitDepth.value_or(false))
        return config;
    ConversionConfig exact = config;
    exact.videoCodec =
        config.outputFormat == OutputFormat::webm ? VideoCodecOption::vp9 : VideoCodecOption::h264;
    exact.crf = config.crf.value_or(18);
    exact.hwAccel = false;
    return exact;
}

QStringList FFmpegCommandBuilder::buildArgs(const ConversionConfig& original, Duration duration,
                                            const QString& inputPath, const QString& outputPath,
                                            std::optional<bool> isHighBitDepth,
                                            std::optional<bool> startsOnKeyframe) const {
    // A two-pass request with nothing to encode is let through as a single run: video copied, and
    // sound either copied or without a chosen codec.
    if (original.twoPass && !original.isAudioOnly() &&
        (original.videoCodec != VideoCodecOption::copy ||
         (original.audioCodec && original.audioCodec != AudioCodecOption::copy))) {
        throw ConversionArgumentError(
            QString(),
            QStringLiteral("Use buildTwoPassArgs with a caller-owned passLogPrefix for two-pass encoding"));
    }
    checkConfig(original);
    checkPath(inputPath, "inputPath");
    checkPath(outputPath, "outputPath");
    const ConversionConfig config = exactTrim(original, isHighBitDepth, startsOnKeyframe);
    QStringList args{QStringLiteral("-y")};
    if (config.trim)
        args << QStringLiteral("-ss") << ffmpeg_format::milliseconds(config.trim->startMs);
    // The number counts repeats after the first play, so 2 plays the input three times. Like -ss,
    // it is an input option and must stand before the -i it belongs to.
    if (config.loopCount && *config.loopCount > 0)
        args << QStringLiteral("-stream_loop") << QString::number(*config.loopCount);
    args << QStringLiteral("-i") << inputPath;
    // -t takes a length, not an end time: a trim from 5000 to 12000 gives 7000 ms.
    if (config.trim)
        args << QStringLiteral("-t")
             << ffmpeg_format::milliseconds(config.trim->endMs - config.trim->startMs);
    args << furtherInputs(config);
    // The first match wins, so a GIF configuration with a music path takes the music mode. Each
    // mode appends the output path itself, so nothing may be added to the list afterwards.
    if (config.musicPath)
        addMusicArgs(args, config, outputPath, duration);
    else if (config.coverImagePath)
        addCoverImageArgs(args, config, outputPath, duration);
    else if (config.outputFormat == OutputFormat::gif)
        addGifArgs(args, config, outputPath);
    else if (config.outputFormat == OutputFormat::webp && !config.isAudioOnly())
        addAnimatedWebpArgs(args, config, outputPath);
    else
        addGeneralMode(args, config, duration, outputPath);
    return args;
}

QList<QStringList> FFmpegCommandBuilder::buildTwoPassArgs(const ConversionConfig& config,
                                                          const QString& inputPath, const QString& outputPath,
                                                          const QString& passLogPrefix) const {
    // Pass 1 writes its statistics under this prefix and pass 2 reads them back, so both need the
    // same one. A prefix of spaces alone is refused too.
    if (passLogPrefix.trimmed().isEmpty())
        throw ConversionArgumentError(QStringLiteral("passLogPrefix"), QStringLiteral("Must not be empty"));
    checkConfig(config);
    checkPath(inputPath, "inputPath");
    checkPath(outputPath, "outputPath");
    const bool encodes = config.videoCodec != VideoCodecOption::copy;
    QStringList chain;
    if (encodes) {
        // Built once and used by both passes, because the statistics of pass 1 only fit a second
        // pass that sees the same frames.
        chain = filters::crop(config) + filters::rotate(config) + filters::scale(config) +
                filters::enhancement(config, false);
        if (changesSpeed(config))
            chain.append(filters::videoSpeed(*config.speed));
        if (config.subtitlePath)
            chain.append(filters::subtitles(*config.subtitlePath));
    }
    QList<QStringList> passes;
    for (int pass = 1; pass <= 2; ++pass) {
        QStringList args = QStringList{QStringLiteral("-y")} + trimmedInput(config, inputPath);
        if (!chain.isEmpty())
            args << QStringLiteral("-vf") << chain.join(QLatin1Char(','));
        args << videoCodecArgs(config) << QStringLiteral("-passlogfile") << passLogPrefix
             << QStringLiteral("-pass") << QString::number(pass);
        if (pass == 1) {
            // Pass 1 is run for its statistics alone: sound is dropped and the null muxer discards
            // the picture. NUL is the null device on Windows.
            args << QStringLiteral("-an") << QStringLiteral("-f") << QStringLiteral("null")
                 << QStringLiteral("NUL");
        } else {
            // Only encoded sound can be filtered. An unset codec differs from both values and so
            // counts as encoded.
            const bool audioEncodes =
                config.audioCodec != AudioCodecOption::copy && config.audioCodec != AudioCodecOption::none;
            QStringList audio;
            if (changesSpeed(config) && audioEncodes)
                audio.append(filters::atempo(*config.speed));
            if (config.normalize && audioEncodes)
                audio.append(filters::loudnorm());
            if (!audio.isEmpty())
                args << QStringLiteral("-af") << audio.join(QLatin1Char(','));
            args << audioCodecArgs(config) << faststart(config, false) << metadataArgs(config)
                 << extraArgs(config) << outputPath;
        }
        passes.append(args);
    }
    return passes;
}

} // namespace korvel
