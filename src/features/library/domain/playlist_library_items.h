#pragma once

#include "core/database/query_records.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvel {

// One user playlist as the playlist workspace lists it.
struct PlaylistOverviewItem {
    QString id;
    QString title;
    // The stored revision when it was read: what a later reorder expects.
    qint64 revision = 0;
    qint64 itemCount = 0;
    // Members whose media has no file available.
    qint64 unavailableCount = 0;
    qint64 totalDurationSeconds = 0;
    QDateTime updatedAt;
    std::optional<QString> primaryThumbnail;
    std::optional<QString> secondaryThumbnail;
    bool operator==(const PlaylistOverviewItem&) const = default;
};

// One member of a user playlist.
struct PlaylistDetailItem : UserPlaylistDetailPageEntry {
    bool playable() const { return downloadId.has_value() && availability == QLatin1String("available"); }
    bool operator==(const PlaylistDetailItem&) const = default;
};

} // namespace korvel
