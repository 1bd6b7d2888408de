/*
 * Builds the SQL text that sorts downloads into history entries. entryKey names a row's entry,
 * groupedEntryTest tells grouped rows from single ones, and ordinaryPageQuery pages through the
 * latter. The first two must agree on what is grouped.
 */
#include "core/database/history_expressions.h"

#include <QStringList>

namespace korvel::HistoryExpressions {

namespace {
// Matches '__sel_' followed by exactly 16 characters at the end, with at least one character
// before it. For length 30 the test reads positions 9 to 14.
const QString kSelectionSuffix = QStringLiteral("(length(playlist_id) > 22 AND substr(playlist_id, length(playlist_id) - 21, 6) = '__sel_')");

QString imageFile()
{
    QStringList tests;
    for (const char* ext : {".jpg", ".jpeg", ".png", ".gif", ".webp", ".bmp", ".avif"})
        tests << QStringLiteral("LOWER(filename) LIKE '%") + QLatin1String(ext) + QLatin1Char('\'');
    // The parentheses keep the OR chain whole when callers put AND before it.
    return QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}
} // namespace

QString entryKey()
{
    // The first matching case wins. Id 42 alone gives 'download:00000000000000000042'.
    return QStringLiteral("CASE WHEN playlist_id LIKE 'yt_%' OR playlist_id LIKE 'batch_%' OR ") + kSelectionSuffix
        + QStringLiteral(" THEN 'source:' || playlist_id"
                         " WHEN source_kind = 'tiktok_post' AND source_selection_id LIKE 'tiktok_post_%' THEN 'tiktok:' || source_selection_id"
                         " WHEN download_method = 'gallerydl' AND ")
        + imageFile()
        + QStringLiteral(" THEN 'gallery:' || url ELSE 'download:' || printf('%020d', id) END");
}

QString groupedEntryTest()
{
    // NULL columns can make the test NULL; COALESCE turns that into 0, so such rows still match "=
    // 0".
    return QStringLiteral("COALESCE((source_kind = 'tiktok_post' AND source_selection_id LIKE 'tiktok_post_%') OR playlist_id LIKE 'yt_%' OR playlist_id LIKE 'batch_%' OR ")
        + kSelectionSuffix + QStringLiteral(" OR (download_method = 'gallerydl' AND ") + imageFile() + QStringLiteral("), 0)");
}

QString ordinaryPageQuery(bool withCursor)
{
    // The WHERE terms repeat the partial index's own terms so that SQLite walks
    // idx_downloads_history_ordinary_created instead of sorting.
    return QStringLiteral("SELECT * FROM downloads WHERE ") + kVisible + QStringLiteral(" AND ") + groupedEntryTest() + QStringLiteral(" = 0")
        + (withCursor ? QStringLiteral(" AND (created_at < ?1 OR (created_at = ?1 AND id < ?2)) ORDER BY created_at DESC, id DESC LIMIT ?3")
                      : QStringLiteral(" ORDER BY created_at DESC, id DESC LIMIT ?1"));
}

} // namespace korvel::HistoryExpressions
