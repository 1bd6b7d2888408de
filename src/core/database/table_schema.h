#pragma once

#include "core/database/sql_value.h"

#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace korvel {

// Logical column types and how they are stored.
enum class ColumnType { integer, text, boolean, dateTime, real, blob };

// The current Unix time in seconds, the default of date-time columns.
inline const QString kNowDefault = QStringLiteral("(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");

struct ColumnDef {
    QString name; // SQL name, snake_case
    QString field; // field name, lowerCamelCase
    ColumnType type;
    bool nullable = false;
    QString defaultSql; // text after DEFAULT: a literal, or an expression in parentheses
    QString constraint; // appended after the column
    bool autoIncrement = false;

    bool hasDefault() const { return !defaultSql.isEmpty(); }
    // The column's text inside a CREATE TABLE or ADD COLUMN.
    QString definitionSql() const;
};

// One table of the schema: its columns in declaration order, keys and constraints.
struct TableDef {
    QString name;
    QString tableClass;
    QString rowClass;
    QString companionClass; // empty when the table has none
    std::vector<ColumnDef> columns;
    QStringList primaryKey;
    std::vector<QStringList> uniqueKeys;
    QStringList constraints;

    int indexOf(const QString& column) const;
    // Like indexOf, but throws for an unknown column.
    int requireIndex(const QString& column) const;
    const ColumnDef& column(const QString& name) const;
    // Not nullable, no default, not auto-increment and not the sole integer key.
    bool isRequiredOnInsert(const ColumnDef& column) const;
    bool hasSingleIntegerKey() const;
    QString createSql() const;
    QString addColumnSql(const QString& column) const;
};

// Changed values of one row for a write: each column absent or present (present NULL clears it).
class Companion {
public:
    explicit Companion(const TableDef& table);
    Companion& set(const QString& column, SqlValue value);
    Companion& setRowid(qint64 rowid);
    bool isPresent(const QString& column) const;
    const SqlValue& value(const QString& column) const;
    // Present values under their SQL names, in column order.
    std::vector<std::pair<QString, SqlValue>> toColumns() const;
    QString toString() const;
    const TableDef& table() const { return *m_table; }

private:
    const TableDef* m_table;
    std::vector<std::optional<SqlValue>> m_values;
    std::optional<qint64> m_rowid;
};

// One immutable row of a table, read from a result.
class TableRow {
public:
    TableRow() = default;
    // Reads each column under "prefix.column" (or the bare name); NULL in a non-null column throws.
    static TableRow map(const TableDef& table, const SqlRow& row, const QString& prefix = {});

    const TableDef& table() const { return *m_table; }
    const SqlValue& value(const QString& column) const;
    qint64 integer(const QString& column) const { return value(column).toInt(); }
    QString text(const QString& column) const { return value(column).toText(); }
    bool boolean(const QString& column) const { return value(column).toBool(); }
    QDateTime dateTime(const QString& column) const { return value(column).toDateTime(); }
    std::optional<qint64> optInteger(const QString& column) const { return value(column).optInt(); }
    std::optional<QString> optText(const QString& column) const { return value(column).optText(); }
    std::optional<QDateTime> optDateTime(const QString& column) const { return value(column).optDateTime(); }

    // Every non-null field under its SQL name.
    std::vector<std::pair<QString, SqlValue>> toColumns() const;
    // Keyed by field names; date-times as milliseconds since the epoch.
    nlohmann::ordered_json toJson() const;
    QString toString() const;
    size_t hash() const;
    bool operator==(const TableRow& other) const;

private:
    const TableDef* m_table = nullptr;
    std::vector<SqlValue> m_values;
};

// Verification before a write; throws InvalidDataException naming every failing field.
void verifyWrite(const Companion& values, bool isInsert);

} // namespace korvel
