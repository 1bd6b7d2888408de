#pragma once

#include "core/database/query_records.h"
#include "core/errors/result.h"
#include "features/download_runtime/domain/runtime/download_creation_records.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace korvel {

// What the add-to-playlist dialogs need of the downloads repository: the
// user's playlists, and downloads put into one or into a new one. Failures
// come back as failure results.
class UserPlaylistAdditions {
public:
    virtual ~UserPlaylistAdditions() = default;
    // User playlists; their ids are "user_" and a version 4 UUID.
    virtual QCoro::Task<Result<QList<UserPlaylistSummary>>> getUserPlaylists() = 0;
    virtual QCoro::Task<Result<UserPlaylistAddition>> createUserPlaylist(QString title) = 0;
    virtual QCoro::Task<Result<UserPlaylistAddition>>
    addToUserPlaylist(QList<qint64> downloadIds, std::optional<QString> playlistId = {},
                      std::optional<QString> newPlaylistTitle = {}) = 0;
};

} // namespace korvel
