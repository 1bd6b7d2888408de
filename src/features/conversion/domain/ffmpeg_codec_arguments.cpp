/*
 * Checks a conversion configuration and turns its trim, codec, container and metadata settings
 * into ffmpeg arguments. The checks throw ConversionArgumentError at the first bad value, so a
 * normal return means that everything tested was accepted. The list builders do not repeat those
 * checks and rely on checkConfig having passed. An empty list leaves the choice to ffmpeg's
 * defaults.
 */
#include "features/conversion/domain/conversion_argument_error.h"
#include "features/conversion/domain/ffmpeg_argument_parts.h"
#include "features/conversion/domain/ffmpeg_number_format.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace korvel::ffmpeg_parts {

namespace {

// Does not return, so code after a failed check can rely on the condition it tested.
void refuse(const char* name, const QString& message) {
    throw ConversionArgumentError(QLatin1String(name), message);
}

// An absent value passes, as it means the option is not used.
void checkPositive(const std::optional<qint64>& value, const char* name) {
    if (value && *value <= 0)
        refuse(name, QStringLiteral("Must be above 0"));
}

void checkBox(qint64 x, qint64 y, qint64 width, qint64 height, const char* name) {
    if (x < 0 || y < 0 || width <= 0 || height <= 0)
        refuse(name, QStringLiteral("Must lie inside the picture with a size above 0"));
}

void checkOptionalPath(const std::optional<QString>& path, const char* name) {
    if (path)
        checkPath(*path, name);
}

// Translates x264-style preset names into the numeric speed level of the AV1 encoder, where a
// higher number is faster and less thorough. An unknown name gets 4, the same as "medium".
int cpuUsedFor(const QString& preset) {
    static const std::pair<const char*, int> kLevels[] = {
        {"veryslow", 1}, {"slow", 2}, {"medium", 4}, {"fast", 6}, {"ultrafast", 8}};
    for (const auto& [name, level] : kLevels) {
        if (preset == QLatin1String(name))
            return level;
    }
    return 4;
}

} // namespace

void checkPath(const QString& path, const char* name) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        refuse(name, QStringLiteral("Must be an absolute path"));
    // A child gets its arguments as bytes: a NUL would cut the path short, and
    // a text with no byte form (a lone surrogate) would reach another file.
    if (path.contains(QChar(0)) || QFile::decodeName(QFile::encodeName(path)) != path)
        refuse(name, QStringLiteral("Must be a path the file system can name"));
}

void checkConfig(const ConversionConfig& config) {
    // Runs first because NaN makes every ordered comparison false: the range tests below, written
    // as "less than", would let it through.
    if (const auto field = config.nonFiniteReal())
        refuse(field->toLatin1().constData(), QStringLiteral("Must be a finite number"));
    // The reciprocal must be finite too: a speed of 1e-310 is above 0, but 1 divided by it
    // overflows to infinity.
    if (config.speed && !(*config.speed > 0 && std::isfinite(1.0 / *config.speed)))
        refuse("speed", QStringLiteral("Must be above 0"));
    // Equal ends are refused as well, so the length that trimmedInput computes is above 0.
    if (config.trim && (config.trim->startMs < 0 || config.trim->endMs <= config.trim->startMs))
        refuse("trim", QStringLiteral("The end must lie after the start"));
    if (config.crop)
        checkBox(config.crop->x, config.crop->y, config.crop->width, config.crop->height, "crop");
    if (config.blurRegion) {
        const BlurRegion& b = *config.blurRegion;
        checkBox(b.x, b.y, b.width, b.height, "blurRegion");
    }
    checkPositive(config.fps, "fps");
    checkPositive(config.targetFps, "targetFps");
    checkOptionalPath(config.subtitlePath, "subtitlePath");
    checkOptionalPath(config.watermarkPath, "watermarkPath");
    checkOptionalPath(config.lutPath, "lutPath");
    checkOptionalPath(config.musicPath, "musicPath");
    checkOptionalPath(config.coverImagePath, "coverImagePath");
    // The overlay path is not optional: once a pipConfig is present, an empty path is refused.
    if (config.pipConfig)
        checkPath(config.pipConfig->overlayPath, "pipConfig");
    if (config.splitScreen) {
        for (const QString& path : config.splitScreen->filePaths)
            checkPath(path, "splitScreen");
    }
}

QStringList trimmedInput(const ConversionConfig& config, const QString& inputPath) {
    QStringList args;
    // Argument order matters: "-ss" before "-i" seeks in the input, and output times then start at
    // 0. That is why "-t" gets a length and not the end: a trim from 5000 to 12000 ms passes 7000
    // ms.
    if (config.trim)
        args << QStringLiteral("-ss") << ffmpeg_format::milliseconds(config.trim->startMs);
    args << QStringLiteral("-i") << inputPath;
    if (config.trim)
        args << QStringLiteral("-t")
             << ffmpeg_format::milliseconds(config.trim->endMs - config.trim->startMs);
    return args;
}

