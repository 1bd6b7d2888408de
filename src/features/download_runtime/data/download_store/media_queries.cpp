/*
 * Keeps the notes, tags and file location of a media item in step with the downloads that share
 * it. These are stored twice, for the item and on its downloads, so the writers change both sides
 * in one transaction. updateDownloadAndMediaAssetLocations opens none and relies on the one begun
 * by its caller. Location changes throw a DatabaseStateError when the number of rows written is
 * not the expected one, which leaves the transaction to be rolled back.
 */
#include "features/download_runtime/data/download_store/media_queries.h"

#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/database/sql_lists.h"
#include "core/database/sqlite_connection.h"
#include "features/download_runtime/data/download_store/download_queries.h"

#include <QJsonObject>
#include <QSet>

namespace korvel::MediaSql {

namespace {
// Trimmed of Unicode white space, then lower-cased without regard to locale.
QString normalizeTag(const QString& tag) { return tag.trimmed().toLower(); }

Companion values(const char* table) { return Companion(AppSchema::table(QLatin1String(table))); }

QList<qint64> downloadsOfMediaItem(SqliteConnection& db, const QString& mediaItemId)
{
    QList<qint64> ids;
    for (const auto& row : db.select(QStringLiteral("SELECT id FROM downloads WHERE media_item_id = ?1"), {mediaItemId}))
        ids << row.at(0).toInt();
    return ids;
}

void upsertNote(DatabaseSession& session, const QString& mediaItemId, const QString& note, const QDateTime& at)
{
    Companion annotation = values("media_annotations");
    annotation.set(QStringLiteral("media_item_id"), mediaItemId).set(QStringLiteral("note"), note).set(QStringLiteral("updated_at"), at);
    // One note is kept per item: a second save replaces the text and the time.
    session.insert(annotation, QStringLiteral("ON CONFLICT (\"media_item_id\") DO UPDATE SET \"note\" = excluded.\"note\", \"updated_at\" = excluded.\"updated_at\""));
}
} // namespace

void deleteDurableMediaAndDownload(DatabaseSession& session, qint64 downloadId, bool removeHistoryProjection)
{
    session.transaction([&] {
        if (removeHistoryProjection)
            DownloadSql::deleteItemProjectedExecutionsForDownloadIds(session, {downloadId});
        // Read before the removal below, since the row is what tells which media item belongs to
        // the download. If the download is already gone, no media item is removed and the last
        // statement matches nothing.
        const auto row = DownloadSql::getDownloadById(session, downloadId);
        if (row)
            if (const auto mediaItemId = row->optText(QStringLiteral("media_item_id")))
                session.remove(QStringLiteral("media_items"), QStringLiteral("id = ?1"), {*mediaItemId});
        session.remove(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {downloadId});
    });
}

void updateDownloadAndMediaAssetLocation(DatabaseSession& session, qint64 downloadId, const QString& filename, const QString& savePath)
{
    session.transaction([&] {
        const auto row = DownloadSql::getDownloadById(session, downloadId);
        if (!row)
            throw DatabaseStateError(QStringLiteral("download_not_found"));
        // The transaction opened here is the one the batch function needs. The media item id is
        // read inside it, so it is current when the asset is moved.
        updateDownloadAndMediaAssetLocations(session, {{downloadId, row->optText(QStringLiteral("media_item_id")), filename}}, savePath);
    });
}

void updateDownloadAndMediaAssetLocations(DatabaseSession& session, const QList<LocationChange>& changes, const QString& savePath)
{
    // The whole batch travels as one JSON array in ?1, which json_each turns back into rows to
    // join with. Downloads without a media item get no 'media' key; `->>` gives NULL for them, so
    // they match no asset.
    QJsonArray rows;
    QSet<QString> items;
    for (const LocationChange& change : changes) {
        QJsonObject row{{QStringLiteral("download"), change.downloadId}, {QStringLiteral("filename"), change.filename}};
        if (change.mediaItemId) {
            row.insert(QStringLiteral("media"), *change.mediaItemId);
            items.insert(*change.mediaItemId);
        }
        rows.append(row);
    }
    const SqlArgs args{jsonEachText(rows), savePath, session.now()};
    SqliteConnection& db = session.connection();
    // Rows that keep their name are written without it: the history indexes
    // work their keys out of a download's name, and a folded name is folded
    // again, at every write of the name, even of the same one.
    const auto moveRows = [&](const QString& table, const QString& setFolder, const QString& matching) {
        // %4 is empty or ' NOT', which separates rows that keep their name from rows that change
        // it. IS treats NULL as a value, so a row with no name stored falls into the second group
        // instead of neither. A row already called 'a.mp4' and listed as 'a.mp4' gets the folder
        // and the time, but its name is not written.
        const QString update = QStringLiteral("UPDATE %1 SET %2, updated_at = ?3 FROM json_each(?1) c WHERE %3 AND %1.filename IS%4 c.value->>'filename'");
        return db.write(TableChange::update, table, update.arg(table, setFolder, matching, QString()), args) +
               db.write(TableChange::update, table,
                        update.arg(table, setFolder + QStringLiteral(", filename = c.value->>'filename'"), matching, QStringLiteral(" NOT")),
                        args);
    };
    // Every listed download must be found: with three changes and one row deleted meanwhile, two
    // are written, 2 is not 3, and the call throws. An empty list passes, as 0 equals 0.
    if (moveRows(QStringLiteral("downloads"), QStringLiteral("save_path = ?2"), QStringLiteral("downloads.id = c.value->>'download'")) != changes.size())
        throw DatabaseStateError(QStringLiteral("download_location_update_failed"));
    if (items.isEmpty())
        return;
    // Counted against distinct media items, not changes: two downloads of one item with the same
    // file name move one asset, and 1 equals 1. An item without an asset makes the count fall
    // short and throws.
    if (moveRows(QStringLiteral("physical_assets"), QStringLiteral("path = ?2"),
                 QStringLiteral("physical_assets.media_item_id = c.value->>'media'")) != items.size())
        throw DatabaseStateError(QStringLiteral("physical_asset_location_update_failed"));
}

void relinkMediaAsset(DatabaseSession& session, const QString& filename, const QString& mediaItemId, const QString& folderPath, qint64 sizeBytes)
{
    session.transaction([&] {
        const QDateTime at = session.now();
        Companion asset = values("physical_assets");
        asset.set(QStringLiteral("path"), folderPath)
            .set(QStringLiteral("filename"), filename)
            .set(QStringLiteral("size_bytes"), sizeBytes)
            .set(QStringLiteral("availability"), QStringLiteral("available"))
            .set(QStringLiteral("updated_at"), at);
        // The item must have exactly one asset row. This is checked first, so an unknown item ends
        // in the error before its downloads are touched.
        if (session.update(asset, QStringLiteral("media_item_id = ?1"), {mediaItemId}) != 1)
            throw DatabaseStateError(QStringLiteral("library_media_asset_not_found"));
        Companion download = values("downloads");
        download.set(QStringLiteral("filename"), filename).set(QStringLiteral("save_path"), folderPath).set(QStringLiteral("updated_at"), at);
        session.update(download, QStringLiteral("media_item_id = ?1"), {mediaItemId});
        Companion item = values("media_items");
        item.set(QStringLiteral("updated_at"), at);
        session.update(item, QStringLiteral("id = ?1"), {mediaItemId});
        // This metadata was stored before the relink and may not describe the file now linked, so
        // it is dropped.
        session.remove(QStringLiteral("library_media_metadata"), QStringLiteral("media_item_id = ?1"), {mediaItemId});
    });
}

void saveMediaNote(DatabaseSession& session, const QString& mediaItemId, const QString& note)
{
    session.transaction([&] {
        const QDateTime at = session.now();
        upsertNote(session, mediaItemId, note, at);
        Companion download = values("downloads");
        download.set(QStringLiteral("user_note"), note).set(QStringLiteral("updated_at"), at);
        // Spreads the note to all downloads of the item, where saveUserNote writes it to one
        // download and the item: if downloads 4 and 9 share an item, a note saved through
        // saveUserNote for 4 leaves the user_note of 9 as it was.
        session.update(download, QStringLiteral("media_item_id = ?1"), {mediaItemId});
    });
}

void saveUserNote(DatabaseSession& session, qint64 downloadId, const QString& note)
{
    session.transaction([&] {
        const QDateTime at = session.now();
        Companion download = values("downloads");
        download.set(QStringLiteral("user_note"), note).set(QStringLiteral("updated_at"), at);
        session.update(download, QStringLiteral("id = ?1"), {downloadId});
        // Looks the id up without creating one: a download without a media item keeps its note on
        // its own row alone.
        if (const auto mediaItemId = DownloadSql::existingMediaItemIdForDownload(session, downloadId))
            upsertNote(session, *mediaItemId, note, at);
    });
}

void insertMediaTag(DatabaseSession& session, const QString& mediaItemId, const QString& tag)
{
    // '  Jazz ' and 'jazz' become the same tag, so they are stored once. A tag of white space
    // alone becomes empty and is ignored.
    const QString normalized = normalizeTag(tag);
    if (normalized.isEmpty())
        return;
    session.transaction([&] {
        Companion mediaTag = values("media_tags");
        mediaTag.set(QStringLiteral("media_item_id"), mediaItemId).set(QStringLiteral("tag"), normalized);
        session.insert(mediaTag, QStringLiteral("OR IGNORE"));
        for (const qint64 downloadId : downloadsOfMediaItem(session.connection(), mediaItemId)) {
            // The insert below has no conflict clause, so an existing tag is looked for first; the
            // tag may already be on some of the item's downloads and not on others.
            if (!session.connection().select(QStringLiteral("SELECT 1 FROM download_tags WHERE download_id = ?1 AND tag = ?2 LIMIT 1"), {downloadId, normalized}).empty())
                continue;
            Companion downloadTag = values("download_tags");
            downloadTag.set(QStringLiteral("download_id"), downloadId).set(QStringLiteral("tag"), normalized);
            session.insert(downloadTag);
        }
    });
}

void deleteMediaTag(DatabaseSession& session, const QString& mediaItemId, const QString& tag)
{
    // Normalized as on insert, so 'JAZZ ' removes the stored 'jazz'.
    const QString normalized = normalizeTag(tag);
    session.transaction([&] {
        session.remove(QStringLiteral("media_tags"), QStringLiteral("media_item_id = ?1 AND tag = ?2"), {mediaItemId, normalized});
        for (const qint64 downloadId : downloadsOfMediaItem(session.connection(), mediaItemId))
            session.remove(QStringLiteral("download_tags"), QStringLiteral("download_id = ?1 AND tag = ?2"), {downloadId, normalized});
    });
}

QString mediaNote(DatabaseSession& session, const QString& mediaItemId)
{
    return session.connection().scalar(QStringLiteral("SELECT note FROM media_annotations WHERE media_item_id = ?1"), {mediaItemId}).toText();
}

QStringList mediaTags(DatabaseSession& session, const QString& mediaItemId)
{
    QStringList tags;
    for (const auto& row : session.connection().select(QStringLiteral("SELECT tag FROM media_tags WHERE media_item_id = ?1 ORDER BY tag ASC"), {mediaItemId}))
        tags << row.at(0).toText();
    return tags;
}

std::map<qint64, QStringList> allTagsMap(DatabaseSession& session)
{
    std::map<qint64, QStringList> map;
    // A download without tags has no entry in the map. No order is asked for, so unlike in
    // getTagsForDownload the tags may come in any order.
    for (const auto& row : session.connection().select(QStringLiteral("SELECT download_id, tag FROM download_tags")))
        map[row.at(0).toInt()] << row.at(1).toText();
    return map;
}

QStringList getTagsForDownload(DatabaseSession& session, qint64 downloadId)
{
    QStringList tags;
    for (const auto& row : session.connection().select(QStringLiteral("SELECT tag FROM download_tags WHERE download_id = ?1 ORDER BY tag ASC"), {downloadId}))
        tags << row.at(0).toText();
    return tags;
}

} // namespace korvel::MediaSql
