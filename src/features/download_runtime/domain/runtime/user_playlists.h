#pragma once

#include "core/database/app_database.h"
#include "features/download_runtime/domain/runtime/user_playlist_additions.h"

#include <functional>
#include <variant>

namespace korvel {

// The user's playlists as the playlist library keeps them: their members,
// kept current by a watch, and the edits of a playlist. Ids are "user_" and
// a version 4 UUID; failures come back as failure results.
class UserPlaylists : public UserPlaylistAdditions {
public:
    ~UserPlaylists() override = default;
    // Called after every committed change to a user playlist until the
    // handle is dropped.
    virtual AppDatabase::WatchHandle watchUserPlaylistChanges(std::function<void()> onChange) = 0;
    virtual QCoro::Task<Result<QList<UserPlaylistMembership>>> getUserPlaylistMemberships() = 0;
    virtual QCoro::Task<Result<std::monostate>> renameUserPlaylist(QString playlistId, QString title) = 0;
    virtual QCoro::Task<Result<std::monostate>> reorderUserPlaylist(QList<qint64> orderedDownloadIds,
                                                                    QString playlistId) = 0;
    virtual QCoro::Task<Result<std::monostate>> removeFromUserPlaylist(qint64 id, QString playlistId) = 0;
    virtual QCoro::Task<Result<std::monostate>> removeMediaItemFromUserPlaylist(QString mediaItemId,
                                                                                QString playlistId) = 0;
    virtual QCoro::Task<Result<std::monostate>> deleteUserPlaylist(QString playlistId) = 0;
};

} // namespace korvel
