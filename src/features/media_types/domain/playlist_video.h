#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvel {

// One entry of a playlist, channel or creator listing.
struct PlaylistVideo {
    QString id;
    QString title;
    QString url;
    std::optional<QString> thumbnail;
    std::optional<qint64> durationSeconds;
    std::optional<QString> channel;
    std::optional<QString> channelId;
    std::optional<qint64> viewCount;
    // Eight digits, year, month and day, when known.
    std::optional<QString> uploadDate;
    std::optional<QString> liveStatus;
    std::optional<QDateTime> releaseTimestamp;
    std::optional<QString> availability;

    // The video's high-quality still for a YouTube thumbnail, else the thumbnail as listed.
    std::optional<QString> highQualityThumbnail() const;
    // The availability trimmed and lower-cased, none when absent.
    std::optional<QString> availabilityTag() const;
    // Private, premium, subscriber-only or sign-in entries: only a signed-in
    // account with the right can download them.
    bool needsEntitledAccount() const;
    bool operator==(const PlaylistVideo&) const = default;
};

} // namespace korvel
