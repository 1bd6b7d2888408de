/*
 * Runs SQL on one SQLite handle and records which tables were changed. Statements are prepared
 * once, cached by their text, bound, stepped and reset after each use. Changes reported through
 * write are collected per transaction level: a nested commit hands them to the level outside it,
 * the outermost commit publishes them, and a rollback drops them. Transaction ties a level to a
 * scope, so leaving without commit rolls back.
 */
#include "core/database/sqlite_connection.h"

#include "core/database/database_errors.h"
#include "core/database/text_folding_function.h"

#include <sqlite3.h>

namespace korvel {

namespace {
constexpr int kStatementCacheLimit = 128;
}

SqliteConnection::SqliteConnection(sqlite3* db)
    : m_db(db)
{
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path, Mode mode)
{
    sqlite3* db = nullptr;
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use it at the
    // same time.
    const int flags = (mode == Mode::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. It holds the detailed error,
        // which must be read before the handle is closed.
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw SqliteException(code, message);
    }
    sqlite3_extended_result_codes(db, 1);
    // From here the object owns the handle, so an exception from the next call still closes it.
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db));
    // The schema's triggers store folded names, so every connection that
    // may write has the fold function.
    ensureTextFoldingFunction(*connection);
    return connection;
}

SqliteConnection::~SqliteConnection()
{
    // Statements go first, because close_v2 keeps the database open while any remain unfinalized.
    for (sqlite3_stmt* stmt : std::as_const(m_cache))
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

QString SqliteConnection::fileName() const
{
    const char* name = sqlite3_db_filename(m_db, "main");
    return name ? QString::fromUtf8(name) : QString();
}

// Must be called before anything else uses the handle, since the next call can replace the error
// it reads.
void SqliteConnection::fail(const QString& sql) const
{
    throw SqliteException(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), sql);
}

sqlite3_stmt* SqliteConnection::prepare(const QString& sql)
{
    // The exact text is the key, so SQL with values written into it takes a new entry for each
    // value, while bound parameters share one.
    if (auto it = m_cache.constFind(sql); it != m_cache.constEnd())
        return *it;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        fail(sql);
    // At 128 entries the whole cache is finalized and emptied, and the new statement starts it
    // afresh.
    if (m_cache.size() >= kStatementCacheLimit) {
        for (sqlite3_stmt* old : std::as_const(m_cache))
            sqlite3_finalize(old);
        m_cache.clear();
    }
    m_cache.insert(sql, stmt);
    return stmt;
}

