/*
 * Builds the ffmpeg argument lists for jobs outside the plain conversion: stabilising in two runs,
 * joining clips, splitting, and pulling out frames, subtitles or a thumbnail. Nothing is run here,
 * and the builders share no state; they check their paths and return text. The joining builders
 * write a filter graph in which per-input legs end in numbered labels such as [v0] and [a0], and
 * later entries consume those labels. SilentInputs maps an input's position to the seconds of
 * silence that stand in for its sound.
 */
#include "features/conversion/domain/ffmpeg_argument_parts.h"
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/conversion/domain/ffmpeg_filter_texts.h"
#include "features/conversion/domain/ffmpeg_number_format.h"

#include <algorithm>

namespace korvel {

namespace filters = ffmpeg_filters;
using namespace ffmpeg_parts;
using ffmpeg_format::fixed;

namespace {

// The order of the paths fixes the input numbers, so the path at position 2 is what the graphs
// address as [2:v] and [2:a].
QStringList inputsOf(const QStringList& paths) {
    QStringList args;
    for (const QString& path : paths) {
        checkPath(path, "inputPaths");
        args << QStringLiteral("-i") << path;
    }
    return args;
}

// The source takes no input and would run without end, so atrim cuts it to length. The text
// carries no output label; the caller appends one.
QString silence(double seconds) {
    return QStringLiteral("anullsrc=r=48000:cl=stereo,atrim=duration=") + fixed(seconds, 3);
}

// Both forms end in the same label, so the concat entry need not know which inputs are silent. The
// aformat step brings real sound to the rate and layout that silence() produces.
QString stereoLeg(qsizetype i, const FFmpegCommandBuilder::SilentInputs& silent) {
    if (silent.contains(i))
        return silence(silent.value(i)) + QStringLiteral("[a%1];").arg(i);
    return QStringLiteral("[%1:a]aformat=sample_rates=48000:channel_layouts=stereo[a%1];").arg(i);
}

// Fits the picture inside w by h without distortion, then centres it on bars: 1440x1080 into
// 1280x720 scales to 960x720 with 160 pixels on either side. Equal size, pixel aspect and frame
// rate across the legs are what lets concat and xfade join them. The tail lands inside the filter
// chain, so it is either empty or begins with its own comma.
QString fittedLeg(qsizetype i, qint64 w, qint64 h, const char* tail) {
    return QStringLiteral(
               "[%1:v]scale=%2:%3:force_original_aspect_ratio=decrease,pad=%2:%3:(ow-iw)/2:(oh-ih)/2,"
               "setsar=1,fps=30%4[v%1];")
        .arg(i)
        .arg(w)
        .arg(h)
        .arg(QLatin1String(tail));
}

} // namespace

// Returns two runs that must be executed in order: the first writes the motion data to
// transformsPath, the second reads it. Both use the same trimmed input, so that the measured
// frames are the ones later corrected.
QList<QStringList> FFmpegCommandBuilder::buildStabilizationArgs(const ConversionConfig& config,
                                                                const QString& inputPath,
                                                                const QString& outputPath,
                                                                const QString& transformsPath) const {
    checkConfig(config);
    checkPath(inputPath, "inputPath");
    checkPath(outputPath, "outputPath");
    checkPath(transformsPath, "transformsPath");
    const QString transforms = filters::quoted(transformsPath);
    const QStringList input = trimmedInput(config, inputPath);
    QStringList detect = QStringList{QStringLiteral("-y")} + input;
    // The null muxer discards the picture, since this run is only for the transforms file; NUL
    // merely fills the place of an output name.
    detect << QStringLiteral("-vf")
           << QStringLiteral("vidstabdetect=shakiness=5:accuracy=15:result=") + transforms
           << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("NUL");
    // The correction comes first in the chain because the motion was measured on unfiltered
    // frames; a crop or rotation ahead of it would no longer match the data.
    QStringList chain{QStringLiteral("vidstabtransform=smoothing=10:input=") + transforms};
    chain << filters::crop(config) << filters::rotate(config) << filters::enhancement(config, false)
          << filters::drawtextOf(config) << filters::scale(config);
    // Filtered video cannot be stream-copied, so copy is replaced by H.264 at CRF 18. The change
    // is made on a local copy, which leaves the caller's configuration alone.
    ConversionConfig encode = config;
    if (encode.videoCodec == VideoCodecOption::copy) {
        encode.videoCodec = VideoCodecOption::h264;
        encode.crf = 18;
    }
    QStringList transform = QStringList{QStringLiteral("-y")} + input;
    transform << QStringLiteral("-vf") << chain.join(QLatin1Char(',')) << videoCodecArgs(encode)
              << QStringLiteral("-c:a") << QStringLiteral("copy") << faststart(config, true) << outputPath;
    return {detect, transform};
}

// Joins the inputs by decoding and encoding again. Two inputs with sound and no set size give the
// two audio legs, then [0:v][a0][1:v][a1]concat=n=2:v=1:a=1[v][a]. An audio-only or video-less
// configuration takes the second branch, where only the audio legs are joined.
QStringList FFmpegCommandBuilder::buildConcatFilterArgs(const ConversionConfig& config,
                                                        const QStringList& inputPaths,
                                                        const QString& outputPath,
                                                        const SilentInputs& silent) const {
    checkConfig(config);
    checkPath(outputPath, "outputPath");
    const qsizetype n = inputPaths.size();
    QStringList args = QStringList{QStringLiteral("-y")} + inputsOf(inputPaths);
    QString graph;
    if (!config.isAudioOnly() && !config.removeVideo) {
        // Without both dimensions the video streams enter concat untouched, and the inputs must
        // then already agree in size.
        const bool normalised = config.customWidth && config.customHeight && *config.customWidth >= 1 &&
                                *config.customHeight >= 1;
        const bool sound = !config.removeAudio;
        for (qsizetype i = 0; i < n; ++i) {
            if (normalised)
                graph += fittedLeg(i, *config.customWidth, *config.customHeight, "");
            if (sound)
                graph += stereoLeg(i, silent);
        }
        // concat reads its inputs segment by segment, video before audio, so the labels are
        // interleaved in a loop of their own after the legs are written.
        for (qsizetype i = 0; i < n; ++i) {
            graph += normalised ? QStringLiteral("[v%1]").arg(i) : QStringLiteral("[%1:v]").arg(i);
            if (sound)
                graph += QStringLiteral("[a%1]").arg(i);
        }
        graph += QStringLiteral("concat=n=%1:v=1:a=%2").arg(n).arg(sound ? 1 : 0);
        graph += sound ? QStringLiteral("[v][a]") : QStringLiteral("[v]");
        args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[v]");
        if (sound)
            args << QStringLiteral("-map") << QStringLiteral("[a]");
        args << videoCodecArgs(config);
        if (sound)
            args << audioCodecArgs(config);
        args << faststart(config, false);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            graph += stereoLeg(i, silent);
        for (qsizetype i = 0; i < n; ++i)
            graph += QStringLiteral("[a%1]").arg(i);
        graph += QStringLiteral("concat=n=%1:v=0:a=1[a]").arg(n);
        args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[a]")
             << audioCodecArgs(config);
    }
    args << outputPath;
    return args;
}

// Joins by copying packets, without encoding, so the listed files need matching streams. With
// -safe 0 the demuxer also accepts absolute paths in the list.
QStringList FFmpegCommandBuilder::buildConcatDemuxerArgs(const QString& listFilePath,
                                                         const QString& outputPath) const {
    checkPath(listFilePath, "listFilePath");
    checkPath(outputPath, "outputPath");
    return {QStringLiteral("-y"),
            QStringLiteral("-f"),
            QStringLiteral("concat"),
            QStringLiteral("-safe"),
            QStringLiteral("0"),
            QStringLiteral("-i"),
            listFilePath,
            QStringLiteral("-c"),
            QStringLiteral("copy"),
            outputPath};
}

// Joins clips with crossfades, folding them from left to right: each xfade blends the result so
// far with the next clip. A single input has nothing to blend with and is stream-copied.
QStringList FFmpegCommandBuilder::buildConcatWithTransitionArgs(const QList<double>& durations,
                                                                const ConversionConfig& config,
                                                                const QStringList& inputPaths,
                                                                const QString& outputPath,
                                                                double transitionSeconds,
                                                                const SilentInputs& silent) const {
    checkConfig(config);
    checkPath(outputPath, "outputPath");
    const qsizetype n = inputPaths.size();
    QStringList args = QStringList{QStringLiteral("-y")} + inputsOf(inputPaths);
    if (n <= 1) {
        args << QStringLiteral("-c") << QStringLiteral("copy") << outputPath;
        return args;
    }
    double t = transitionSeconds;
    // A fade is held to half the shortest clip, so that the fades at both ends of a middle clip do
    // not overlap: 2 s asked with a 3 s clip gives 1.5 s. The empty check guards the dereference
    // of min_element. The floor of 0.1 s is applied last and therefore wins over the half.
    if (!durations.isEmpty()) {
        const double shortest = *std::min_element(durations.begin(), durations.end());
        t = std::min(t, shortest / 2);
    }
    t = std::max(t, 0.1);
    const qint64 w = config.customWidth.value_or(1280);
    const qint64 h = config.customHeight.value_or(720);
    QString graph;
    for (qsizetype i = 0; i < n; ++i)
        graph += fittedLeg(i, w, h, ",format=yuv420p");
    QString running = QStringLiteral("v0");
    double sum = 0;
    for (qsizetype j = 1; j < n; ++j) {
        sum += durations.value(j - 1, 0.0);
        // Each earlier join has shortened the result by t, and this fade must begin t before its
        // end. Clips of 5, 4 and 6 s with t = 1 give offsets 4 and 7.
        const double offset = std::max(0.0, sum - double(j) * t);
        // The last join gets the label that -map asks for; with two clips there are no
        // intermediate labels at all.
        const QString label = j == n - 1 ? QStringLiteral("vout") : QStringLiteral("vx%1").arg(j);
        graph += QStringLiteral("[%1][v%2]xfade=transition=fade:duration=%3:offset=%4[%5];")
                     .arg(running)
                     .arg(j)
                     .arg(fixed(t, 3), fixed(offset, 3), label);
        running = label;
    }
    if (!config.removeAudio) {
        // Returns the label of input k without brackets, and for a silent input also appends its
        // source to the graph. It is called before the acrossfade entry is appended, so that the
        // source stands ahead of the entry that reads it.
        const auto sound = [&graph, &silent](qsizetype k) {
            if (!silent.contains(k))
                return QStringLiteral("%1:a").arg(k);
            graph += silence(silent.value(k)) + QStringLiteral("[s%1];").arg(k);
            return QStringLiteral("s%1").arg(k);
        };
        QString audio = sound(0);
        for (qsizetype k = 1; k < n; ++k) {
            const QString label = k == n - 1 ? QStringLiteral("aout") : QStringLiteral("ax%1").arg(k);
            const QString next = sound(k);
            // The same t as in xfade shortens the sound by as much as the picture at every join,
            // which keeps the two in step.
            graph += QStringLiteral("[%1][%2]acrossfade=d=%3[%4];").arg(audio, next, fixed(t, 3), label);
            audio = label;
        }
    }
    // Every entry above ends in a semicolon; the last one would leave an empty chain behind it.
    graph.chop(1);
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[vout]");
    if (!config.removeAudio)
        args << QStringLiteral("-map") << QStringLiteral("[aout]");
    args << videoCodecArgs(config);
    if (!config.removeAudio)
        args << audioCodecArgs(config);
    args << faststart(config, false) << outputPath;
    return args;
}

// With -map 0 all streams are kept instead of one per type. Copied video can only be cut at
// keyframes, so segmentSeconds is a target and not an exact length. The timestamps restart with
// each segment.
QStringList FFmpegCommandBuilder::buildSplitArgs(const QString& inputPath, qint64 segmentSeconds,
                                                 const QString& outputPattern) const {
    checkPath(inputPath, "inputPath");
    checkPath(outputPattern, "outputPattern");
    return {QStringLiteral("-y"),
            QStringLiteral("-i"),
            inputPath,
            QStringLiteral("-c"),
            QStringLiteral("copy"),
            QStringLiteral("-map"),
            QStringLiteral("0"),
            QStringLiteral("-f"),
            QStringLiteral("segment"),
            QStringLiteral("-segment_time"),
            QString::number(segmentSeconds),
            QStringLiteral("-reset_timestamps"),
            QStringLiteral("1"),
            outputPattern};
}

QStringList FFmpegCommandBuilder::buildFramesArgs(const QString& inputPath, qint64 intervalSeconds,
                                                  bool isJpeg, const QString& outputPattern) const {
    checkPath(inputPath, "inputPath");
    checkPath(outputPattern, "outputPattern");
    // An interval of 10 gives fps=1/10, one picture every ten seconds. Zero and negative intervals
    // become 1, which avoids a division by zero in the filter.
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), inputPath, QStringLiteral("-vf"),
                     QStringLiteral("fps=1/%1").arg(intervalSeconds <= 0 ? 1 : intervalSeconds)};
    if (isJpeg)
        args << QStringLiteral("-q:v") << QStringLiteral("2");
    args << outputPattern;
    return args;
}

