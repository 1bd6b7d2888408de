#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace korvel {

// Enumerations stored by name keep their names in declaration order, so the
// value's number is its position in the table.
template <class E, std::size_t N>
struct EnumNameTable {
    std::array<const char*, N> names;
};

template <class E, std::size_t N>
QString enumName(const EnumNameTable<E, N>& names, E value)
{
    const auto i = static_cast<std::size_t>(value);
    return i < N ? QString::fromLatin1(names.names[i]) : QString();
}

// Exact, case-sensitive lookup.
template <class E, std::size_t N>
std::optional<E> enumFromName(const EnumNameTable<E, N>& names, const QString& name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names.names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

} // namespace korvel
