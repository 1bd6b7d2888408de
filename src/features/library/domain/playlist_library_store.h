#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/library/domain/playlist_library_items.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>
#include <variant>

namespace korvel {

// A keyset page of playlists: most recently updated first, ties by id.
struct PlaylistSummaryPageQuery {
    int limit = 1;
    std::optional<QString> playlistId;
    std::optional<QString> search;
    std::optional<QDateTime> afterUpdatedAt;
    std::optional<QString> afterPlaylistId;
};

// A keyset page of one playlist's members, in playlist order.
struct PlaylistMemberPageQuery {
    QString playlistId;
    int limit = 1;
    std::optional<qint64> afterPosition;
    std::optional<QString> afterMediaItemId;
    std::optional<QString> search;
};

struct CreatedPlaylist {
    QString id;
    QString title;
};

enum class PlaylistReorderOutcome { applied, revisionConflict };

// The user playlists as the playlist workspace reads and edits them. The
// pages and the reorder throw what the database throws; the edits report
// through Result.
class PlaylistLibraryStore {
public:
    virtual ~PlaylistLibraryStore() = default;
    virtual QCoro::Task<QList<PlaylistOverviewItem>> summaryPage(PlaylistSummaryPageQuery query) = 0;
    virtual QCoro::Task<QList<PlaylistDetailItem>> memberPage(PlaylistMemberPageQuery query) = 0;
    // The members in the given order, only while the playlist's stored
    // revision is still `expectedRevision`.
    virtual QCoro::Task<PlaylistReorderOutcome> reorderAtRevision(QString playlistId, qint64 expectedRevision,
                                                                  QStringList orderedMediaItemIds) = 0;
    virtual QCoro::Task<Result<CreatedPlaylist>> createPlaylist(QString title) = 0;
    virtual QCoro::Task<Result<std::monostate>> renamePlaylist(QString playlistId, QString title) = 0;
    virtual QCoro::Task<Result<std::monostate>> deletePlaylist(QString playlistId) = 0;
    virtual QCoro::Task<Result<std::monostate>> removeMember(QString mediaItemId, QString playlistId) = 0;
    virtual QCoro::Task<Result<DownloadEntity>> downloadById(qint64 downloadId) = 0;
};

} // namespace korvel
