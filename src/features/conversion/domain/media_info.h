#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace korvel {

// What ffprobe says about one input file.
struct MediaInfo {
    QString path;
    QString fileName;
    qint64 fileSize = 0;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<QString> videoCodec;
    std::optional<QString> audioCodec;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> channels;
    bool hasVideo = false;
    bool hasAudio = false;
    QStringList subtitleLanguages;
    // The codec of each subtitle stream, in the same order; empty when unknown.
    QStringList subtitleCodecs;

    // The ffprobe JSON object of "-show_format -show_streams"; never throws
    // on values of the wrong type, which read as absent.
    static MediaInfo fromProbe(const Json& probe, const QString& path);

    QString durationLabel() const;
    QString resolutionLabel() const;
    QString qualityLabel() const;
    QString toString() const;

    // Path and size decide, as for a file on disk.
    bool operator==(const MediaInfo& other) const { return path == other.path && fileSize == other.fileSize; }
};

size_t qHash(const MediaInfo& info, size_t seed = 0);

// What the keyframe check reads of a source's first picture stream around a
// trim's start: whether it is deep or HDR, a frame's length, the file's
// start and the keyframes' presentation times in the order they are stored.
struct TrimKeyframes {
    bool isHighBitDepth = false;
    std::optional<double> frameSeconds;
    double formatStart = 0;
    QList<double> times;

    // The JSON object of TrimSourceFacts::ffprobeArgs' run.
    static TrimKeyframes fromProbe(const Json& probe);

    bool operator==(const TrimKeyframes&) const = default;
};

// Where a trimmed stream copy can start: on a keyframe near the trim start,
// or, for deep or HDR sources, on the keyframe before it.
struct TrimSourceFacts {
    bool startsOnKeyframe = false;
    std::optional<qint64> alignedStartMs;
    bool isHighBitDepth = false;

    static QStringList ffprobeArgs(const QString& inputPath, qint64 trimStartMs);
    static TrimSourceFacts fromProbe(const Json& probe, qint64 trimStartMs);
    static TrimSourceFacts fromKeyframes(const TrimKeyframes& keyframes, qint64 trimStartMs);
    static std::optional<double> frameSeconds(const QString& rate);
    static bool highBitDepth(const QString& pixelFormat, const QString& transfer);

    bool operator==(const TrimSourceFacts&) const = default;
};

} // namespace korvel
