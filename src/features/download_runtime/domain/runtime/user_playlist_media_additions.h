#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace korvel {

// Library media items put into one of the user's playlists by their ids.
class UserPlaylistMediaAdditions {
public:
    virtual ~UserPlaylistMediaAdditions() = default;
    // How many items the playlist gained; a failure result when the write failed.
    virtual QCoro::Task<Result<qint64>> addMediaItems(QStringList mediaItemIds, QString playlistId) = 0;
};

} // namespace korvel
