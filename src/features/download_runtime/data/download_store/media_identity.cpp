/*
 * Gives a download its lasting media identity: a media_items row, a reference to it on the
 * download, and a physical_assets row for the file. mediaItemIdForDownload creates the identity on
 * first need and returns the stored id afterwards, while existingMediaItemIdForDownload reads
 * without creating. The inserts are upserts on ids that stay the same for a download, so
 * materializing again rewrites the same rows instead of adding more.
 */
#include "features/download_runtime/data/download_store/download_queries.h"

#include "core/database/app_schema.h"
#include "core/database/database_errors.h"

namespace korvel::DownloadSql {

// Opens no transaction of its own; completeDownloadIfActive, for one, reaches it inside the
// transaction it has begun.
QString materializeMediaIdentity(DatabaseSession& session, qint64 downloadId)
{
    const auto row = getDownloadById(session, downloadId);
    if (!row)
        throw DatabaseStateError(QStringLiteral("No element"));
    // An id already on the row is kept. Without one, download 42 gets 'media_download_42'; its
    // asset below is 'asset_download_42' in either case.
    const QString mediaItemId = row->optText(QStringLiteral("media_item_id")).value_or(QStringLiteral("media_download_%1").arg(downloadId));
    const SqlValue createdAt = row->value(QStringLiteral("created_at"));
    const SqlValue updatedAt = row->value(QStringLiteral("updated_at"));

    Companion item(AppSchema::table(QStringLiteral("media_items")));
    item.set(QStringLiteral("id"), mediaItemId).set(QStringLiteral("created_at"), createdAt).set(QStringLiteral("updated_at"), updatedAt);
    // The item is written before the download and the asset that refer to it.
    session.insert(item, QStringLiteral("ON CONFLICT (\"id\") DO UPDATE SET \"created_at\" = excluded.\"created_at\", \"updated_at\" = excluded.\"updated_at\""));

    session.connection().write(TableChange::update, QStringLiteral("downloads"), QStringLiteral("UPDATE downloads SET media_item_id = ?1 WHERE id = ?2"),
               {mediaItemId, downloadId});

    Companion asset(AppSchema::table(QStringLiteral("physical_assets")));
    asset.set(QStringLiteral("id"), QStringLiteral("asset_download_%1").arg(downloadId))
        .set(QStringLiteral("media_item_id"), mediaItemId)
        .set(QStringLiteral("path"), row->text(QStringLiteral("save_path")))
        .set(QStringLiteral("filename"), row->text(QStringLiteral("filename")))
        .set(QStringLiteral("size_bytes"), row->integer(QStringLiteral("total_bytes")))
        .set(QStringLiteral("availability"),
             row->text(QStringLiteral("status")) == QStringLiteral("completed") ? QStringLiteral("available") : QStringLiteral("pending"))
        .set(QStringLiteral("created_at"), createdAt)
        .set(QStringLiteral("updated_at"), updatedAt);
    QStringList updates;
    // On a conflict every column but the id takes the incoming value. The list is built from the
    // asset's own columns, so a column added to the asset above is updated too.
    for (const auto& [column, value] : asset.toColumns())
        if (column != QStringLiteral("id"))
            updates << QStringLiteral("\"%1\" = excluded.\"%1\"").arg(column);
    session.insert(asset, QStringLiteral("ON CONFLICT (\"id\") DO UPDATE SET ") + updates.join(QStringLiteral(", ")));
    return mediaItemId;
}

QString mediaItemIdForDownload(DatabaseSession& session, qint64 downloadId)
{
    const auto row = getDownloadById(session, downloadId);
    if (!row)
        throw DatabaseStateError(QStringLiteral("download_media_identity_missing"));
    if (const auto existing = row->optText(QStringLiteral("media_item_id")))
        return *existing;
    return materializeMediaIdentity(session, downloadId);
}

std::optional<QString> existingMediaItemIdForDownload(DatabaseSession& session, qint64 downloadId)
{
    const SqlValue value = session.connection().scalar(QStringLiteral("SELECT media_item_id FROM downloads WHERE id = ?1"), {downloadId});
    return value.optText();
}

void deleteMediaIdentity(DatabaseSession& session, const QString& mediaItemId)
{
    // Rows that refer to the item go first and the item last. The download's own media_item_id is
    // not cleared here.
    for (const char* table : {"user_playlist_items", "library_collection_assignments", "physical_assets"})
        session.remove(QLatin1String(table), QStringLiteral("media_item_id = ?1"), {mediaItemId});
    session.remove(QStringLiteral("media_items"), QStringLiteral("id = ?1"), {mediaItemId});
}

} // namespace korvel::DownloadSql
