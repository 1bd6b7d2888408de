/*
 * Turns companions and condition fragments into SQL for one connection and maps result rows back
 * to table rows. Values are bound as parameters, while table names, column names and conditions
 * become part of the statement text and must come from code. Inserts and updates are verified
 * before any SQL is built. Reads all go through eachRow, which rows collects from and singleRow
 * narrows to one.
 */
#include "core/database/database_session.h"

#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/platform/clock.h"

namespace korvel {

DatabaseSession::DatabaseSession(SqliteConnection& connection, const Clock& clock)
    : m_db(connection)
    , m_clock(clock)
{
}

// The time passes through whole seconds, so two calls within the same second can return equal
// values.
QDateTime DatabaseSession::now() const
{
    return QDateTime::fromSecsSinceEpoch(toSecondsSinceEpoch(m_clock.now()));
}

qint64 DatabaseSession::insert(const Companion& values, const QString& conflict)
{
    verifyWrite(values, true);
    QStringList names;
    QStringList marks;
    SqlArgs args;
    // The three lists grow in step, and the mark is numbered before its value is added: two
    // columns give ?1 and ?2.
    for (const auto& [name, value] : values.toColumns()) {
        names << QLatin1Char('"') + name + QLatin1Char('"');
        marks << QStringLiteral("?%1").arg(args.size() + 1);
        args.push_back(value);
    }
    const QString table = values.table().name;
    QString sql = names.isEmpty() ? QStringLiteral("INSERT %1INTO \"%2\" DEFAULT VALUES")
                                  : QStringLiteral("INSERT %1INTO \"%2\" (%3) VALUES (%4)");
    // OR IGNORE has to stand between INSERT and INTO, whereas any other conflict clause is
    // appended after the values.
    const bool orIgnore = conflict == QStringLiteral("OR IGNORE");
    sql = sql.arg(orIgnore ? QStringLiteral("OR IGNORE ") : QString(), table, names.join(QStringLiteral(", ")),
                  marks.join(QStringLiteral(", ")));
    if (!conflict.isEmpty() && !orIgnore)
        sql += QLatin1Char(' ') + conflict;
    const qint64 rowid = m_db.insert(sql, args);
    // An insert that was ignored changes no row, so listeners are not told of one.
    if (m_db.changes() > 0)
        m_db.announce(table, TableChange::insert);
    return rowid;
}

qint64 DatabaseSession::update(const Companion& values, const QString& where, const SqlArgs& args)
{
    verifyWrite(values, false);
    // The condition numbers its parameters ?1..?n; the set values follow them.
    QStringList sets;
    // Starting from the condition's arguments keeps their numbers valid: with two of them, the
    // first set column becomes ?3.
    SqlArgs all = args;
    for (const auto& [name, value] : values.toColumns()) {
        all.push_back(value);
        sets << QStringLiteral("\"%1\" = ?%2").arg(name).arg(all.size());
    }
    // An UPDATE with an empty SET list is not valid SQL, so no columns means no statement and zero
    // changed rows.
    if (sets.isEmpty())
        return 0;
    return m_db.write(TableChange::update, values.table().name,
                      QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3").arg(values.table().name, sets.join(QStringLiteral(", ")), where), all);
}

// WHERE is always written, so the condition cannot be empty; a caller that wants every row gone
// has to pass one that is always true, such as "1".
qint64 DatabaseSession::remove(const QString& table, const QString& where, const SqlArgs& args)
{
    return m_db.write(TableChange::remove, table, QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(table, where), args);
}

// The fragment brings its own WHERE or ORDER BY keyword and may be empty, unlike the bare
// condition that singleRow, update and remove take.
std::vector<TableRow> DatabaseSession::rows(const QString& table, const QString& whereAndOrder, const SqlArgs& args)
{
    std::vector<TableRow> out;
    eachRow(table, whereAndOrder, args, [&out](TableRow&& row) { out.push_back(std::move(row)); });
    return out;
}

void DatabaseSession::eachRow(const QString& table, const QString& whereAndOrder, const SqlArgs& args,
                              const std::function<void(TableRow&&)>& each)
{
    const TableDef& def = AppSchema::table(table);
    // Each result row is mapped as it is read: a large table never stands
    // in memory twice, once as result rows and once as table rows.
    m_db.selectEach(QStringLiteral("SELECT * FROM \"%1\" %2").arg(table, whereAndOrder), args,
                    [&def, &each](SqlRow&& row) { each(TableRow::map(def, row)); });
}

std::optional<TableRow> DatabaseSession::singleRow(const QString& table, const QString& where, const SqlArgs& args)
{
    // Two rows are enough to tell a unique match from an ambiguous one without reading the rest.
    // The condition must not carry a LIMIT of its own.
    auto found = rows(table, QStringLiteral("WHERE ") + where + QStringLiteral(" LIMIT 2"), args);
    if (found.size() > 1)
        throw DatabaseStateError(QStringLiteral("Too many elements"));
    if (found.empty())
        return std::nullopt;
    return found.front();
}

} // namespace korvel
