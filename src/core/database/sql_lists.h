#pragma once

#include "core/database/sql_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QStringList>
#include <algorithm>

namespace korvel {

// "?first, ?first+1, ..." for `count` parameters.
inline QString placeholders(int first, int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?%1").arg(first + i);
    return marks.join(QStringLiteral(", "));
}

// The values without repeats, in their first order.
template <class T>
QList<T> distinct(const QList<T>& values)
{
    QList<T> out;
    for (const auto& v : values)
        if (!out.contains(v))
            out.push_back(v);
    return out;
}

// Calls `each` with consecutive slices of at most `size` values, so a list of
// any length stays below SQLite's limit on bound parameters.
template <class T, class F>
void forChunks(const QList<T>& values, int size, F&& each)
{
    for (qsizetype start = 0; start < values.size(); start += size)
        each(values.mid(start, std::min<qsizetype>(size, values.size() - start)));
}

// The array as one bound text that `json_each(?n)` reads row by row: a
// list of any length, or of rows of several values, in one statement.
inline QString jsonEachText(const QJsonArray& values)
{
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

template <class T>
SqlArgs toArgs(const QList<T>& values)
{
    SqlArgs args;
    for (const auto& v : values)
        args.push_back(SqlValue(v));
    return args;
}

} // namespace korvel

#include "core/database/table_schema.h"

namespace korvel {

// "a.col AS "a.col", ..." so that TableRow::map reads a joined row under the prefix.
inline QString prefixedColumns(const TableDef& table, const QString& alias)
{
    QStringList columns;
    for (const auto& c : table.columns)
        columns << QStringLiteral("%1.\"%2\" AS \"%1.%2\"").arg(alias, c.name);
    return columns.join(QStringLiteral(", "));
}

} // namespace korvel