// The index counts subtitle streams only, from zero, as the positions in MediaInfo's subtitle
// lists do. Conversion to srt works for text subtitles, not for bitmap ones.
QStringList FFmpegCommandBuilder::buildSubtitleExtractArgs(const QString& inputPath,
                                                           const QString& outputPath,
                                                           qint64 subtitleIndex) const {
    checkPath(inputPath, "inputPath");
    checkPath(outputPath, "outputPath");
    return {QStringLiteral("-y"),
            QStringLiteral("-i"),
            inputPath,
            QStringLiteral("-map"),
            QStringLiteral("0:s:%1").arg(subtitleIndex),
            QStringLiteral("-c:s"),
            QStringLiteral("srt"),
            outputPath};
}

QStringList FFmpegCommandBuilder::buildThumbnailArgs(const QString& inputPath, const QString& outputPath,
                                                     double seconds) const {
    checkPath(inputPath, "inputPath");
    checkPath(outputPath, "outputPath");
    // Placed before -i, -ss seeks in the input instead of decoding everything up to that point.
    return {QStringLiteral("-y"),
            QStringLiteral("-ss"),
            fixed(seconds, 3),
            QStringLiteral("-i"),
            inputPath,
            QStringLiteral("-frames:v"),
            QStringLiteral("1"),
            QStringLiteral("-q:v"),
            QStringLiteral("2"),
            outputPath};
}

} // namespace korvel
