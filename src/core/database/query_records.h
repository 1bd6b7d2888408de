#pragma once

#include "core/database/table_schema.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvel {

struct UserPlaylistSummary {
    QString playlistId;
    QString title;
    qint64 count = 0;
    bool operator==(const UserPlaylistSummary&) const = default;
};

struct UserPlaylistSummaryPageEntry {
    QString playlistId;
    QString title;
    qint64 revision = 0;
    QDateTime updatedAt;
    qint64 itemCount = 0;
    qint64 totalDurationSeconds = 0;
    qint64 unavailableCount = 0;
    std::optional<QString> primaryThumbnail;
    std::optional<QString> secondaryThumbnail;
};

// One member of a user playlist as its member page reads it.
struct UserPlaylistDetailPageEntry {
    QString mediaItemId;
    std::optional<qint64> downloadId;
    // Ascending is playlist order.
    qint64 position = 0;
    QString filename;
    std::optional<QString> title;
    std::optional<QString> thumbnail;
    std::optional<QString> platform;
    std::optional<qint64> durationSeconds;
    // "available", "missing" when the media has no file, or what its file records.
    QString availability;
    bool operator==(const UserPlaylistDetailPageEntry&) const = default;
};

struct UserPlaylistMembership {
    qint64 downloadId = 0;
    QString playlistId;
    QString playlistTitle;
    qint64 position = 0;
    bool operator==(const UserPlaylistMembership&) const = default;
};

} // namespace korvel
