/*
 * Keeps a media item and the downloads linked to it in step, across location, note and tags. The
 * link is downloads.media_item_id, and several downloads may point at one item. Location and note
 * changes that touch both sides run inside one transaction call and share a single timestamp. Tags
 * are stored on both sides as well: a tag write goes to media_tags and then to download_tags for
 * the linked downloads, while a read takes one side.
 */
#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/database/database_session.h"

namespace korvel {

namespace {
// Trimmed of Unicode white space, then lower-cased without regard to locale.
QString normalizeTag(const QString& tag) { return tag.trimmed().toLower(); }

Companion values(const char* table) { return Companion(AppSchema::table(QLatin1String(table))); }

// Reads the ids out to the end before the callers start writing to download_tags. An item without
// downloads gives an empty list, so the callers' loops do nothing.
QList<qint64> downloadsOfMediaItem(SqliteConnection& db, const QString& mediaItemId)
{
    QList<qint64> ids;
    for (const auto& row : db.select(QStringLiteral("SELECT id FROM downloads WHERE media_item_id = ?1"), {mediaItemId}))
        ids << row.at(0).toInt();
    return ids;
}
} // namespace

// The rows that refer to the media item go first and the media_items row last, so no step leaves
// them naming an item that is gone. It opens no transaction of its own; a caller that needs the
// four deletes to hold together has to supply one.
void DatabaseSession::deleteMediaIdentity(const QString& mediaItemId)
{
    for (const char* table : {"user_playlist_items", "library_collection_assignments", "physical_assets"})
        remove(QLatin1String(table), QStringLiteral("media_item_id = ?1"), {mediaItemId});
    remove(QStringLiteral("media_items"), QStringLiteral("id = ?1"), {mediaItemId});
}

void DatabaseSession::deleteDurableMediaAndDownload(qint64 downloadId, bool removeHistoryProjection)
{
    transaction([&] {
        if (removeHistoryProjection)
            deleteItemProjectedExecutionsForDownloadIds({downloadId});
        // The row has to be read before anything is deleted, because it is where the media item id
        // comes from. A download with no media item skips that delete and loses just its own row.
        const auto row = getDownloadById(downloadId);
        if (row)
            if (const auto mediaItemId = row->optText(QStringLiteral("media_item_id")))
                remove(QStringLiteral("media_items"), QStringLiteral("id = ?1"), {*mediaItemId});
        remove(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {downloadId});
    });
}

// Moves both records of a file's place, and treats any count other than one changed row as an
// error. A download without a media item has no asset to move, so the method ends after the
// downloads update.
void DatabaseSession::updateDownloadAndMediaAssetLocation(qint64 downloadId, const QString& filename, const QString& savePath)
{
    transaction([&] {
        const auto row = getDownloadById(downloadId);
        if (!row)
            throw DatabaseStateError(QStringLiteral("download_not_found"));
        const QDateTime at = now();
        Companion download = values("downloads");
        download.set(QStringLiteral("filename"), filename).set(QStringLiteral("save_path"), savePath).set(QStringLiteral("updated_at"), at);
        if (update(download, QStringLiteral("id = ?1"), {downloadId}) != 1)
            throw DatabaseStateError(QStringLiteral("download_location_update_failed"));
        if (const auto mediaItemId = row->optText(QStringLiteral("media_item_id"))) {
            Companion asset = values("physical_assets");
            asset.set(QStringLiteral("path"), savePath).set(QStringLiteral("filename"), filename).set(QStringLiteral("updated_at"), at);
            // Exactly one asset row is expected for a linked download. Zero rows means the link
            // has no asset, and two or more would give several assets the same path.
            if (update(asset, QStringLiteral("media_item_id = ?1"), {*mediaItemId}) != 1)
                throw DatabaseStateError(QStringLiteral("physical_asset_location_update_failed"));
        }
    });
}

// Points an existing asset at a file and marks it available again. It starts from the media item,
// not from a download, so the asset update is the one that must succeed.
void DatabaseSession::relinkMediaAsset(const QString& filename, const QString& mediaItemId, const QString& folderPath, qint64 sizeBytes)
{
    transaction([&] {
        const QDateTime at = now();
        Companion asset = values("physical_assets");
        asset.set(QStringLiteral("path"), folderPath)
            .set(QStringLiteral("filename"), filename)
            .set(QStringLiteral("size_bytes"), sizeBytes)
            .set(QStringLiteral("availability"), QStringLiteral("available"))
            .set(QStringLiteral("updated_at"), at);
        if (update(asset, QStringLiteral("media_item_id = ?1"), {mediaItemId}) != 1)
            throw DatabaseStateError(QStringLiteral("library_media_asset_not_found"));
        Companion download = values("downloads");
        download.set(QStringLiteral("filename"), filename).set(QStringLiteral("save_path"), folderPath).set(QStringLiteral("updated_at"), at);
        // The count is not checked here: a media item may have no download row, or several, and
        // all of them take the new place.
        update(download, QStringLiteral("media_item_id = ?1"), {mediaItemId});
        Companion item = values("media_items");
        item.set(QStringLiteral("updated_at"), at);
        update(item, QStringLiteral("id = ?1"), {mediaItemId});
        // Deletes the item's stored metadata, so values recorded before the relink do not stay
        // attached to the new file.
        remove(QStringLiteral("library_media_metadata"), QStringLiteral("media_item_id = ?1"), {mediaItemId});
    });
}

// Changes the asset side alone; filename and save_path in downloads stay as they are, unlike in
// updateDownloadAndMediaAssetLocation.
void DatabaseSession::updateMediaAssetLocation(qint64 downloadId, const QString& filename, const QString& savePath)
{
    const QString mediaItemId = mediaItemIdForDownload(downloadId);
    Companion asset = values("physical_assets");
    asset.set(QStringLiteral("path"), savePath).set(QStringLiteral("filename"), filename).set(QStringLiteral("updated_at"), now());
    update(asset, QStringLiteral("media_item_id = ?1"), {mediaItemId});
}

namespace {
// The conflict target needs a unique or primary key on media_item_id, or SQLite rejects the
// statement. A second note for the same item overwrites the first and its time.
void upsertNote(DatabaseSession& session, const QString& mediaItemId, const QString& note, const QDateTime& at)
{
    Companion annotation = values("media_annotations");
    annotation.set(QStringLiteral("media_item_id"), mediaItemId).set(QStringLiteral("note"), note).set(QStringLiteral("updated_at"), at);
    session.insert(annotation, QStringLiteral("ON CONFLICT (\"media_item_id\") DO UPDATE SET \"note\" = excluded.\"note\", \"updated_at\" = excluded.\"updated_at\""));
}
} // namespace

// Starts from the media item and copies the note to every download linked to it.
void DatabaseSession::saveMediaNote(const QString& mediaItemId, const QString& note)
{
    transaction([&] {
        const QDateTime at = now();
        upsertNote(*this, mediaItemId, note, at);
        Companion download = values("downloads");
        download.set(QStringLiteral("user_note"), note).set(QStringLiteral("updated_at"), at);
        update(download, QStringLiteral("media_item_id = ?1"), {mediaItemId});
    });
}

// Starts from one download. Without a linked media item the note lives in that download's row
// alone; otherwise the annotation is written with the same time.
void DatabaseSession::saveUserNote(qint64 downloadId, const QString& note)
{
    transaction([&] {
        const QDateTime at = now();
        Companion download = values("downloads");
        download.set(QStringLiteral("user_note"), note).set(QStringLiteral("updated_at"), at);
        update(download, QStringLiteral("id = ?1"), {downloadId});
        if (const auto mediaItemId = existingMediaItemIdForDownload(downloadId))
            upsertNote(*this, *mediaItemId, note, at);
    });
}

QString DatabaseSession::mediaNote(const QString& mediaItemId)
{
    return m_db.scalar(QStringLiteral("SELECT note FROM media_annotations WHERE media_item_id = ?1"), {mediaItemId}).toText();
}

// Stores the normalised form, so " Rock " and "rock" are one tag. A tag of nothing but white space
// is dropped before any write.
void DatabaseSession::insertMediaTag(const QString& mediaItemId, const QString& tag)
{
    const QString normalized = normalizeTag(tag);
    if (normalized.isEmpty())
        return;
    transaction([&] {
        Companion mediaTag = values("media_tags");
        mediaTag.set(QStringLiteral("media_item_id"), mediaItemId).set(QStringLiteral("tag"), normalized);
        // A tag the item already has is not an error, and the loop below still runs, so downloads
        // linked after the tag was first added receive it too.
        insert(mediaTag, QStringLiteral("OR IGNORE"));
        for (const qint64 downloadId : downloadsOfMediaItem(m_db, mediaItemId)) {
            if (!m_db.select(QStringLiteral("SELECT 1 FROM download_tags WHERE download_id = ?1 AND tag = ?2 LIMIT 1"), {downloadId, normalized}).empty())
                continue;
            Companion downloadTag = values("download_tags");
            downloadTag.set(QStringLiteral("download_id"), downloadId).set(QStringLiteral("tag"), normalized);
            insert(downloadTag);
        }
    });
}

// Normalises as insertMediaTag does; otherwise " Rock " would not find the stored "rock".
void DatabaseSession::deleteMediaTag(const QString& mediaItemId, const QString& tag)
{
    const QString normalized = normalizeTag(tag);
    transaction([&] {
        remove(QStringLiteral("media_tags"), QStringLiteral("media_item_id = ?1 AND tag = ?2"), {mediaItemId, normalized});
        for (const qint64 downloadId : downloadsOfMediaItem(m_db, mediaItemId))
            remove(QStringLiteral("download_tags"), QStringLiteral("download_id = ?1 AND tag = ?2"), {downloadId, normalized});
    });
}

QStringList DatabaseSession::mediaTags(const QString& mediaItemId)
{
    QStringList tags;
    for (const auto& row : m_db.select(QStringLiteral("SELECT tag FROM media_tags WHERE media_item_id = ?1 ORDER BY tag ASC"), {mediaItemId}))
        tags << row.at(0).toText();
    return tags;
}

// Downloads without tags have no key in the map. The query sets no order, so the tags in a list
// are not sorted as those of getTagsForDownload are.
std::map<qint64, QStringList> DatabaseSession::allTagsMap()
{
    std::map<qint64, QStringList> map;
    for (const auto& row : m_db.select(QStringLiteral("SELECT download_id, tag FROM download_tags")))
        map[row.at(0).toInt()] << row.at(1).toText();
    return map;
}

QStringList DatabaseSession::getTagsForDownload(qint64 downloadId)
{
    QStringList tags;
    for (const auto& row : m_db.select(QStringLiteral("SELECT tag FROM download_tags WHERE download_id = ?1 ORDER BY tag ASC"), {downloadId}))
        tags << row.at(0).toText();
    return tags;
}

} // namespace korvel
