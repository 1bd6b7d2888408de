/*
 * Turns types and values into text: TypeName<T>::get() gives the name a type shows, and
 * describeValue() gives the text of a value. Both handle nested types by recursion over the
 * element type, and describeValue() falls back on TypeName for a type it has no other text for.
 * The form is chosen at compile time, by specialisation or by the first if constexpr branch that
 * fits.
 */
#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace korvel {

// The name a data type shows in text forms such as "Result<int>.success(...)".
// Types of the system specialise it next to their definition.
template <class T>
struct TypeName {
    // A type without a specialisation reads as "Object".
    static QString get() { return QStringLiteral("Object"); }
};
template <>
struct TypeName<int> {
    static QString get() { return QStringLiteral("int"); }
};
template <>
struct TypeName<int64_t> {
    // The width is not shown: 64-bit integers carry the same name as int.
    static QString get() { return QStringLiteral("int"); }
};
template <>
struct TypeName<double> {
    static QString get() { return QStringLiteral("double"); }
};
template <>
struct TypeName<bool> {
    static QString get() { return QStringLiteral("bool"); }
};
template <>
struct TypeName<QString> {
    static QString get() { return QStringLiteral("String"); }
};
template <>
struct TypeName<std::monostate> {
    static QString get() { return QStringLiteral("void"); }
};
template <class T>
struct TypeName<std::vector<T>> {
    // Names nest: std::vector<std::optional<int>> gives "List<int?>".
    static QString get() { return QStringLiteral("List<") + TypeName<T>::get() + QLatin1Char('>'); }
};
template <class T>
struct TypeName<QList<T>> {
    static QString get() { return QStringLiteral("List<") + TypeName<T>::get() + QLatin1Char('>'); }
};
template <class T>
struct TypeName<std::optional<T>> {
    static QString get() { return TypeName<T>::get() + QLatin1Char('?'); }
};

QString valueText(const Json& value);

// Text form of a value: texts unquoted, lists in brackets, absent values "null".
template <class T>
QString describeValue(const T& value)
{
    // The order of the branches matters. QString has begin() and end() and would otherwise be
    // written as a list of characters, and bool is arithmetic and would come out as a number.
    if constexpr (std::is_same_v<T, QString>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else if constexpr (std::is_same_v<T, Json>)
        return valueText(value);
    else if constexpr (std::is_same_v<T, std::monostate>)
        return QStringLiteral("null");
    else if constexpr (requires { value.has_value(); *value; })
        return value ? describeValue(*value) : QStringLiteral("null");
    else if constexpr (requires { value.begin(); value.end(); }) {
        // Items go through describeValue() again, so a vector of optional ints holding 1 and
        // nothing gives "[1, null]"; an empty list gives "[]".
        QStringList parts;
        for (const auto& item : value)
            parts << describeValue(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    } else if constexpr (requires { value.toString(); })
        return value.toString();
    else
        return QStringLiteral("Instance of '") + TypeName<T>::get() + QLatin1Char('\'');
}

} // namespace korvel
