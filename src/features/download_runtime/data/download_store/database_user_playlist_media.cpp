/*
 * Queues one job that adds media items to a user playlist and hands back the number its statement
 * returns. The job owns both arguments, moved into its closure, and caught turns the outcome of
 * the awaited task into the Result the interface promises.
 */
#include "features/download_runtime/data/download_store/database_user_playlist_media.h"

#include "core/database/app_database.h"
#include "features/download_runtime/data/download_store/user_playlist_queries.h"

namespace korvel {

DatabaseUserPlaylistMedia::DatabaseUserPlaylistMedia(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database)) {}

QCoro::Task<Result<qint64>> DatabaseUserPlaylistMedia::addMediaItems(QStringList mediaItemIds,
                                                                     QString playlistId) {
    const auto database = m_database;
    auto adding = database->run(
        [ids = std::move(mediaItemIds), playlistId = std::move(playlistId)](DatabaseSession& session) {
            return UserPlaylistSql::addMediaItemsToUserPlaylist(session, ids, playlistId);
        });
    co_return co_await caught(std::move(adding));
}

} // namespace korvel
