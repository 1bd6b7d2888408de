#include "features/library/data/library_assignments.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "features/download_runtime/data/download_store/download_queries.h"

namespace korvel {

namespace {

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
    s.insert(row, QStringLiteral("ON CONFLICT(media_item_id) DO UPDATE SET download_id = excluded.download_id, "
                                 "collection_id = excluded.collection_id, assigned_at = excluded.assigned_at, "
                                 "updated_at = excluded.updated_at"));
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
