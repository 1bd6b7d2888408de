#pragma once

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

namespace korvel::testing {

// Runs one database job from a test and waits for it. QCoro::waitFor never
// returns when the awaited work throws, so the error is carried out by hand.
template <class F>
auto runSync(AppDatabase& db, F job)
{
    using R = std::invoke_result_t<F&, DatabaseSession&>;
    std::exception_ptr error;
    if constexpr (std::is_void_v<R>) {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await db.run(std::move(job));
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<R> result;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                result.emplace(co_await db.run(std::move(job)));
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// A database file in a folder of its own; both go away with it.
struct TempDatabase {
    QTemporaryDir dir;
    AppDatabase db;
    TempDatabase();
    QString path() const;
};

QByteArray readAll(const QString& path);
// Writes the bytes, making the folder first.
void writeFile(const QString& path, const QByteArray& bytes);

// Lets deliveries queued by the worker reach the main loop.
void settle(AppDatabase& db);

// The parts of a schema that must match: columns per table (order ignored),
// index and trigger definitions.
struct SchemaSnapshot {
    QMap<QString, QSet<QString>> columns;
    QMap<QString, QString> indexes;
    QMap<QString, QString> triggers;
};

SchemaSnapshot snapshot(SqliteConnection& db);

// Builds a file as a build at `version` wrote it, with a few rows in it.
void buildFileAtVersion(const QString& path, int version);

// A fresh database file at version 45 in `folder`, opened and closed again.
QString createFreshFile(const QString& folder, const QString& name = QStringLiteral("fresh.db"));

// Rows of a download inserted with only its required values (and any extras).
Companion downloadInsert(const QString& url, const QString& status = QStringLiteral("queued"));

} // namespace korvel::testing
