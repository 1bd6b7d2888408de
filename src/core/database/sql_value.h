#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace korvel {

// One SQLite value: NULL, integer, real, text or blob.
class SqlValue {
public:
    SqlValue() = default;
    SqlValue(std::nullptr_t) { }
    SqlValue(int v) : m_value(qint64(v)) { }
    SqlValue(qint64 v) : m_value(v) { }
    SqlValue(bool v) : m_value(qint64(v ? 1 : 0)) { }
    SqlValue(double v) : m_value(v) { }
    SqlValue(QString v) : m_value(std::move(v)) { }
    SqlValue(const char* v) : m_value(QString::fromUtf8(v)) { }
    SqlValue(QByteArray v) : m_value(std::move(v)) { }
    // Date-times are stored as whole Unix seconds.
    SqlValue(const QDateTime& v) : m_value(qint64(v.toSecsSinceEpoch())) { }
    template <class T>
    SqlValue(const std::optional<T>& v)
    {
        if (v)
            *this = SqlValue(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    bool isReal() const { return std::holds_alternative<double>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isBlob() const { return std::holds_alternative<QByteArray>(m_value); }

    qint64 toInt() const;
    double toReal() const;
    QString toText() const;
    QByteArray toBlob() const;
    bool toBool() const { return toInt() != 0; }
    // Local date-time at second precision.
    QDateTime toDateTime() const { return QDateTime::fromSecsSinceEpoch(toInt()); }

    std::optional<qint64> optInt() const { return isNull() ? std::nullopt : std::optional(toInt()); }
    std::optional<QString> optText() const { return isNull() ? std::nullopt : std::optional(toText()); }
    std::optional<QDateTime> optDateTime() const
    {
        return isNull() ? std::nullopt : std::optional(toDateTime());
    }

    // The value as the system prints it in text forms.
    QString display() const;

    bool operator==(const SqlValue& other) const { return m_value == other.m_value; }

    const auto& raw() const { return m_value; }

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> m_value;
};

using SqlArgs = std::vector<SqlValue>;

// One result row: values under their result column names, in result order.
class SqlRow {
public:
    void reserve(int columns) { m_cells.reserve(size_t(columns)); }
    void append(QString name, SqlValue value) { m_cells.emplace_back(std::move(name), std::move(value)); }
    // The value under the name, none when the result has no such column.
    const SqlValue* find(const QString& name) const;
    bool contains(const QString& name) const;
    // The value under the name; throws when the result has no such column.
    const SqlValue& operator[](const QString& name) const;
    const SqlValue& at(int index) const { return m_cells.at(size_t(index)).second; }
    int size() const { return int(m_cells.size()); }
    const std::vector<std::pair<QString, SqlValue>>& cells() const { return m_cells; }

private:
    std::vector<std::pair<QString, SqlValue>> m_cells;
};

using SqlRows = std::vector<SqlRow>;

} // namespace korvel
