#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

namespace korvel {

// The metadata tag keys a media output carries.
const QStringList& mediaTagKeys();

// One stream of a probed file, read from ffprobe's "streams" array.
struct MediaOutputStream {
    int index = 0;
    QString codecType;
    QString codecName;
    std::optional<QString> profile;
    std::optional<qint64> level;
    std::optional<QString> codecTag;
    std::optional<double> averageFrameRate;
    std::optional<double> realFrameRate;
    std::optional<qint64> frameCount;
    std::optional<QString> pixelFormat;
    bool attachedPicture = false;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> language;
    int rotation = 0;
    std::optional<QString> title;
    std::optional<qint64> channels;
    std::optional<qint64> sampleRate;
    std::optional<qint64> bitRate;
    std::optional<QString> channelLayout;
    std::optional<std::set<QString>> dispositions;

    bool operator==(const MediaOutputStream&) const = default;
    // Throws JsonFieldTypeError for a value of the wrong JSON type.
    static MediaOutputStream fromJson(const Json& json);

    bool isPrimaryMedia() const;
    bool isOptionalContent() const;
    bool hasUnknownCodec() const;
};

struct MediaOutputChapter {
    double start = 0;
    double end = 0;
    std::optional<QString> title;

    bool operator==(const MediaOutputChapter&) const = default;
    static MediaOutputChapter fromJson(const Json& json);
    bool valid() const;
    // Chapters are optional content: an invalid one is dropped, never failing the output.
    static QList<MediaOutputChapter> validOnly(const QList<MediaOutputChapter>& chapters);
};

// One probed file.
struct MediaOutputSource {
    QString path;
    QString formatName;
    QList<MediaOutputStream> streams;
    QStringList decoderMessages;
    int chapterCount = 0;
    std::optional<double> duration;
    std::optional<double> startTime;
    std::optional<QString> majorBrand;
    std::optional<qint64> bitRate;
    QList<MediaOutputChapter> chapters;
    QMap<QString, QString> tags;

    bool operator==(const MediaOutputSource&) const = default;
    // Reads ffprobe's "-show_format -show_streams -show_chapters" JSON output.
    static MediaOutputSource fromFfprobeJson(const QString& path, const Json& json,
                                             const QStringList& decoderMessages = {});

    QStringList formats() const { return formatName.split(QLatin1Char(',')); }
    std::optional<double> presentationDuration() const;
    // How long the file plays. A file cut with its source timestamps kept
    // starts late, and an MP4 or MOV reports its duration from 0, the empty
    // lead-in included: taken as it stands, a join would leave a gap of that
    // lead-in and a length check would count it as content.
    std::optional<double> playedDuration() const;
    bool isMp4() const;
    std::optional<qint64> audioBitrateKbps() const;
    std::optional<MediaOutputStream> audioMeasurableByPackets() const;
};

} // namespace korvel