void SqliteConnection::bind(sqlite3_stmt* stmt, const SqlArgs& args, const QString& sql)
{
    // SQLite reports the highest parameter number, so "?1" used twice needs one value. Without
    // this check a missing value would silently be bound as NULL.
    if (int(args.size()) != sqlite3_bind_parameter_count(stmt))
        throw SqliteException(SQLITE_RANGE,
                              QStringLiteral("%1 values bound to %2 parameters").arg(args.size()).arg(sqlite3_bind_parameter_count(stmt)),
                              sql);
    for (int i = 0; i < int(args.size()); ++i) {
        const auto& raw = args[size_t(i)].raw();
        int rc = SQLITE_OK;
        if (const auto* v = std::get_if<qint64>(&raw))
            rc = sqlite3_bind_int64(stmt, i + 1, *v);
        else if (const auto* d = std::get_if<double>(&raw))
            rc = sqlite3_bind_double(stmt, i + 1, *d);
        else if (const auto* s = std::get_if<QString>(&raw)) {
            const QByteArray utf8 = s->toUtf8();
            // TRANSIENT makes SQLite copy the bytes, as `utf8` is gone before the statement is
            // stepped.
            rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (const auto* b = std::get_if<QByteArray>(&raw))
            rc = sqlite3_bind_blob(stmt, i + 1, b->constData(), int(b->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(stmt, i + 1);
        if (rc != SQLITE_OK)
            fail(sql);
    }
}

namespace {
// Resets a cached statement whatever happens while it runs.
struct StatementUse {
    // Borrowed from the cache, which finalizes it. Callers create this guard before binding, so a
    // failed bind is cleaned up too.
    sqlite3_stmt* stmt;
    ~StatementUse()
    {
        // Without the reset, the next bind on this statement would be refused. A reset keeps the
        // old bindings, so they are cleared separately to release the copied values.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

SqlValue columnValue(sqlite3_stmt* stmt, int i)
{
    // The type belongs to the value in this row, not to the declared column, so it can differ from
    // row to row.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return SqlValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB: {
        // An empty blob comes back as a null pointer with length 0, which still becomes a blob
        // value and not NULL.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return SqlValue(QByteArray(data, sqlite3_column_bytes(stmt, i)));
    }
    default:
        return SqlValue();
    }
}
} // namespace

SqlRows SqliteConnection::select(const QString& sql, const SqlArgs& args)
{
    SqlRows rows;
    selectEach(sql, args, [&rows](SqlRow&& row) { rows.push_back(std::move(row)); });
    return rows;
}

// Hands over rows one at a time without collecting them. If `each` throws, the loop ends and the
// guard resets the statement.
void SqliteConnection::selectEach(const QString& sql, const SqlArgs& args, const std::function<void(SqlRow&&)>& each)
{
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use{stmt};
    bind(stmt, args, sql);
    const int columns = sqlite3_column_count(stmt);
    std::vector<QString> names;
    names.reserve(size_t(columns));
    for (int i = 0; i < columns; ++i)
        names.push_back(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(sql);
        SqlRow row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(names[size_t(i)], columnValue(stmt, i));
        each(std::move(row));
    }
}

qint64 SqliteConnection::execute(const QString& sql, const SqlArgs& args)
{
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use{stmt};
    bind(stmt, args, sql);
    int rc;
    // Rows are stepped past and dropped, so a statement that returns some still runs to its end.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(sql);
    // Only INSERT, UPDATE and DELETE set this count; after other statements it still holds the
    // previous one.
    return sqlite3_changes64(m_db);
}

qint64 SqliteConnection::insert(const QString& sql, const SqlArgs& args)
{
    execute(sql, args);
    // An insert that adds no row, for example through OR IGNORE, leaves the rowid of an earlier
    // insert here.
    return sqlite3_last_insert_rowid(m_db);
}

qint64 SqliteConnection::changes() const
{
    return sqlite3_changes64(m_db);
}

// No row and a NULL in the first cell both give a null value. The query runs to its end, so it
// should return few rows.
SqlValue SqliteConnection::scalar(const QString& sql, const SqlArgs& args)
{
    const SqlRows rows = select(sql, args);
    if (rows.empty() || rows.front().size() == 0)
        return {};
    return rows.front().at(0);
}

qint64 SqliteConnection::write(TableChange change, const QString& table, const QString& sql, const SqlArgs& args)
{
    const qint64 changed = execute(sql, args);
    if (changed > 0)
        announce(table, change);
    return changed;
}

void SqliteConnection::begin()
{
    // The first level is a real transaction and deeper ones are savepoints named by depth: BEGIN,
    // then s1, then s2. The level is added only after the statement succeeds.
    if (m_levels.empty())
        execute(QStringLiteral("BEGIN"));
    else
        execute(QStringLiteral("SAVEPOINT s%1").arg(m_levels.size()));
    m_levels.emplace_back();
}

void SqliteConnection::commit()
{
    TableSet level = std::move(m_levels.back());
    // The level is removed only after SQLite has accepted the statement, so a failed commit can
    // still be rolled back. With three levels open, the inner one releases s2.
    if (m_levels.size() == 1) {
        execute(QStringLiteral("COMMIT"));
        m_levels.pop_back();
        m_committed.unite(level);
    } else {
        execute(QStringLiteral("RELEASE s%1").arg(m_levels.size() - 1));
        m_levels.pop_back();
        m_levels.back().unite(level);
    }
}

void SqliteConnection::rollback()
{
    if (m_levels.empty())
        return;
    const auto depth = m_levels.size();
    m_levels.pop_back();
    // A failed statement can have ended the transaction already.
    if (sqlite3_get_autocommit(m_db)) {
        // SQLite has undone the outer levels as well, so they are all dropped. Their own rollback
        // calls then find no level and return.
        m_levels.clear();
        return;
    }
    if (depth == 1) {
        execute(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it must be released as
        // well. At depth 3 both statements name s2.
        execute(QStringLiteral("ROLLBACK TO s%1").arg(depth - 1));
        execute(QStringLiteral("RELEASE s%1").arg(depth - 1));
    }
}

void SqliteConnection::announce(const QString& table, TableChange change)
{
    // Outside a transaction the change is already permanent and is published at once.
    TableSet& target = m_levels.empty() ? m_committed : m_levels.back();
    target.insert(table);
    if (change != TableChange::remove)
        return;
    const auto rules = m_rules.value(table);
    // A rule that passes on a removal continues through the child's own rules; with another kind
    // of change only the child is recorded.
    for (const auto& [child, asChange] : rules)
        announce(child, asChange);
}

// Rules that pass on removals must not form a cycle, because announce follows them without
// remembering visited tables.
void SqliteConnection::addPropagationRule(const QString& parent, const QString& child, TableChange asChange)
{
    m_rules[parent].emplace_back(child, asChange);
}

TableSet SqliteConnection::takeCommittedChanges()
{
    // Empties the set as it is read, so each change is handed out once.
    return std::exchange(m_committed, {});
}

Transaction::Transaction(SqliteConnection& connection)
    : m_connection(connection)
{
    // If this throws, no level was added and the destructor does not run, so nothing is left to
    // undo.
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (...) {
            // The original error is already on its way; a failed rollback adds nothing.
        }
    }
}

void Transaction::commit()
{
    m_connection.commit();
    // Set only after success, so that a commit that throws leads to a rollback in the destructor.
    m_done = true;
}

} // namespace korvel
