#pragma once

#include "core/database/query_records.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

enum class PlaylistLibraryKind { batch, source, user };
QString toString(PlaylistLibraryKind kind);

// One playlist card of the download manager: the rows of a batch run, of a
// source playlist or execution, or of a user playlist.
struct PlaylistLibraryItem {
    QString id;
    QString title;
    PlaylistLibraryKind kind = PlaylistLibraryKind::batch;
    QList<DownloadEntity> downloads;

    // The kind's name, ":" and the id.
    QString key() const;
    // The latest activity of a member; the epoch for a group without members.
    Instant updatedAt() const;
    bool operator==(const PlaylistLibraryItem&) const = default;
};

// The run of the batch flow that is shown in the downloads view.
struct ActivePlaylistSession {
    QString id;
    QString title;
    QString groupId;
};

// The playlist cards: download groups by their playlist id, a card for a
// running session before its first row exists, and the user's playlists
// (also those known only from memberships) last. `tr` gives the texts of
// translation keys.
QList<PlaylistLibraryItem> buildPlaylistLibraryItems(const std::optional<ActivePlaylistSession>& session,
                                                     const DownloadRecords& downloads,
                                                     const QList<UserPlaylistMembership>& memberships,
                                                     const QList<UserPlaylistSummary>& summaries,
                                                     const std::function<QString(const QString&)>& tr);

} // namespace korvel
