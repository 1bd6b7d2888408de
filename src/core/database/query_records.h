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

struct UserPlaylistDetailPageEntry {
    QString mediaItemId;
    std::optional<qint64> downloadId;
    qint64 position = 0;
    QString filename;
    std::optional<QString> title;
    std::optional<QString> thumbnail;
    std::optional<QString> platform;
    std::optional<qint64> durationSeconds;
    QString availability;
};

struct UserPlaylistMembership {
    qint64 downloadId = 0;
    QString playlistId;
    QString playlistTitle;
    qint64 position = 0;
    bool operator==(const UserPlaylistMembership&) const = default;
};

} // namespace korvel
