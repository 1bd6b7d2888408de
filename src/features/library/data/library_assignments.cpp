/*
 * Writes the rows that say which collection a media item is filed in. The inserts share one
 * conflict clause on media_item_id, so filing an item again changes its row instead of adding a
 * second. Single items go through fileInto(), while the list versions pass all their values as one
 * JSON parameter. Rows are removed by download id, except in setForMedia(), which knows just the
 * media item.
 */
#include "features/library/data/library_assignments.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "features/download_runtime/data/download_store/download_queries.h"

namespace korvel {

namespace {

// A conflict overwrites assigned_at as well, so it holds the time of the latest filing, not the
// first. download_id is replaced too, and becomes null when the filing comes from setForMedia().
const QString kUpsertTail = QStringLiteral("ON CONFLICT(media_item_id) DO UPDATE SET download_id = excluded.download_id, "
                                           "collection_id = excluded.collection_id, assigned_at = excluded.assigned_at, "
                                           "updated_at = excluded.updated_at");

void fileInto(DatabaseSession& s, const QString& collectionId, const QString& mediaItemId,
              std::optional<qint64> downloadId)
{
    const QDateTime now = s.now();
    Companion row(AppSchema::table(QStringLiteral("library_collection_assignments")));
    row.set(QStringLiteral("media_item_id"), mediaItemId)
        .set(QStringLiteral("download_id"), downloadId)
        .set(QStringLiteral("collection_id"), collectionId)
        .set(QStringLiteral("assigned_at"), now)
        .set(QStringLiteral("updated_at"), now);
    s.insert(row, kUpsertTail);
}
} // namespace

void LibraryAssignments::upsert(DatabaseSession& s, const QString& collectionId, qint64 downloadId)
{
    fileInto(s, collectionId, DownloadSql::mediaItemIdForDownload(s, downloadId), downloadId);
}

void LibraryAssignments::upsert(DatabaseSession& s, const QString& collectionId, qint64 downloadId,
                                const QString& mediaItemId)
{
    fileInto(s, collectionId, mediaItemId, downloadId);
}

void LibraryAssignments::upsertAll(DatabaseSession& s, const QString& collectionId,
                                   const QList<std::pair<qint64, QString>>& downloadItems)
{
    // Each element is [download, item], so ->>0 is the download and ->>1 the media item: the pair
    // (7, "a") is stored as download_id 7, media_item_id "a". If an item comes twice, the second
    // pair updates the row the first one made.
    QJsonArray rows;
    for (const auto& [download, item] : downloadItems)
        rows.append(QJsonArray{download, item});
    // "WHERE true" tells the parser the ON CONFLICT belongs to the insert, not to a join.
    s.connection().write(TableChange::insert, QStringLiteral("library_collection_assignments"),
                         QStringLiteral("INSERT INTO library_collection_assignments "
                                        "(media_item_id, download_id, collection_id, assigned_at, updated_at) "
                                        "SELECT r.value->>1, r.value->>0, ?2, ?3, ?3 FROM json_each(?1) r WHERE true ") +
                             kUpsertTail,
                         {jsonEachText(rows), collectionId, s.now()});
}

void LibraryAssignments::removeAll(DatabaseSession& s, const QList<qint64>& downloadIds)
{
    // The list travels as one parameter whatever its length, so it cannot exceed SQLite's limit on
    // bound variables. An empty list becomes an empty array and matches no row.
    QJsonArray ids;
    for (const qint64 id : downloadIds)
        ids.append(id);
    s.connection().write(TableChange::remove, QStringLiteral("library_collection_assignments"),
                         QStringLiteral("DELETE FROM library_collection_assignments "
                                        "WHERE download_id IN (SELECT value FROM json_each(?1))"),
                         {jsonEachText(ids)});
}

void LibraryAssignments::remove(DatabaseSession& s, qint64 downloadId)
{
    s.remove(QStringLiteral("library_collection_assignments"), QStringLiteral("download_id = ?1"), {downloadId});
}

void LibraryAssignments::setForMedia(DatabaseSession& s, const std::optional<QString>& collectionId,
                                     const QString& mediaItemId)
{
    if (collectionId)
        fileInto(s, *collectionId, mediaItemId, std::nullopt);
    else
        s.remove(QStringLiteral("library_collection_assignments"), QStringLiteral("media_item_id = ?1"), {mediaItemId});
}

} // namespace korvel
