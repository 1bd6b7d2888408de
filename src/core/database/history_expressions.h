#pragma once

#include <QString>

namespace korvel::HistoryExpressions {

// The history entry key of a downloads row. Queries must use this exact text
// for SQLite to match the history indexes.
QString entryKey();
// 1 when a downloads row belongs to a grouped history entry, else 0.
QString groupedEntryTest();
// One keyset page of ordinary (ungrouped) visible downloads, newest first.
// Without a cursor it binds ?1 = limit; with one, ?1 = created_at and ?2 = id
// of the last row of the previous page, and ?3 = limit.
QString ordinaryPageQuery(bool withCursor);
// A downloads row that the history and every list show.
inline const QString kVisible = QStringLiteral("is_vaulted = 0 AND history_visible = 1");

} // namespace korvel::HistoryExpressions
