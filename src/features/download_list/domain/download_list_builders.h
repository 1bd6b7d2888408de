/*
 * Declares the functions that turn downloads or history entries into list items, and those that
 * pull the downloads back out of history entries.
 */
#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/download_list/domain/download_list_item.h"
#include "core/database/query_records.h"
#include "features/download_model/domain/entities/tiktok_catalog.h"

#include <QList>

namespace korvel {

// Pure builders from downloads, memberships, the running session and history
// pages to list items; none keeps state or reads a provider.
namespace DownloadListBuilders {

QList<DownloadListItem> buildDownloadListItems(const DownloadRecords& downloads,
                                               const std::optional<PlaylistSession>& activeSession,
                                               bool groupSourcePlaylists,
                                               const QList<UserPlaylistMembership>& memberships);
QList<DownloadListItem> buildPagedDownloadListItems(const QList<DownloadHistoryEntry>& entries);
// Takes `now` from the caller, because active executions drop out by age.
QList<PlaylistExecutionListItem> buildPendingExecutionItems(const QList<PlaylistExecutionSession>& executions,
                                                            const DownloadRecords& pageDownloads,
                                                            Instant now);
// Leaves out source groups, executions, and posts or image groups whose output count isn't 1.
QList<DownloadEntity> selectableDownloadsFromHistoryEntries(const QList<DownloadHistoryEntry>& entries);
// Gives one download for each entry with a representative, groups included, and not all the
// downloads of a group.
QList<DownloadEntity> downloadsFromHistoryEntries(const QList<DownloadHistoryEntry>& entries);

} // namespace DownloadListBuilders

} // namespace korvel
