#pragma once

#include "core/utils/json.h"
#include "features/media_types/domain/media_preferences.h"
#include "features/media_types/domain/playback_policies.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

enum class MediaSubtitleDelivery { embedded, sidecar };
QString toString(MediaSubtitleDelivery value);

// What output the user asked for; checked whenever it is written, read or bundled.
struct MediaOutputRequest {
    QString container;
    bool audioOnly = false;
    bool playbackProfile = false;
    std::optional<PlaybackPlatformTarget> playbackTarget;
    std::optional<QString> videoCodec;
    std::optional<QString> audioCodec;
    std::optional<qint64> videoCrf;
    std::optional<qint64> videoHeight;
    std::optional<qint64> audioBitrateKbps;
    std::optional<qint64> audioSampleRate;
    bool chapters = false;
    bool cover = false;
    bool coverSidecar = false;
    MediaSubtitleDelivery subtitleDelivery = MediaSubtitleDelivery::embedded;

    bool operator==(const MediaOutputRequest&) const = default;
    // Throws FormatError "Invalid output request".
    void check() const;
    Json toJson(int schemaVersion = 6) const;
    static MediaOutputRequest fromJson(const Json& json, int schemaVersion = 6);
};

struct SubtitleTimelineEntry;

// A span of the media timeline in microseconds.
struct MediaContentRange {
    qint64 startUs = 0;
    qint64 endUs = 1;

    MediaContentRange(qint64 start, qint64 end);
    bool operator==(const MediaContentRange&) const = default;
    Json toJson() const;
    static MediaContentRange fromJson(const Json& json);
    static QList<MediaContentRange> retained(qint64 durationUs, const QList<MediaContentRange>& cuts,
                                             const std::optional<MediaContentRange>& selection);
    QStringList arguments(const QString& input, const QString& output, const QList<int>& streams,
                          bool keepTimestamps) const;
};

// The span of a subtitle timeline that belongs to one media item.
struct MediaSubtitleWindow {
    qint64 startUs = 0;
    qint64 endUs = 1;

    MediaSubtitleWindow(qint64 start, qint64 end);
    bool operator==(const MediaSubtitleWindow&) const = default;
    Json toJson() const;
    static MediaSubtitleWindow fromJson(const Json& json);
    QStringList arguments(const QString& input, const QString& output, const QString& format = QStringLiteral("srt")) const;
    static QStringList piecewiseArguments(const QString& input, const QString& output,
                                          const QList<SubtitleTimelineEntry>& timeline,
                                          const QString& format = QStringLiteral("srt"));
};

// Where a window's content starts in the output.
struct SubtitleTimelineEntry {
    qint64 outputStartUs;
    MediaSubtitleWindow window;
};

// Microseconds as seconds with exactly six decimals.
QString secondsText(qint64 microseconds);

} // namespace korvel
