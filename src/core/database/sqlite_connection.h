#pragma once

#include "core/database/sql_value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korvel {

// What a write did to a table, for watch queries.
enum class TableChange { insert, update, remove };

// A set of announced table names.
using TableSet = QSet<QString>;

// One SQLite connection used from a single thread: prepared statements with
// bound parameters only, savepoint-nested transactions, and the table change
// announcements that watch queries listen to.
class SqliteConnection final {
public:
    enum class Mode { readOnly, readWrite };

    // Opens (read-write mode creates the file when missing); throws SqliteException.
    static std::unique_ptr<SqliteConnection> open(const QString& path, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlRows select(const QString& sql, const SqlArgs& args = {});
    // Hands each result row to `each` as it is read, so a large result is
    // never held whole.
    void selectEach(const QString& sql, const SqlArgs& args, const std::function<void(SqlRow&&)>& each);
    // Runs one statement; returns the number of rows it changed.
    qint64 execute(const QString& sql, const SqlArgs& args = {});
    // Runs an insert; returns the row id of the inserted row.
    qint64 insert(const QString& sql, const SqlArgs& args = {});
    // Rows changed by the last statement.
    qint64 changes() const;
    // One value of the first row, NULL when there is none.
    SqlValue scalar(const QString& sql, const SqlArgs& args = {});

    // A write that declares its table: announced when it changed a row.
    qint64 write(TableChange change, const QString& table, const QString& sql, const SqlArgs& args = {});

    // Transactions nest: the outermost is BEGIN/COMMIT, inner ones are savepoints.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return !m_levels.empty(); }

    // Announces a change; delivered to watches only once committed.
    void announce(const QString& table, TableChange change);
    // A delete on `parent` is also a change of `child` (foreign key actions).
    void addPropagationRule(const QString& parent, const QString& child, TableChange asChange);
    // The tables announced by committed writes since the last call.
    TableSet takeCommittedChanges();

    sqlite3* handle() const { return m_db; }
    QString fileName() const;

private:
    explicit SqliteConnection(sqlite3* db);
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* stmt, const SqlArgs& args, const QString& sql);
    [[noreturn]] void fail(const QString& sql) const;

    sqlite3* m_db;
    QHash<QString, sqlite3_stmt*> m_cache;
    std::vector<TableSet> m_levels;
    TableSet m_committed;
    QHash<QString, std::vector<std::pair<QString, TableChange>>> m_rules;
};

// Rolls back unless committed; nests as a savepoint inside another transaction.
class Transaction final {
public:
    explicit Transaction(SqliteConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    SqliteConnection& m_connection;
    bool m_done = false;
};

// Runs `work` in a transaction and commits when it returns.
template <class F>
auto inTransaction(SqliteConnection& connection, F&& work)
{
    Transaction tx(connection);
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        tx.commit();
    } else {
        auto result = work();
        tx.commit();
        return result;
    }
}

} // namespace korvel
