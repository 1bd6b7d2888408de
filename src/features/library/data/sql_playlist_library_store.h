/*
 * Backs the playlist workspace with three parts under shared ownership, so each stays alive at
 * least as long as the store. The operations are QCoro tasks the caller awaits, and their
 * arguments are passed by value so that a suspended call does not depend on the caller's
 * variables.
 */
#pragma once

#include "features/library/domain/playlist_library_store.h"

#include <memory>

namespace korvel {

// Forward declarations are enough because std::shared_ptr accepts an incomplete type as a member.
class AppDatabase;
class DownloadQueueStore;
class UserPlaylists;

// The playlist workspace's pages and reorder read straight from the
// database; its edits go through the download store's user playlists.
class SqlPlaylistLibraryStore final : public PlaylistLibraryStore {
public:
    // Throws std::invalid_argument naming a missing part.
    SqlPlaylistLibraryStore(std::shared_ptr<AppDatabase> database, std::shared_ptr<UserPlaylists> playlists,
                            std::shared_ptr<DownloadQueueStore> downloads);

    // The pages return plain lists, so an empty page and a failure cannot be told apart by value,
    // unlike the edits, which return a Result.
    QCoro::Task<QList<PlaylistOverviewItem>> summaryPage(PlaylistSummaryPageQuery query) override;
    QCoro::Task<QList<PlaylistDetailItem>> memberPage(PlaylistMemberPageQuery query) override;
    QCoro::Task<PlaylistReorderOutcome> reorderAtRevision(QString playlistId, qint64 expectedRevision,
                                                          QStringList orderedMediaItemIds) override;
    QCoro::Task<Result<CreatedPlaylist>> createPlaylist(QString title) override;
    QCoro::Task<Result<std::monostate>> renamePlaylist(QString playlistId, QString title) override;
    QCoro::Task<Result<std::monostate>> deletePlaylist(QString playlistId) override;
    QCoro::Task<Result<std::monostate>> removeMember(QString mediaItemId, QString playlistId) override;
    QCoro::Task<Result<DownloadEntity>> downloadById(qint64 downloadId) override;

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<UserPlaylists> m_playlists;
    std::shared_ptr<DownloadQueueStore> m_downloads;
};

} // namespace korvel
