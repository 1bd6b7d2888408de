#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvel {

class DatabaseSession;

// Where a download's media item is filed: at most one collection each.
namespace LibraryAssignments {
// Files it into the collection, moving it from any other; the media item
// is made when the download has none yet.
void upsert(DatabaseSession& s, const QString& collectionId, qint64 downloadId);
// The same for a download whose media item the caller holds.
void upsert(DatabaseSession& s, const QString& collectionId, qint64 downloadId, const QString& mediaItemId);
// Downloads with their media items, each filed into the collection in one
// statement for all.
void upsertAll(DatabaseSession& s, const QString& collectionId, const QList<std::pair<qint64, QString>>& downloadItems);
// Files it into no collection.
void remove(DatabaseSession& s, qint64 downloadId);
void removeAll(DatabaseSession& s, const QList<qint64>& downloadIds);
// A media item without a download filed into the collection, or, with
// none, into no collection.
void setForMedia(DatabaseSession& s, const std::optional<QString>& collectionId, const QString& mediaItemId);
} // namespace LibraryAssignments

} // namespace korvel
