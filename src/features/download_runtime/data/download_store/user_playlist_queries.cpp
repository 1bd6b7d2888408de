/*
 * Keeps the user's playlists and their ordered members in two tables and reads them back as
 * summaries, pages and memberships. Adding, removing and reordering members run in a transaction
 * that also advances the playlist's revision, which lets a reorder detect that the list changed
 * since the caller read it. Appending continues after the highest position, while removing and
 * reordering rewrite positions from 0. Members are identified by media item, and the download id
 * beside it may be null. The paged reads use the last row's sort keys as a cursor rather than an
 * offset.
 */
#include "features/download_runtime/data/download_store/user_playlist_queries.h"

#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/database/sql_lists.h"
#include "features/download_runtime/data/download_store/download_queries.h"

namespace korvel::UserPlaylistSql {

namespace {
const QString kPlaylists = QStringLiteral("user_playlists");
const QString kPlaylistItems = QStringLiteral("user_playlist_items");

// Marks a change of membership. Raising the revision is what makes a reorder prepared against the
// earlier list fail, and the new updated_at moves the playlist forward in the summaries.
void touch(DatabaseSession& s, const QString& playlistId)
{
    s.connection().write(TableChange::update, kPlaylists, QStringLiteral("UPDATE user_playlists SET revision = revision + 1, updated_at = ?1 WHERE id = ?2"),
                         {s.now(), playlistId});
}

// An empty playlist has no maximum, so COALESCE supplies -1 and the first member gets position 0.
// With a highest position of 4 the answer is 5, even if there are gaps below it.
qint64 nextPosition(DatabaseSession& s, const QString& playlistId)
{
    return s.connection().scalar(QStringLiteral("SELECT COALESCE(MAX(position), -1) AS max_pos FROM user_playlist_items WHERE playlist_id = ?1"), {playlistId}).toInt() + 1;
}

// Members that share a position are ordered by when they were added, so renumbering settles such
// ties in favour of the older one.
QStringList memberOrder(DatabaseSession& s, const QString& playlistId)
{
    QStringList ids;
    for (const auto& row : s.connection().select(QStringLiteral("SELECT media_item_id AS mid FROM user_playlist_items WHERE playlist_id = ?1 ORDER BY position ASC, added_at ASC"), {playlistId}))
        ids << row.at(0).toText();
    return ids;
}

// Gives each listed member its index as position. Members left out of the list keep their old
// position, so callers pass the complete order.
void writePositions(DatabaseSession& s, const QString& playlistId, const QStringList& mediaItemIds)
{
    for (int i = 0; i < mediaItemIds.size(); ++i) {
        Companion member(AppSchema::table(kPlaylistItems));
        member.set(QStringLiteral("position"), i);
        s.update(member, QStringLiteral("playlist_id = ?1 AND media_item_id = ?2"), {playlistId, mediaItemIds[i]});
    }
}

// The download id is an SqlValue rather than a number because a member may have no download and is
// then stored with null.
void insertMember(DatabaseSession& s, const QString& playlistId, const QString& mediaItemId, const SqlValue& downloadId, qint64 position)
{
    Companion member(AppSchema::table(kPlaylistItems));
    member.set(QStringLiteral("playlist_id"), playlistId)
        .set(QStringLiteral("media_item_id"), mediaItemId)
        .set(QStringLiteral("download_id"), downloadId)
        .set(QStringLiteral("position"), position);
    s.insert(member);
}

// Appends the downloads not yet in the playlist, in the order given, and returns how many were
// added. With ids 7, 3, 7, 9, download 3 already a member and a highest position of 4, it inserts
// 7 at position 5 and 9 at position 6 and returns 2. Callers wrap it in a transaction, since the
// lookup, the inserts and the revision must belong together.
qint64 appendDownloads(DatabaseSession& s, const QList<qint64>& downloadIds, const QString& playlistId)
{
    QSet<qint64> present;
    // The lookup is split so that one statement binds at most a chunk of ids. The playlist id
    // takes ?1, which is why the id placeholders start at 2.
    forChunks(distinct(downloadIds), DatabaseSession::kIdChunk, [&](const QList<qint64>& chunk) {
        SqlArgs args{playlistId};
        const SqlArgs ids = toArgs(chunk);
        args.insert(args.end(), ids.begin(), ids.end());
        for (const auto& row : s.connection().select(QStringLiteral("SELECT download_id FROM user_playlist_items WHERE playlist_id = ?1 AND download_id IN (%1)")
                                                         .arg(placeholders(2, int(chunk.size()))),
                                                     args))
            present.insert(row.at(0).toInt());
    });
    QList<qint64> kept;
    // The set holds existing members and also the ids accepted so far, so a repeated id in the
    // input is kept only at its first place.
    for (const qint64 id : downloadIds)
        if (!present.contains(id)) {
            present.insert(id);
            kept << id;
        }
    // Nothing to add leaves the revision and updated_at alone, so open reorders stay valid.
    if (kept.isEmpty())
        return 0;
    qint64 position = nextPosition(s, playlistId);
    for (const qint64 id : kept)
        insertMember(s, playlistId, DownloadSql::mediaItemIdForDownload(s, id), id, position++);
    touch(s, playlistId);
    return kept.size();
}

// Reorders under optimistic locking and returns the new revision. Requested ids that are unknown
// or repeated are dropped, and members the request leaves out follow at the end in their present
// order. With members A, B, C, D and a request of C, X, A, C, the result is C, A, B, D. An empty
// playlist still has its revision advanced.
qint64 reorderMembers(DatabaseSession& s, qint64 expectedRevision, const QStringList& requested, const QString& playlistId)
{
    Companion playlist(AppSchema::table(kPlaylists));
    playlist.set(QStringLiteral("revision"), expectedRevision + 1).set(QStringLiteral("updated_at"), s.now());
    // The revision is tested and raised in one UPDATE, so of two reorders that start from the same
    // revision only one matches. A playlist that does not exist also matches no row and ends in
    // the same exception. This comes before any position is written.
    if (s.update(playlist, QStringLiteral("id = ?1 AND revision = ?2"), {playlistId, expectedRevision}) != 1)
        throw PlaylistRevisionConflict();
    const QStringList current = memberOrder(s, playlistId);
    if (!current.isEmpty()) {
        QStringList order;
        for (const auto& id : requested)
            if (current.contains(id) && !order.contains(id))
                order << id;
        // Keeping the members the caller did not name means that a partial order, such as one made
        // from a filtered list, loses nobody.
        for (const auto& id : current)
            if (!order.contains(id))
                order << id;
        writePositions(s, playlistId, order);
    }
    return expectedRevision + 1;
}

// Removes the members whose column equals the key, then closes the gaps: positions 0, 1, 3 become
// 0, 1, 2. The column name is spliced into the SQL text, so it must be one of this file's fixed
// names, whereas the key is bound as a value.
qint64 removeMembers(DatabaseSession& s, const QString& playlistId, const QString& column, const SqlValue& key)
{
    return s.transaction([&] {
        const qint64 removed = s.remove(kPlaylistItems, QStringLiteral("playlist_id = ?1 AND %1 = ?2").arg(column), {playlistId, key});
        // When no member matched, neither the positions nor the revision is written.
        if (removed > 0) {
            writePositions(s, playlistId, memberOrder(s, playlistId));
            touch(s, playlistId);
        }
        return removed;
    });
}

// Builds a contains-pattern in lower case, to be compared with LOWER() of the column.
QString likePattern(const QString& search) { return QLatin1Char('%') + search.trimmed().toLower() + QLatin1Char('%'); }
} // namespace

// Creates the playlist, or gives an existing one the new title. The conflict clause updates the
// row in place and names only title and updated_at, so the revision of an existing playlist is
// kept.
void upsertUserPlaylist(DatabaseSession& session, const QString& playlistId, const QString& title)
{
    Companion playlist(AppSchema::table(kPlaylists));
    playlist.set(QStringLiteral("id"), playlistId).set(QStringLiteral("title"), title).set(QStringLiteral("updated_at"), session.now());
    session.insert(playlist, QStringLiteral("ON CONFLICT (\"id\") DO UPDATE SET \"title\" = excluded.\"title\", \"updated_at\" = excluded.\"updated_at\""));
}

// Returns the number of members added, which can be 0 when the playlist already existed and held
// them all. An empty list is refused before anything is written, unlike
// addDownloadsToUserPlaylist, which answers 0.
qint64 createUserPlaylistWithDownloads(DatabaseSession& session, const QList<qint64>& downloadIds, const QString& playlistId, const QString& title)
{
    if (downloadIds.isEmpty())
        throw DatabaseArgumentError(QStringLiteral("downloadIds"), QStringLiteral("must not be empty"));
    return session.transaction([&] {
        upsertUserPlaylist(session, playlistId, title);
        return appendDownloads(session, downloadIds, playlistId);
    });
}

qint64 addDownloadsToUserPlaylist(DatabaseSession& session, const QList<qint64>& downloadIds, const QString& playlistId)
{
    if (downloadIds.isEmpty())
        return 0;
    return session.transaction([&] { return appendDownloads(session, downloadIds, playlistId); });
}

// Works as appendDownloads does but is keyed by media item, so it can also add items that have no
// download.
qint64 addMediaItemsToUserPlaylist(DatabaseSession& session, const QStringList& mediaItemIds, const QString& playlistId)
{
    if (mediaItemIds.isEmpty())
        return 0;
    return session.transaction([&]() -> qint64 {
        QSet<QString> present;
        forChunks(distinct(mediaItemIds), DatabaseSession::kIdChunk, [&](const QStringList& chunk) {
            SqlArgs args{playlistId};
            const SqlArgs ids = toArgs(chunk);
            args.insert(args.end(), ids.begin(), ids.end());
            for (const auto& row : session.connection().select(QStringLiteral("SELECT media_item_id FROM user_playlist_items WHERE playlist_id = ?1 AND media_item_id IN (%1)")
                                                   .arg(placeholders(2, int(chunk.size()))),
                                               args))
                present.insert(row.at(0).toText());
        });
        QStringList kept;
        // As with downloads, accepted ids join the set at once, so duplicates in the input are
        // inserted once and the first occurrence decides the order.
        for (const auto& id : mediaItemIds)
            if (!present.contains(id)) {
                present.insert(id);
                kept << id;
            }
        if (kept.isEmpty())
            return 0;
        qint64 position = nextPosition(session, playlistId);
        for (const auto& id : kept) {
            // Links the member to a download of the same media item where there is one; otherwise
            // the value is null and the member stands on its own.
            const SqlValue downloadId = session.connection().scalar(QStringLiteral("SELECT id FROM downloads WHERE media_item_id = ?1"), {id});
            insertMember(session, playlistId, id, downloadId, position++);
        }
        touch(session, playlistId);
        return kept.size();
    });
}

// Leaves the revision alone, because a title does not affect member order and a pending reorder
// need not fail over it. Returns 0 when the id is unknown.
qint64 renameUserPlaylist(DatabaseSession& session, const QString& playlistId, const QString& title)
{
    Companion playlist(AppSchema::table(kPlaylists));
    playlist.set(QStringLiteral("title"), title).set(QStringLiteral("updated_at"), session.now());
    return session.update(playlist, QStringLiteral("id = ?1"), {playlistId});
}

qint64 deleteUserPlaylist(DatabaseSession& session, const QString& playlistId)
{
    return session.remove(kPlaylists, QStringLiteral("id = ?1"), {playlistId});
}

// The emptiness check and the delete share a transaction, so no member can slip in between them. A
// playlist that does not exist gives false, just as one with members does.
bool deleteUserPlaylistIfEmpty(DatabaseSession& session, const QString& playlistId)
{
    return session.transaction([&] {
        if (!session.connection().select(QStringLiteral("SELECT 1 FROM user_playlist_items WHERE playlist_id = ?1 LIMIT 1"), {playlistId}).empty())
            return false;
        return session.remove(kPlaylists, QStringLiteral("id = ?1"), {playlistId}) == 1;
    });
}

qint64 removeDownloadFromUserPlaylist(DatabaseSession& session, qint64 downloadId, const QString& playlistId)
{
    return removeMembers(session, playlistId, QStringLiteral("download_id"), downloadId);
}

qint64 removeMediaItemFromUserPlaylist(DatabaseSession& session, const QString& mediaItemId, const QString& playlistId)
{
    return removeMembers(session, playlistId, QStringLiteral("media_item_id"), mediaItemId);
}

// For callers that hold no revision: it takes the current one and goes through the checked path. A
// change landing between this read and the update is still refused as a revision conflict.
void reorderUserPlaylist(DatabaseSession& session, const QList<qint64>& orderedDownloadIds, const QString& playlistId)
{
    const SqlValue revision = session.connection().scalar(QStringLiteral("SELECT revision FROM user_playlists WHERE id = ?1"), {playlistId});
    if (revision.isNull())
        throw DatabaseStateError(QStringLiteral("user_playlist_not_found"));
    reorderUserPlaylistAtRevision(session, revision.toInt(), orderedDownloadIds, playlistId);
}

// Translates download ids into media items and lets reorderMembers do the rest. Members without a
// download cannot be named here, so they end up behind the requested ones.
qint64 reorderUserPlaylistAtRevision(DatabaseSession& session, qint64 expectedRevision, const QList<qint64>& orderedDownloadIds, const QString& playlistId)
{
    return session.transaction([&] {
        QHash<qint64, QString> byDownload;
        for (const auto& row : session.connection().select(QStringLiteral("SELECT download_id, media_item_id FROM user_playlist_items WHERE playlist_id = ?1 AND download_id IS NOT NULL"), {playlistId}))
            byDownload.insert(row.at(0).toInt(), row.at(1).toText());
        QStringList requested;
        // An id that is not in the playlist has no entry in the map and is skipped instead of
        // failing the whole reorder.
        for (const qint64 id : orderedDownloadIds)
            if (byDownload.contains(id))
                requested << byDownload.value(id);
        return reorderMembers(session, expectedRevision, requested, playlistId);
    });
}

// Takes media items directly, so it can also place members that have no download.
qint64 reorderUserPlaylistByMediaAtRevision(DatabaseSession& session, qint64 expectedRevision, const QStringList& orderedMediaItemIds, const QString& playlistId)
{
    return session.transaction([&] { return reorderMembers(session, expectedRevision, orderedMediaItemIds, playlistId); });
}

bool userPlaylistExists(DatabaseSession& session, const QString& playlistId)
{
    return !session.connection().select(QStringLiteral("SELECT 1 FROM user_playlists WHERE id = ?1"), {playlistId}).empty();
}

// The count is a subquery per playlist, so a playlist without members is still listed, with 0.
std::vector<UserPlaylistSummary> getUserPlaylistSummaries(DatabaseSession& session)
{
    std::vector<UserPlaylistSummary> out;
    for (const auto& row : session.connection().select(QStringLiteral("SELECT p.id AS pid, p.title AS ptitle, (SELECT COUNT(*) FROM user_playlist_items i  WHERE i.playlist_id = p.id) AS cnt FROM user_playlists p ORDER BY p.updated_at DESC")))
        out.push_back({row[QStringLiteral("pid")].toText(), row[QStringLiteral("ptitle")].toText(), row[QStringLiteral("cnt")].toInt()});
    return out;
}

// Returns one page of playlists, newest change first and ties by ascending id, with totals and up
// to two thumbnails. To continue, the caller passes updated_at and id of the last row it received.
// After a cursor of time T and id b, a playlist with time T and id c follows, while one with time
// T and id a counts as already seen.
std::vector<UserPlaylistSummaryPageEntry> getUserPlaylistSummaryPage(DatabaseSession& session, int limit, const std::optional<QString>& playlistId,
                                                                                     const std::optional<QString>& search,
                                                                                     const std::optional<QDateTime>& afterUpdatedAt,
                                                                                     const std::optional<QString>& afterPlaylistId)
{
    if (limit < 1 || limit > 200)
        throw DatabaseArgumentError(QStringLiteral("limit"), QStringLiteral("must be between 1 and 200"));
    // Half a cursor could not say where to resume among playlists with equal times, so both parts
    // are needed or neither.
    if (afterUpdatedAt.has_value() != afterPlaylistId.has_value())
        throw DatabaseArgumentError({}, QStringLiteral("afterUpdatedAt and afterPlaylistId must be supplied together"));
    // The placeholders carry no numbers, so values are bound purely by order: each condition must
    // push its arguments at the moment it is added.
    QStringList conditions;
    SqlArgs args;
    if (playlistId) {
        conditions << QStringLiteral("p.id = ?");
        args.push_back(*playlistId);
    }
    // A search of blanks only counts as no search.
    if (search && !search->trimmed().isEmpty()) {
        conditions << QStringLiteral("LOWER(p.title) LIKE ?");
        args.push_back(likePattern(*search));
    }
    if (afterUpdatedAt) {
        // The comparisons point in opposite directions because the sort does: time descends while
        // id ascends.
        conditions << QStringLiteral("(p.updated_at < ? OR (p.updated_at = ? AND p.id > ?))");
        args.insert(args.end(), {*afterUpdatedAt, *afterUpdatedAt, *afterPlaylistId});
    }
    // The limit is pushed last because its placeholder follows all the conditions.
    args.push_back(limit);
    // An empty playlist comes out of the left joins as one row with null member columns. COUNT
    // skips that null, the outer COALESCE turns an empty sum into 0, and the CASE tests for a null
    // media item so that this row is not counted as unavailable. A member is unavailable when none
    // of its physical assets is marked available. The two thumbnails are the first and second
    // non-null ones in member order.
    QString sql = QStringLiteral(
        "SELECT p.id AS pid, p.title AS ptitle, p.revision AS prev, p.updated_at AS pupdated, COUNT(i.media_item_id) AS item_count, "
        "COALESCE(SUM(COALESCE(d.duration, 0)), 0) AS total_duration, (SELECT d1.thumbnail FROM user_playlist_items i1 JOIN downloads d1 ON "
        "d1.media_item_id = i1.media_item_id WHERE i1.playlist_id = p.id AND d1.thumbnail IS NOT NULL ORDER BY i1.position, i1.media_item_id LIMIT 1) "
        "AS thumb_primary, (SELECT d2.thumbnail FROM user_playlist_items i2 JOIN downloads d2 ON d2.media_item_id = i2.media_item_id WHERE "
        "i2.playlist_id = p.id AND d2.thumbnail IS NOT NULL ORDER BY i2.position, i2.media_item_id LIMIT 1 OFFSET 1) AS thumb_secondary, "
        "COALESCE(SUM(CASE WHEN i.media_item_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM physical_assets a WHERE a.media_item_id = "
        "i.media_item_id AND a.availability = 'available') THEN 1 ELSE 0 END), 0) AS unavailable_count FROM (SELECT p.id, p.title, "
        "p.revision, p.updated_at FROM user_playlists p ");
    // The page is chosen before its members are joined and summed, so only
    // the page's playlists are counted, not every playlist's members.
    if (!conditions.isEmpty())
        sql += QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    // The inner ORDER BY with LIMIT decides which playlists make the page. It is repeated outside
    // because joining and grouping do not promise to keep that order.
    sql += QStringLiteral("ORDER BY p.updated_at DESC, p.id ASC LIMIT ?) p LEFT JOIN user_playlist_items i ON i.playlist_id = p.id "
                          "LEFT JOIN downloads d ON d.media_item_id = i.media_item_id "
                          "GROUP BY p.id, p.title, p.revision, p.updated_at ORDER BY p.updated_at DESC, p.id ASC");
    std::vector<UserPlaylistSummaryPageEntry> out;
    for (const auto& row : session.connection().select(sql, args))
        out.push_back({row[QStringLiteral("pid")].toText(), row[QStringLiteral("ptitle")].toText(), row[QStringLiteral("prev")].toInt(),
                       row[QStringLiteral("pupdated")].toDateTime(), row[QStringLiteral("item_count")].toInt(),
                       row[QStringLiteral("total_duration")].toInt(), row[QStringLiteral("unavailable_count")].toInt(),
                       row[QStringLiteral("thumb_primary")].optText(), row[QStringLiteral("thumb_secondary")].optText()});
    return out;
}

// Returns one page of a playlist's members by position, with ties by media item id. The cursor is
// the position and media item of the last row received. Left joins keep members that have no
// download or no asset.
std::vector<UserPlaylistDetailPageEntry> getUserPlaylistDetailPage(DatabaseSession& session, const QString& playlistId, int limit,
                                                                                   const std::optional<qint64>& afterPosition,
                                                                                   const std::optional<QString>& afterMediaItemId,
                                                                                   const std::optional<QString>& search)
{
    if (limit < 1 || limit > 500)
        throw DatabaseArgumentError(QStringLiteral("limit"), QStringLiteral("must be between 1 and 500"));
    // Positions can tie, so a position alone would not be an exact place to resume from.
    if (afterPosition.has_value() != afterMediaItemId.has_value())
        throw DatabaseArgumentError({}, QStringLiteral("afterPosition and afterMediaItemId must be supplied together"));
    QStringList conditions{QStringLiteral("i.playlist_id = ?")};
    SqlArgs args{playlistId};
    if (search && !search->trimmed().isEmpty()) {
        // Matches the title or the filename, taking the asset's filename where the download has
        // none. The pattern is bound twice, once for each placeholder.
        conditions << QStringLiteral("(LOWER(COALESCE(d.title, '')) LIKE ? OR LOWER(COALESCE(d.filename, a.filename, '')) LIKE ?)");
        args.insert(args.end(), {likePattern(*search), likePattern(*search)});
    }
    if (afterPosition) {
        // After position 4 and item m2, the page goes on with m3 at position 4, if there is one,
        // and then with position 5.
        conditions << QStringLiteral("(i.position > ? OR (i.position = ? AND i.media_item_id > ?))");
        args.insert(args.end(), {*afterPosition, *afterPosition, *afterMediaItemId});
    }
    args.push_back(limit);
    // The subquery picks a single asset per media item, an available one first and then the lowest
    // id, so several assets do not repeat a member. With no asset at all the availability reads
    // 'missing'.
    const QString sql = QStringLiteral(
        "SELECT i.media_item_id AS mid, i.download_id AS did, i.position AS pos, COALESCE(d.filename, a.filename, '') AS fname, d.title AS dtitle, "
        "d.thumbnail AS thumb, d.platform AS platform, d.duration AS duration, COALESCE(a.availability, 'missing') AS availability FROM "
        "user_playlist_items i LEFT JOIN downloads d ON d.media_item_id = i.media_item_id LEFT JOIN physical_assets a ON a.id = (SELECT pa.id FROM "
        "physical_assets pa WHERE pa.media_item_id = i.media_item_id ORDER BY CASE WHEN pa.availability = 'available' THEN 0 ELSE 1 END, pa.id LIMIT 1) "
        "WHERE ") + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY i.position ASC, i.media_item_id ASC LIMIT ?");
    std::vector<UserPlaylistDetailPageEntry> out;
    for (const auto& row : session.connection().select(sql, args))
        out.push_back({row[QStringLiteral("mid")].toText(), row[QStringLiteral("did")].optInt(), row[QStringLiteral("pos")].toInt(),
                       row[QStringLiteral("fname")].toText(), row[QStringLiteral("dtitle")].optText(), row[QStringLiteral("thumb")].optText(),
                       row[QStringLiteral("platform")].optText(), row[QStringLiteral("duration")].optInt(),
                       row[QStringLiteral("availability")].toText()});
    return out;
}

// Lists which playlists hold which downloads. Members without a download are filtered out, as the
// result is keyed by download id.
std::vector<UserPlaylistMembership> getUserPlaylistMemberships(DatabaseSession& session)
{
    std::vector<UserPlaylistMembership> out;
    for (const auto& row : session.connection().select(QStringLiteral("SELECT i.download_id AS m_did, i.playlist_id AS m_pid, i.position AS m_pos, p.title AS m_ptitle FROM user_playlist_items i INNER JOIN user_playlists p ON p.id = i.playlist_id WHERE i.download_id IS NOT NULL ORDER BY p.updated_at DESC, i.position ASC")))
        out.push_back({row[QStringLiteral("m_did")].toInt(), row[QStringLiteral("m_pid")].toText(), row[QStringLiteral("m_ptitle")].toText(),
                       row[QStringLiteral("m_pos")].toInt()});
    return out;
}

// The watched query returns a constant, so an event says only that something changed; the listener
// reads whatever it needs itself.
AppDatabase::WatchHandle watchUserPlaylistChanges(AppDatabase& db, std::function<void()> onChange)
{
    return db.watch<bool>({QStringLiteral("user_playlists"), QStringLiteral("user_playlist_items")},
                       [](DatabaseSession& s) {
                           s.connection().select(QStringLiteral("SELECT 1 FROM user_playlist_items LIMIT 1"));
                           return true;
                       },
                       [onChange = std::move(onChange)](const bool&) { onChange(); });
}

} // namespace korvel::UserPlaylistSql
