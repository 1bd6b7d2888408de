/*
 * Builds SQL text from table definitions and carries values between those definitions and rows.
 * Companion and TableRow each keep a vector of values parallel to TableDef::columns, so one index
 * serves both the definition and the value. Both hold only a pointer to the TableDef, which must
 * outlive them and keep its columns unchanged. For writes, a Companion is filled with set, can be
 * checked by verifyWrite and is read through toColumns; for reads, TableRow::map picks a table's
 * cells out of a result row.
 */
#include "core/database/table_schema.h"

#include "core/database/database_errors.h"

#include <QHash>
#include <stdexcept>

namespace korvel {

namespace {
QString sqlType(ColumnType type)
{
    switch (type) {
    case ColumnType::text:
        return QStringLiteral("TEXT");
    case ColumnType::real:
        return QStringLiteral("REAL");
    case ColumnType::blob:
        return QStringLiteral("BLOB");
    // Integers, booleans and date-times share INTEGER storage; date-times are kept as whole
    // seconds.
    default:
        return QStringLiteral("INTEGER");
    }
}

// The name is inserted unchanged, so it must not contain a double quote itself.
QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString quotedList(const QStringList& names)
{
    QStringList out;
    for (const auto& name : names)
        out << quoted(name);
    return out.join(QStringLiteral(", "));
}

QString displayValue(const ColumnDef& column, const SqlValue& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (column.type) {
    case ColumnType::boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case ColumnType::dateTime:
        return value.toDateTime().toString(Qt::ISODate);
    default:
        return value.display();
    }
}
} // namespace

QString ColumnDef::definitionSql() const
{
    // The clauses build up in a fixed order: a required boolean "done" with default 0 becomes
    // "done" INTEGER NOT NULL DEFAULT 0 CHECK ("done" IN (0, 1)), followed by its own constraint
    // text if there is one.
    QString sql = quoted(name) + QLatin1Char(' ') + sqlType(type) + (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (hasDefault())
        sql += QStringLiteral(" DEFAULT ") + defaultSql;
    if (type == ColumnType::boolean)
        sql += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoted(name));
    if (!constraint.isEmpty())
        sql += QLatin1Char(' ') + constraint;
    return sql;
}

// The comparison is case-sensitive, unlike SQLite's own matching of column names.
int TableDef::indexOf(const QString& name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name)
            return int(i);
    return -1;
}

int TableDef::requireIndex(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw std::out_of_range(("table " + this->name + " has no column " + name).toStdString());
    return i;
}

const ColumnDef& TableDef::column(const QString& name) const
{
    return columns[size_t(requireIndex(name))];
}

bool TableDef::hasSingleIntegerKey() const
{
    // SQLite treats such a key as an alias of the rowid and assigns it when an insert leaves it
    // out. column throws if the key names a column that the table lacks.
    return primaryKey.size() == 1 && column(primaryKey.front()).type == ColumnType::integer;
}

bool TableDef::isRequiredOnInsert(const ColumnDef& c) const
{
    if (c.nullable || c.hasDefault() || c.autoIncrement)
        return false;
    return !(hasSingleIntegerKey() && primaryKey.front() == c.name);
}

QString TableDef::createSql() const
{
    QStringList parts;
    bool autoIncrement = false;
    for (const auto& c : columns) {
        parts << c.definitionSql();
        autoIncrement = autoIncrement || c.autoIncrement;
    }
    // An auto-increment column has to bring its PRIMARY KEY text in its own constraint, as SQLite
    // accepts AUTOINCREMENT only there; a second key clause would make the statement fail.
    if (!primaryKey.isEmpty() && !autoIncrement)
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(quotedList(primaryKey));
    for (const auto& key : uniqueKeys)
        parts << QStringLiteral("UNIQUE (%1)").arg(quotedList(key));
    parts << constraints;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);").arg(quoted(name), parts.join(QStringLiteral(", ")));
}

QString TableDef::addColumnSql(const QString& name) const
{
    // The parameter hides the table's own name, hence this->name. On a table that already has
    // rows, SQLite refuses a NOT NULL column without a non-null default.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(this->name, column(name).definitionSql());
}

Companion::Companion(const TableDef& table)
    : m_table(&table)
    , m_values(table.columns.size())
{
}

Companion& Companion::set(const QString& column, SqlValue value)
{
    // An unknown column throws; setting a column twice keeps the last value.
    m_values[size_t(m_table->requireIndex(column))] = std::move(value);
    return *this;
}

Companion& Companion::setRowid(qint64 rowid)
{
    m_rowid = rowid;
    return *this;
}

bool Companion::isPresent(const QString& column) const
{
    // An unknown column counts as absent here instead of throwing. A column set to NULL is
    // present.
    const int i = m_table->indexOf(column);
    return i >= 0 && m_values[size_t(i)].has_value();
}

const SqlValue& Companion::value(const QString& column) const
{
    // Shared result for absent and unknown columns, so only isPresent can tell an absent value
    // from a NULL that was set.
    static const SqlValue null;
    const int i = m_table->indexOf(column);
    return i >= 0 && m_values[size_t(i)] ? *m_values[size_t(i)] : null;
}

std::vector<std::pair<QString, SqlValue>> Companion::toColumns() const
{
    std::vector<std::pair<QString, SqlValue>> out;
    // Absent columns are left out, so an update built from these pairs does not touch them, while
    // a present NULL is passed on.
    for (size_t i = 0; i < m_values.size(); ++i)
        if (m_values[i])
            out.emplace_back(m_table->columns[i].name, *m_values[i]);
    if (m_rowid)
        out.emplace_back(QStringLiteral("rowid"), SqlValue(*m_rowid));
    return out;
}

