#pragma once

#include <QString>
#include <optional>

namespace korvel {

enum class OutputFormat {
    mp4,
    mkv,
    webm,
    avi,
    mov,
    ts,
    flv,
    mp3,
    aac,
    flac,
    wav,
    ogg,
    opus,
    m4a,
    wma,
    gif,
    webp
};
enum class OutputFormatCategory { video, audio, animatedImage };
enum class VideoCodecOption { h264, h265, vp9, av1, copy, none };
enum class AudioCodecOption { aac, mp3, opus, flac, vorbis, pcm, copy, none };
enum class ResolutionOption { original, p2160, p1440, p1080, p720, p480, p360, custom };
enum class RotateOption { cw90, ccw90, rotate180, flipH, flipV };
enum class WatermarkPosition { topLeft, topRight, bottomLeft, bottomRight, center };

QString toString(OutputFormat format);
// The format of that name; mp4 for any other text.
OutputFormat outputFormatFromString(const QString& name);
// The format whose extension is the text, lower-cased and without dots.
std::optional<OutputFormat> outputFormatFromExtension(const QString& extension);
QString outputFormatExtension(OutputFormat format);
QString outputFormatLabel(OutputFormat format);
OutputFormatCategory outputFormatCategory(OutputFormat format);
QString outputFormatCategoryLabel(OutputFormatCategory category);

QString toString(VideoCodecOption codec);
QString videoEncoder(VideoCodecOption codec);
QString videoCodecLabel(VideoCodecOption codec);
QString toString(AudioCodecOption codec);
QString audioEncoder(AudioCodecOption codec);
QString audioCodecLabel(AudioCodecOption codec);
QString toString(ResolutionOption resolution);
// 0 for original and -1 for custom, which are never sizes.
int resolutionHeight(ResolutionOption resolution);
QString resolutionLabel(ResolutionOption resolution);
QString toString(RotateOption rotate);
QString rotateLabel(RotateOption rotate);
QString toString(WatermarkPosition position);
QString watermarkPositionLabel(WatermarkPosition position);

// Exact names; none for an unknown one (the reader picks the fallback).
std::optional<VideoCodecOption> videoCodecFromString(const QString& name);
std::optional<AudioCodecOption> audioCodecFromString(const QString& name);
std::optional<ResolutionOption> resolutionFromString(const QString& name);
std::optional<RotateOption> rotateFromString(const QString& name);
std::optional<WatermarkPosition> watermarkPositionFromString(const QString& name);

} // namespace korvel
