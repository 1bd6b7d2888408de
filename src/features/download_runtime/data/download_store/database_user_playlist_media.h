#pragma once

#include "features/download_runtime/domain/runtime/user_playlist_media_additions.h"

#include <memory>

namespace korvel {

class AppDatabase;

// Media items added to a user playlist by the playlist statements, in one
// transaction on the database's thread.
class DatabaseUserPlaylistMedia final : public UserPlaylistMediaAdditions {
public:
    explicit DatabaseUserPlaylistMedia(std::shared_ptr<AppDatabase> database);

    QCoro::Task<Result<qint64>> addMediaItems(QStringList mediaItemIds, QString playlistId) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace korvel
