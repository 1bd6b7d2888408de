/*
 * Folds the typed query and the row's texts the same way, then looks for the one inside the other.
 */
#include "features/home/domain/history_screen_search.h"

#include "core/utils/text_folding.h"

namespace korvel {

QString historyScreenQuery(const QString& typed) {
    return foldForSearch(typed).trimmed();
}

// Expects a query from historyScreenQuery(), as only the row's side is folded here. Fields are
// searched one by one, so a match cannot span title and uploader.
bool matchesHistoryScreenSearch(const DownloadEntity& row, const QString& query, const QString& statusLabel) {
    if (query.isEmpty())
        return true;
    const auto holds = [&query](const QString& text) { return foldForSearch(text).contains(query); };
    return holds(row.filename) || holds(row.url) || holds(statusLabel) ||
           holds(row.title.value_or(QString())) || holds(row.uploader.value_or(QString()));
}

} // namespace korvel
