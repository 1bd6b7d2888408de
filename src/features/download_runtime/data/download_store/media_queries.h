#pragma once

#include "core/database/database_session.h"

// The statements over a download's durable media: its notes, tags and asset
// location, and its deletion with the download.
namespace korvel::MediaSql {

void deleteDurableMediaAndDownload(DatabaseSession& session, qint64 downloadId, bool removeHistoryProjection);
void updateDownloadAndMediaAssetLocation(DatabaseSession& session, qint64 downloadId, const QString& filename, const QString& savePath);
// Downloads whose files now lie in one folder, each under its own name, and
// their media items' assets, whose items the caller has read already: one
// statement a table for the whole batch, inside the caller's transaction, so
// a failure leaves it to roll back.
struct LocationChange {
    qint64 downloadId = 0;
    std::optional<QString> mediaItemId;
    QString filename;
};
void updateDownloadAndMediaAssetLocations(DatabaseSession& session, const QList<LocationChange>& changes, const QString& savePath);
void relinkMediaAsset(DatabaseSession& session, const QString& filename, const QString& mediaItemId, const QString& folderPath,
                      qint64 sizeBytes);
void updateMediaAssetLocation(DatabaseSession& session, qint64 downloadId, const QString& filename, const QString& savePath);
void saveMediaNote(DatabaseSession& session, const QString& mediaItemId, const QString& note);
void saveUserNote(DatabaseSession& session, qint64 downloadId, const QString& note);
void insertMediaTag(DatabaseSession& session, const QString& mediaItemId, const QString& tag);
void deleteMediaTag(DatabaseSession& session, const QString& mediaItemId, const QString& tag);
QString mediaNote(DatabaseSession& session, const QString& mediaItemId);
QStringList mediaTags(DatabaseSession& session, const QString& mediaItemId);
std::map<qint64, QStringList> allTagsMap(DatabaseSession& session);
QStringList getTagsForDownload(DatabaseSession& session, qint64 downloadId);

} // namespace korvel::MediaSql
