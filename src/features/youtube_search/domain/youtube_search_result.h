#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvel {

class Formatters;

// One YouTube search hit, listing entry, chart video or channel entry. It
// lives in memory only.
struct YouTubeSearchResult {
    QString id;
    QString title;
    std::optional<QString> channel;
    std::optional<QString> channelId;
    std::optional<QString> thumbnail;
    std::optional<qint64> durationSeconds;
    std::optional<qint64> viewCount;
    // Verbatim: eight digits, a relative English age or "today".
    std::optional<QString> uploadDate;
    QString url;
    std::optional<QString> description;
    std::optional<QString> liveStatus;
    std::optional<QDateTime> releaseTimestamp;
    std::optional<QString> availability;

    // A positive length is never a channel, whatever the address says.
    bool isChannel() const;
    QString formattedDuration() const;
    QString formattedViewCount() const;
    // The age of the upload on the calendar of `now`'s local date.
    QString formattedUploadDate(const Formatters& formatters, const QDateTime& now) const;
    std::optional<QString> highQualityThumbnail() const;
    std::optional<QString> maxResThumbnail() const;
    // The record name and every field, for logs.
    QString toString() const;

    bool operator==(const YouTubeSearchResult&) const = default;
};

size_t qHash(const YouTubeSearchResult& result, size_t seed = 0);

// "https:" in front of a scheme-relative address.
QString withHttpsScheme(const QString& url);

} // namespace korvel