QStringList videoCodecArgs(const ConversionConfig& config) {
    // Dropping the picture outranks any codec that is set.
    if (config.isAudioOnly() || config.removeVideo)
        return {QStringLiteral("-vn")};
    if (!config.videoCodec)
        return {};
    const VideoCodecOption codec = *config.videoCodec;
    // A copied stream is not encoded, so the list ends before the bitrate, quality, preset and
    // frame rate options.
    if (codec == VideoCodecOption::copy)
        return {QStringLiteral("-c:v"), QStringLiteral("copy")};
    // Only H.264 and H.265 have a hardware encoder here; other codecs keep the one from
    // videoEncoder even with hwAccel set.
    const bool nvenc = config.hwAccel && (codec == VideoCodecOption::h264 || codec == VideoCodecOption::h265);
    QStringList args{QStringLiteral("-c:v")};
    if (nvenc)
        args << (codec == VideoCodecOption::h264 ? QStringLiteral("h264_nvenc")
                                                 : QStringLiteral("hevc_nvenc"));
    else
        args << videoEncoder(codec);
    // With libvpx and libaom a CRF gives pure constant quality only when the target bitrate is 0;
    // otherwise the bitrate acts as a cap.
    const bool constantQualityNeedsZeroRate =
        codec == VideoCodecOption::vp9 || codec == VideoCodecOption::av1;
    // An explicit bitrate wins over the CRF; the two are not sent together.
    if (config.videoBitrate) {
        args << QStringLiteral("-b:v") << QStringLiteral("%1k").arg(*config.videoBitrate);
    } else if (config.crf) {
        args << QStringLiteral("-crf") << QString::number(*config.crf);
        if (constantQualityNeedsZeroRate)
            args << QStringLiteral("-b:v") << QStringLiteral("0");
    }
    // The preset names belong to the software encoders, so hardware runs leave them out. AV1 takes
    // a number instead of a name.
    if (!config.hwAccel && config.encoderPreset) {
        if (codec == VideoCodecOption::h264 || codec == VideoCodecOption::h265)
            args << QStringLiteral("-preset") << *config.encoderPreset;
        else if (codec == VideoCodecOption::av1)
            args << QStringLiteral("-cpu-used") << QString::number(cpuUsedFor(*config.encoderPreset));
    }
    // The high profile holds 8-bit 4:2:0 video, so the pixel format is set with it; a 10-bit or
    // 4:4:4 source is converted instead of being rejected by the encoder.
    if (codec == VideoCodecOption::h264 && !config.hwAccel) {
        args << QStringLiteral("-profile:v") << QStringLiteral("high") << QStringLiteral("-pix_fmt")
             << QStringLiteral("yuv420p");
    }
    if (config.fps)
        args << QStringLiteral("-r") << QString::number(*config.fps);
    return args;
}

QStringList audioCodecArgs(const ConversionConfig& config) {
    // Removal is tested first, so it wins even when a codec or "copy" is set.
    if (config.removeAudio || config.audioCodec == AudioCodecOption::none)
        return {QStringLiteral("-an")};
    if (config.audioCodec == AudioCodecOption::copy)
        return {QStringLiteral("-c:a"), QStringLiteral("copy")};
    // Unlike the video list, a missing codec does not end this one: bitrate, sample rate and
    // channels still go to ffmpeg's default encoder. A bitrate of 192 is sent as "192k".
    QStringList args;
    if (config.audioCodec)
        args << QStringLiteral("-c:a") << audioEncoder(*config.audioCodec);
    if (config.audioBitrate)
        args << QStringLiteral("-b:a") << QStringLiteral("%1k").arg(*config.audioBitrate);
    if (config.audioSampleRate)
        args << QStringLiteral("-ar") << QString::number(*config.audioSampleRate);
    if (config.audioChannels)
        args << QStringLiteral("-ac") << QString::number(*config.audioChannels);
    return args;
}

// Moves the index to the front of the file, so playback can start before all of it has arrived. An
// m4a gets it only when the caller asks for audio.
QStringList faststart(const ConversionConfig& config, bool forAudio) {
    const OutputFormat f = config.outputFormat;
    if (f == OutputFormat::mp4 || f == OutputFormat::mov || (forAudio && f == OutputFormat::m4a))
        return {QStringLiteral("-movflags"), QStringLiteral("+faststart")};
    return {};
}

QStringList metadataArgs(const ConversionConfig& config) {
    QStringList args;
    // Each pair is one list element, such as "title=My film", so spaces in a value need no
    // quoting.
    for (const auto& [key, value] : config.metadata.value_or(ConversionMetadata{}))
        args << QStringLiteral("-metadata") << key + QLatin1Char('=') + value;
    return args;
}

QStringList extraArgs(const ConversionConfig& config) {
    return config.extraArgs.value_or(QStringList{});
}

// An unset codec counts as re-encoding, because an empty optional differs from both values. Copied
// audio stays compressed, and filters need decoded samples.
bool audioFilterable(const ConversionConfig& config) {
    return config.audioCodec != AudioCodecOption::copy && config.audioCodec != AudioCodecOption::none &&
           !config.removeAudio;
}

// Both an absent speed and exactly 1.0 mean no change.
bool changesSpeed(const ConversionConfig& config) {
    return config.speed && *config.speed != 1.0;
}

} // namespace korvel::ffmpeg_parts
