/*
 * Builds the ffmpeg command line for a job. Thumbnail and subtitle extraction are tested first and
 * return early, so trim, split and codec settings play no part in them. Other jobs add an optional
 * seek and the input, then either the split arguments or those of conversionCodecArguments. The
 * order of the list matters, because ffmpeg applies options to the input or output file that
 * follows them.
 */
#include "features/conversion/domain/conversion_ffmpeg_arguments.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

// Maps a codec name to the encoder ffmpeg knows; an unrecognised name falls back to libx264.
// videoEncoder in conversion_options.cpp gives the same encoder names, so a change here concerns
// both.
QString conversionVideoEncoder(const QString& codec) {
    if (codec == QStringLiteral("h265"))
        return QStringLiteral("libx265");
    if (codec == QStringLiteral("vp9"))
        return QStringLiteral("libvpx-vp9");
    if (codec == QStringLiteral("av1"))
        return QStringLiteral("libaom-av1");
    if (codec == QStringLiteral("copy"))
        return codec;
    return QStringLiteral("libx264");
}

// "flac" and "copy" are already names ffmpeg accepts and pass through; an unrecognised name falls
// back to aac.
QString conversionAudioEncoder(const QString& codec) {
    if (codec == QStringLiteral("mp3"))
        return QStringLiteral("libmp3lame");
    if (codec == QStringLiteral("opus"))
        return QStringLiteral("libopus");
    if (codec == QStringLiteral("vorbis"))
        return QStringLiteral("libvorbis");
    if (codec == QStringLiteral("pcm"))
        return QStringLiteral("pcm_s16le");
    if (codec == QStringLiteral("flac") || codec == QStringLiteral("copy"))
        return codec;
    return QStringLiteral("aac");
}

// Keeps the milliseconds: 1500 becomes "1.500". QString::number writes a decimal point whatever
// the user's locale.
QString conversionSeconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 3); }

QStringList conversionCodecArguments(const ConversionConfig& config) {
    QStringList args;
    // The kept length, not the end position: a trim from 5000 to 15000 ms gives "-t 10.000",
    // matching the "-ss 5.000" that conversionFfmpegArguments puts before the input.
    if (const auto trim = config.trim())
        args << QStringLiteral("-t") << conversionSeconds(trim->endMs - trim->startMs);
    if (config.isAudioOnly() || outputFormatCategory(config.outputFormat()) == OutputFormatCategory::animatedImage)
        args << (config.isAudioOnly() ? QStringLiteral("-vn") : QStringLiteral("-an"));
    if (config.flag("removeAudio"))
        args << QStringLiteral("-an");
    // Without a codec name, or with "none", no encoder is passed and ffmpeg picks the default of
    // the output format.
    if (const auto codec = config.text("videoCodec"); codec && *codec != QStringLiteral("none") && !config.isAudioOnly())
        args << QStringLiteral("-c:v") << conversionVideoEncoder(*codec);
    // A bitrate wins over a CRF, so at most one of the two rate controls reaches the encoder.
    if (const auto bitrate = config.integer("videoBitrate"))
        args << QStringLiteral("-b:v") << QStringLiteral("%1k").arg(*bitrate);
    else if (const auto crf = config.integer("crf"))
        args << QStringLiteral("-crf") << QString::number(*crf);
    if (const auto codec = config.text("audioCodec"); codec && *codec != QStringLiteral("none") && !config.flag("removeAudio"))
        args << QStringLiteral("-c:a") << conversionAudioEncoder(*codec);
    if (const auto bitrate = config.integer("audioBitrate"))
        args << QStringLiteral("-b:a") << QStringLiteral("%1k").arg(*bitrate);
    return args;
}

} // namespace

QStringList conversionFfmpegArguments(const ConversionJob& job) {
    const ConversionConfig& config = job.config;
    // -nostdin keeps ffmpeg from waiting for keyboard input, and -y makes it overwrite an existing
    // output without asking.
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y")};
    if (config.flag("extractThumbnail")) {
        // Placed before -i, the seek jumps within the input instead of decoding everything up to
        // that moment. Without a timestamp the first frame is taken.
        args << QStringLiteral("-ss") << QString::number(config.real("thumbnailTimestamp").value_or(0), 'f', 3)
             << QStringLiteral("-i") << job.inputPath << QStringLiteral("-frames:v") << QStringLiteral("1")
             << job.outputPath;
        return args;
    }
    if (config.flag("extractSubtitles")) {
        args << QStringLiteral("-i") << job.inputPath << QStringLiteral("-map")
             << QStringLiteral("0:s:%1").arg(config.integer("subtitleTrackIndex").value_or(0)) << job.outputPath;
        return args;
    }
    if (const auto trim = config.trim())
        args << QStringLiteral("-ss") << conversionSeconds(trim->startMs);
    args << QStringLiteral("-i") << job.inputPath;
    if (const auto interval = config.integer("splitInterval")) {
        // For a split job outputPath is the folder that receives the pieces, not a file.
        const QDir folder(job.outputPath);
        const QString stem = QFileInfo(job.inputPath).completeBaseName();
        if (config.flag("splitAsFrames")) {
            const QString ext =
                config.text("framesImageExt") == QStringLiteral("png") ? QStringLiteral("png") : QStringLiteral("jpg");
            // An interval of 10 gives "fps=1/10", one image for every ten seconds, numbered with
            // four digits.
            args << QStringLiteral("-vf") << QStringLiteral("fps=1/%1").arg(*interval)
                 << folder.filePath(stem + QStringLiteral("_%04d.") + ext);
        } else {
            // Takes every stream of the input without re-encoding, so cuts fall on keyframes and
            // pieces can differ from the interval. The timestamp reset makes each piece start near
            // zero. The input's suffix is kept because its streams are copied.
            args << QStringLiteral("-map") << QStringLiteral("0") << QStringLiteral("-c") << QStringLiteral("copy")
                 << QStringLiteral("-f") << QStringLiteral("segment") << QStringLiteral("-segment_time")
                 << QString::number(*interval) << QStringLiteral("-reset_timestamps") << QStringLiteral("1")
                 << folder.filePath(stem + QStringLiteral("_%03d.") + QFileInfo(job.inputPath).suffix());
        }
        return args;
    }
    args << conversionCodecArguments(config) << job.outputPath;
    return args;
}

} // namespace korvel
