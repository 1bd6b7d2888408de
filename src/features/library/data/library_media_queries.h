#pragma once

#include "features/library/domain/library_media.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace korvel {

class DatabaseSession;

// The statements behind the library's media lists and counts. Search and
// the name order compare case-folded text, so "Привет" finds "привет".
namespace LibraryMediaSql {
// Items changed since this long ago are recent.
inline constexpr qint64 kRecentSeconds = 2592000;
QList<LibraryMediaItem> media(DatabaseSession& s, const LibraryMediaQuery& query);
qint64 mediaCount(DatabaseSession& s, const LibraryMediaQuery& query);
// Items filed directly in each collection, whatever their state.
QHash<QString, qint64> collectionDirectCounts(DatabaseSession& s);
// The tables a media list reads.
QSet<QString> mediaTables();
} // namespace LibraryMediaSql

} // namespace korvel
