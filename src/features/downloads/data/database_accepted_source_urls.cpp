/*
 * Answers which of a set of URLs the playlist execution tables already hold, through a live query
 * on the database. The URLs are trimmed and freed of duplicates, then bound four times to one
 * SELECT, once for each column searched. The database's watch runs that query and hands each
 * result set to the caller's callback. The returned handle keeps the watch going.
 */
#include "features/downloads/data/database_accepted_source_urls.h"

#include "core/database/app_database.h"
#include "core/database/sql_lists.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"

#include <QStringList>

namespace korvel {

DatabaseAcceptedSourceUrls::DatabaseAcceptedSourceUrls(std::weak_ptr<AppDatabase> database)
    : m_database(std::move(database)) {}

std::shared_ptr<void> DatabaseAcceptedSourceUrls::watch(QSet<QString> urls,
                                                        std::function<void(QSet<QString>)> onAccepted) {
    // The database is held weakly, so this object does not keep it open. If it is gone, the
    // callback is not called and the handle is null.
    const std::shared_ptr<AppDatabase> database = m_database.lock();
    if (!database)
        return nullptr;
    QStringList wanted;
    for (const QString& url : urls) {
        // The input is a set, yet " a" and "a" become equal once trimmed, hence the second
        // duplicate check. Answers carry the stored, trimmed form, not the caller's spelling.
        const QString trimmed = url.trimmed();
        if (!trimmed.isEmpty() && !wanted.contains(trimmed))
            wanted.append(trimmed);
    }
    if (wanted.isEmpty()) {
        // This answer comes before watch returns, so the callback must be ready to run inside the
        // call.
        onAccepted({});
        return nullptr;
    }
    // Each IN list has its own range of parameter numbers. With n = 2 the lists start at 1, 3, 5
    // and 7, and eight values are bound.
    const int n = int(wanted.size());
    const QString sql =
        QStringLiteral(
            "SELECT source_url AS url FROM playlist_execution_sessions WHERE source_url IN (%1) "
            "UNION SELECT canonical_source_url AS url FROM playlist_execution_sessions "
            "WHERE canonical_source_url IN (%2) "
            "UNION SELECT raw_url AS url FROM playlist_execution_items WHERE raw_url IN (%3) "
            "UNION SELECT canonical_url AS url FROM playlist_execution_items WHERE canonical_url IN (%4)")
            .arg(placeholders(1, n), placeholders(1 + n, n), placeholders(1 + 2 * n, n),
                 placeholders(1 + 3 * n, n));
    SqlArgs args;
    // The whole list is appended once per SELECT, in the same order as the number ranges above.
    for (int selection = 0; selection < 4; ++selection)
        for (const QString& url : wanted)
            args.push_back(url);
    // The SQL and its arguments are captured by value because the query runs again after this
    // function has returned.
    std::function<QSet<QString>(DatabaseSession&)> query = [sql, args](DatabaseSession& session) {
        QSet<QString> accepted;
        for (const SqlRow& row : session.connection().select(sql, args))
            accepted.insert(row[QStringLiteral("url")].toText());
        return accepted;
    };
    // These names decide which changes rerun the query, so they must cover every table the SQL
    // reads.
    const TableSet tables{QStringLiteral("playlist_execution_sessions"),
                          QStringLiteral("playlist_execution_items")};
    // A failed read keeps the last answer.
    const auto onError = [](std::exception_ptr error) {
        appLogger().warning(QStringLiteral("Reading accepted source URLs failed: ") + errorText(error));
    };
    std::function<void(const QSet<QString>&)> onResult =
        [onAccepted = std::move(onAccepted)](const QSet<QString>& accepted) { onAccepted(accepted); };
    return database->watch<QSet<QString>>(tables, std::move(query), std::move(onResult), onError);
}

} // namespace korvel
