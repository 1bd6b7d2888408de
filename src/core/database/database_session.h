#pragma once

#include "core/database/query_records.h"
#include "core/database/sql_value.h"
#include "core/database/table_schema.h"

#include <QDateTime>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class Clock;
class SqliteConnection;

// The typed operations of the application database, run synchronously on the
// database worker against its one connection. AppDatabase hands a session to
// every job; a job that calls several operations may wrap them in
// transaction(), and an operation that opens its own transaction nests in it.
class DatabaseSession final {
public:
    DatabaseSession(SqliteConnection& connection, const Clock& clock);

    SqliteConnection& connection() { return m_db; }
    // The current local time at second precision, as stored.
    QDateTime now() const;

    template <class F>
    auto transaction(F&& work);

    // Table-class writes: verified first, announced when a row changed.
    qint64 insert(const Companion& values, const QString& conflict = {});
    qint64 update(const Companion& values, const QString& where, const SqlArgs& args = {});
    qint64 remove(const QString& table, const QString& where, const SqlArgs& args = {});
    // Rows of one table (all columns) matching a condition.
    std::vector<TableRow> rows(const QString& table, const QString& whereAndOrder = {}, const SqlArgs& args = {});
    // The same rows handed to `each` one by one as they are read.
    void eachRow(const QString& table, const QString& whereAndOrder, const SqlArgs& args,
                 const std::function<void(TableRow&&)>& each);
    // At most one row; more than one is a state error.
    std::optional<TableRow> singleRow(const QString& table, const QString& where, const SqlArgs& args = {});

    // Id lists bind at most this many values per statement.
    static constexpr int kIdChunk = 400;

private:
    SqliteConnection& m_db;
    const Clock& m_clock;
};

} // namespace korvel

#include "core/database/sqlite_connection.h"

namespace korvel {
template <class F>
auto DatabaseSession::transaction(F&& work)
{
    return inTransaction(m_db, std::forward<F>(work));
}
} // namespace korvel
