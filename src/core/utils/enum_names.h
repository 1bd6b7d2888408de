#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace korvel {

// Enums stored by name keep their names in declaration order, so a value's
// number is its position in the table.
template <class E, std::size_t N>
struct EnumNameTable {
    std::array<const char*, N> names;
};

// A value outside the table is the caller's fault: it throws std::out_of_range
// rather than giving a blank name that would be stored.
template <class E, std::size_t N>
QString enumName(const EnumNameTable<E, N>& table, E value)
{
    return QString::fromLatin1(table.names.at(static_cast<std::size_t>(value)));
}

// Exact, case-sensitive lookup.
template <class E, std::size_t N>
std::optional<E> enumFromName(const EnumNameTable<E, N>& table, const QString& name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(table.names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

} // namespace korvel
