/*
 * Serves the playlist screens of the library from three sources. Pages and reordering run as jobs
 * on the database, creating, renaming, deleting and removing members go to UserPlaylists, and
 * single downloads come from DownloadQueueStore. The page and reorder calls let database errors
 * out as exceptions of the awaited task, while the others answer with a Result.
 */
#include "features/library/data/sql_playlist_library_store.h"

#include "core/database/app_database.h"
#include "core/database/database_errors.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/download_store/user_playlist_queries.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/download_runtime/domain/runtime/user_playlists.h"

namespace korvel {

namespace {

PlaylistOverviewItem overviewItem(const UserPlaylistSummaryPageEntry& row)
{
    // The values are matched by position, so their order must follow that of PlaylistOverviewItem;
    // two neighbouring counts could be swapped without a compile error.
    return {row.playlistId,  row.title, row.revision, row.itemCount, row.unavailableCount, row.totalDurationSeconds,
            row.updatedAt, row.primaryThumbnail, row.secondaryThumbnail};
}

PlaylistDetailItem detailItem(const UserPlaylistDetailPageEntry& row)
{
    return {row};
}

} // namespace

SqlPlaylistLibraryStore::SqlPlaylistLibraryStore(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<UserPlaylists> playlists,
                                                 std::shared_ptr<DownloadQueueStore> downloads)
    : m_database(requiredPort(std::move(database), "SqlPlaylistLibraryStore", "AppDatabase"))
    , m_playlists(requiredPort(std::move(playlists), "SqlPlaylistLibraryStore", "UserPlaylists"))
    , m_downloads(requiredPort(std::move(downloads), "SqlPlaylistLibraryStore", "DownloadQueueStore"))
{
}

QCoro::Task<QList<PlaylistOverviewItem>> SqlPlaylistLibraryStore::summaryPage(PlaylistSummaryPageQuery query)
{
    // The coroutine keeps its own share of the database, so it stays alive while the read is
    // awaited even if the store is destroyed.
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->run([query](DatabaseSession& session) {
        // Rows are turned into items inside the job, so what leaves it no longer needs the
        // session. The last updatedAt and playlist id seen are passed on together as the place to
        // continue from.
        QList<PlaylistOverviewItem> items;
        for (const UserPlaylistSummaryPageEntry& row :
             UserPlaylistSql::getUserPlaylistSummaryPage(session, query.limit, query.playlistId, query.search,
                                                         query.afterUpdatedAt, query.afterPlaylistId))
            items.append(overviewItem(row));
        return items;
    });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<PlaylistDetailItem>> SqlPlaylistLibraryStore::memberPage(PlaylistMemberPageQuery query)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->run([query](DatabaseSession& session) {
        QList<PlaylistDetailItem> items;
        // The place to continue from is a position together with a media item id, and the search
        // text goes into the same query.
        for (const UserPlaylistDetailPageEntry& row :
             UserPlaylistSql::getUserPlaylistDetailPage(session, query.playlistId, query.limit, query.afterPosition,
                                                        query.afterMediaItemId, query.search))
            items.append(detailItem(row));
        return items;
    });
    co_return co_await std::move(reading);
}

QCoro::Task<PlaylistReorderOutcome> SqlPlaylistLibraryStore::reorderAtRevision(QString playlistId,
                                                                               qint64 expectedRevision,
                                                                               QStringList orderedMediaItemIds)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reordering = database->run([=](DatabaseSession& session) {
        // A playlist changed since expectedRevision is an expected outcome, so the conflict is
        // caught inside the job and answered as a value. Any other exception passes through to
        // whoever awaits the task.
        try {
            UserPlaylistSql::reorderUserPlaylistByMediaAtRevision(session, expectedRevision, orderedMediaItemIds,
                                                                  playlistId);
            return PlaylistReorderOutcome::applied;
        } catch (const PlaylistRevisionConflict&) {
            return PlaylistReorderOutcome::revisionConflict;
        }
    });
    co_return co_await std::move(reordering);
}

QCoro::Task<Result<CreatedPlaylist>> SqlPlaylistLibraryStore::createPlaylist(QString title)
{
    const std::shared_ptr<UserPlaylists> playlists = m_playlists;
    auto creating = playlists->createUserPlaylist(std::move(title));
    const Result<UserPlaylistAddition> created = co_await std::move(creating);
    // The failure is handed on with its original exception, so dataOrThrow below is reached only
    // when there is data.
    if (created.isFailure())
        co_return Result<CreatedPlaylist>::failure(created.exceptionOrNull());
    co_return Result<CreatedPlaylist>::success({created.dataOrThrow().playlistId, created.dataOrThrow().title});
}

QCoro::Task<Result<std::monostate>> SqlPlaylistLibraryStore::renamePlaylist(QString playlistId, QString title)
{
    // Not a coroutine: the task of UserPlaylists is returned as it is, with its Result unchanged.
    // Deleting and removing work the same way.
    return m_playlists->renameUserPlaylist(std::move(playlistId), std::move(title));
}

QCoro::Task<Result<std::monostate>> SqlPlaylistLibraryStore::deletePlaylist(QString playlistId)
{
    return m_playlists->deleteUserPlaylist(std::move(playlistId));
}

QCoro::Task<Result<std::monostate>> SqlPlaylistLibraryStore::removeMember(QString mediaItemId, QString playlistId)
{
    // The media item comes before the playlist in both signatures. Both are QString, so swapped
    // arguments would still compile.
    return m_playlists->removeMediaItemFromUserPlaylist(std::move(mediaItemId), std::move(playlistId));
}

QCoro::Task<Result<DownloadEntity>> SqlPlaylistLibraryStore::downloadById(qint64 downloadId)
{
    // Reads through the download store rather than a query here, and passes its Result on,
    // failures included.
    return m_downloads->getDownloadById(downloadId);
}

} // namespace korvel
