/*
 * Offers the creation, editing, ordering and reading of user playlists as free functions over a
 * database session. Most edits report the number of rows affected or members added, while the
 * reorders at a revision return the playlist's new revision. That number links the calls:
 * getUserPlaylistSummaryPage supplies a revision, a reorder spends it, and the returned one serves
 * the next reorder until members are added or removed.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/database/query_records.h"

// The statements over the user's own playlists and their members.
namespace korvel::UserPlaylistSql {

void upsertUserPlaylist(DatabaseSession& session, const QString& playlistId, const QString& title);
qint64 createUserPlaylistWithDownloads(DatabaseSession& session, const QList<qint64>& downloadIds, const QString& playlistId,
                                       const QString& title);
// The add functions skip present members and repeated ids, so the result may be smaller than the
// list passed in.
qint64 addDownloadsToUserPlaylist(DatabaseSession& session, const QList<qint64>& downloadIds, const QString& playlistId);
qint64 addMediaItemsToUserPlaylist(DatabaseSession& session, const QStringList& mediaItemIds, const QString& playlistId);
qint64 renameUserPlaylist(DatabaseSession& session, const QString& playlistId, const QString& title);
qint64 deleteUserPlaylist(DatabaseSession& session, const QString& playlistId);
bool deleteUserPlaylistIfEmpty(DatabaseSession& session, const QString& playlistId);
qint64 removeDownloadFromUserPlaylist(DatabaseSession& session, qint64 downloadId, const QString& playlistId);
qint64 removeMediaItemFromUserPlaylist(DatabaseSession& session, const QString& mediaItemId, const QString& playlistId);
// Throws DatabaseStateError when the playlist does not exist, whereas the variants with a revision
// report that as a conflict.
void reorderUserPlaylist(DatabaseSession& session, const QList<qint64>& orderedDownloadIds, const QString& playlistId);
qint64 reorderUserPlaylistAtRevision(DatabaseSession& session, qint64 expectedRevision, const QList<qint64>& orderedDownloadIds,
                                     const QString& playlistId);
qint64 reorderUserPlaylistByMediaAtRevision(DatabaseSession& session, qint64 expectedRevision, const QStringList& orderedMediaItemIds,
                                            const QString& playlistId);
bool userPlaylistExists(DatabaseSession& session, const QString& playlistId);
std::vector<UserPlaylistSummary> getUserPlaylistSummaries(DatabaseSession& session);
// Accepts a limit from 1 to 200. The two after-values form one cursor and are given together or
// not at all; anything else throws DatabaseArgumentError.
std::vector<UserPlaylistSummaryPageEntry> getUserPlaylistSummaryPage(DatabaseSession& session, int limit,
                                                                    const std::optional<QString>& playlistId = {},
                                                                    const std::optional<QString>& search = {},
                                                                    const std::optional<QDateTime>& afterUpdatedAt = {},
                                                                    const std::optional<QString>& afterPlaylistId = {});
// Accepts a limit from 1 to 500. The search should stay the same from page to page, because the
// cursor only marks a place in the sort order.
std::vector<UserPlaylistDetailPageEntry> getUserPlaylistDetailPage(DatabaseSession& session, const QString& playlistId, int limit,
                                                                  const std::optional<qint64>& afterPosition = {},
                                                                  const std::optional<QString>& afterMediaItemId = {},
                                                                  const std::optional<QString>& search = {});
std::vector<UserPlaylistMembership> getUserPlaylistMemberships(DatabaseSession& session);

// One event per committed change of the user playlists or their members.
AppDatabase::WatchHandle watchUserPlaylistChanges(AppDatabase& db, std::function<void()> onChange);

} // namespace korvel::UserPlaylistSql
