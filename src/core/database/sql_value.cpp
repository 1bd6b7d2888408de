/*
 * Converts a stored SQLite value to the type a caller asks for and looks up row cells by column
 * name. Each conversion tests which alternative the variant holds and falls back to zero or empty,
 * so a mismatch never throws; only a missing column name does.
 */
#include "core/database/sql_value.h"

#include <stdexcept>

namespace korvel {

// Reals lose their fraction, so 2.9 gives 2. Text that is not wholly a number, such as "12abc",
// gives 0, as do blobs and NULL.
qint64 SqlValue::toInt() const
{
    if (const auto* i = std::get_if<qint64>(&m_value))
        return *i;
    if (const auto* d = std::get_if<double>(&m_value))
        return qint64(*d);
    if (const auto* s = std::get_if<QString>(&m_value))
        return s->trimmed().toLongLong();
    return 0;
}

double SqlValue::toReal() const
{
    if (const auto* d = std::get_if<double>(&m_value))
        return *d;
    if (const auto* i = std::get_if<qint64>(&m_value))
        return double(*i);
    if (const auto* s = std::get_if<QString>(&m_value))
        return s->trimmed().toDouble();
    return 0;
}

QString SqlValue::toText() const
{
    if (const auto* s = std::get_if<QString>(&m_value))
        return *s;
    if (const auto* i = std::get_if<qint64>(&m_value))
        return QString::number(*i);
    // Keeps six significant digits: 1234567.0 becomes "1.23457e+06".
    if (const auto* d = std::get_if<double>(&m_value))
        return QString::number(*d);
    if (const auto* b = std::get_if<QByteArray>(&m_value))
        return QString::fromUtf8(*b);
    return {};
}

QByteArray SqlValue::toBlob() const
{
    if (const auto* b = std::get_if<QByteArray>(&m_value))
        return *b;
    return toText().toUtf8();
}

QString SqlValue::display() const
{
    if (isNull())
        return QStringLiteral("null");
    if (const auto* b = std::get_if<QByteArray>(&m_value)) {
        QStringList bytes;
        // The cast keeps bytes unsigned, so 0x01 0xFF prints as "[1, 255]".
        for (const char c : *b)
            bytes << QString::number(quint8(c));
        return QStringLiteral("[") + bytes.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    return toText();
}

// With repeated column names the first wins; the others are reachable by index.
const SqlValue* SqlRow::find(const QString& name) const
{
    for (const auto& [key, value] : m_cells)
        if (key == name)
            return &value;
    return nullptr;
}

bool SqlRow::contains(const QString& name) const { return find(name) != nullptr; }

const SqlValue& SqlRow::operator[](const QString& name) const
{
    if (const SqlValue* value = find(name))
        return *value;
    throw std::out_of_range("result row has no column " + name.toStdString());
}

} // namespace korvel