QString Companion::toString() const
{
    QStringList fields;
    for (size_t i = 0; i < m_values.size(); ++i) {
        const auto& c = m_table->columns[i];
        fields << c.field + QStringLiteral(": ")
                + (m_values[i] ? QStringLiteral("Value(") + displayValue(c, *m_values[i]) + QLatin1Char(')')
                               : QStringLiteral("Value.absent()"));
    }
    // With a single integer key the rowid is that key column, which is already listed.
    if (!m_table->hasSingleIntegerKey())
        fields << QStringLiteral("rowid: ")
                + (m_rowid ? QStringLiteral("Value(%1)").arg(*m_rowid) : QStringLiteral("Value.absent()"));
    return m_table->companionClass + QLatin1Char('(') + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

TableRow TableRow::map(const TableDef& table, const SqlRow& row, const QString& prefix)
{
    TableRow out;
    out.m_table = &table;
    out.m_values.reserve(table.columns.size());
    const auto& cells = row.cells();
    // A select of whole tables lists each table's columns in table order,
    // one table after another: the cell after the last one found is tried
    // first, and only a miss looks through the row.
    size_t next = 0;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const auto& c = table.columns[i];
        const QString key = prefix.isEmpty() ? c.name : prefix + QLatin1Char('.') + c.name;
        // For columns a, b and cells b, a: a misses at 0 and is found at 1, leaving next at 2; b
        // then starts past the end, restarts at 0 and is found there.
        if (next >= cells.size() || cells[next].first != key) {
            next = 0;
            while (next < cells.size() && cells[next].first != key)
                ++next;
        }
        // A column missing from the result is read as NULL: fine for a nullable column, an
        // exception below for any other.
        const SqlValue* found = next < cells.size() ? &cells[next++].second : nullptr;
        SqlValue v = found ? *found : SqlValue();
        if (v.isNull() && !c.nullable)
            throw DatabaseStateError(QStringLiteral("Null check operator used on a null value (%1.%2)").arg(table.name, c.name));
        out.m_values.push_back(std::move(v));
    }
    return out;
}

const SqlValue& TableRow::value(const QString& column) const
{
    return m_values[size_t(m_table->requireIndex(column))];
}

std::vector<std::pair<QString, SqlValue>> TableRow::toColumns() const
{
    std::vector<std::pair<QString, SqlValue>> out;
    // NULLs are dropped, so unlike Companion::toColumns these pairs cannot clear a column.
    for (size_t i = 0; i < m_values.size(); ++i)
        if (!m_values[i].isNull())
            out.emplace_back(m_table->columns[i].name, m_values[i]);
    return out;
}

nlohmann::ordered_json TableRow::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (size_t i = 0; i < m_values.size(); ++i) {
        const auto& c = m_table->columns[i];
        const auto& v = m_values[i];
        // ordered_json keeps its members in a vector, so this reference must not be used after the
        // next key is added.
        auto& slot = json[c.field.toStdString()];
        // Stored seconds become milliseconds: 1700000000 is written as 1700000000000.
        if (v.isNull())
            slot = nullptr;
        else if (c.type == ColumnType::dateTime)
            slot = v.toInt() * 1000;
        else if (c.type == ColumnType::boolean)
            slot = v.toBool();
        else if (c.type == ColumnType::integer)
            slot = v.toInt();
        else if (c.type == ColumnType::real)
            slot = v.toReal();
        else if (c.type == ColumnType::blob) {
            // Written as an array of numbers. The cast to quint8 keeps byte 0xFF at 255 where a
            // plain char could give -1.
            slot = nlohmann::ordered_json::array();
            for (const char byte : v.toBlob())
                slot.push_back(int(quint8(byte)));
        } else
            slot = v.toText().toStdString();
    }
    return json;
}

QString TableRow::toString() const
{
    QStringList fields;
    for (size_t i = 0; i < m_values.size(); ++i)
        fields << m_table->columns[i].field + QStringLiteral(": ") + displayValue(m_table->columns[i], m_values[i]);
    return m_table->rowClass + QLatin1Char('(') + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

size_t TableRow::hash() const
{
    size_t seed = qHash(m_table ? m_table->name : QString());
    for (const auto& v : m_values)
        seed = seed * 31 + std::visit([](const auto& x) -> size_t {
                   using X = std::decay_t<decltype(x)>;
                   // An empty value adds 0, but the seed is still multiplied by 31, so the
                   // position of later values keeps its effect.
                   if constexpr (std::is_same_v<X, std::monostate>)
                       return 0;
                   else
                       return qHash(x);
               },
                                      v.raw());
    return seed;
}

bool TableRow::operator==(const TableRow& other) const
{
    // Tables are compared by address: rows mapped through two separate TableDef objects differ
    // even if the contents match.
    return m_table == other.m_table && m_values == other.m_values;
}

void verifyWrite(const Companion& values, bool isInsert)
{
    const TableDef& table = values.table();
    QStringList failures;
    for (const auto& c : table.columns) {
        // A NULL in a required column fails for inserts and updates alike. A missing column fails
        // only for inserts, so an update may carry just the columns it changes.
        if (values.isPresent(c.name)) {
            if (values.value(c.name).isNull() && !c.nullable)
                failures << QStringLiteral("• %1: This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.\n").arg(c.field);
        } else if (isInsert && table.isRequiredOnInsert(c)) {
            failures << QStringLiteral("• %1: This value was required, but isn't present\n").arg(c.field);
        }
    }
    // Thrown after the loop, so that one message lists every failing column.
    if (!failures.isEmpty())
        throw InvalidDataException(QStringLiteral("Sorry, ") + values.toString()
                                   + QStringLiteral(" cannot be used for that because: \n") + failures.join(QString()));
}

} // namespace korvel
