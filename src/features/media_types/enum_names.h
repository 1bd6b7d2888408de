#pragma once

#include <QString>
#include <array>
#include <optional>

namespace korvel {

// Enums stored by value name keep their names in declaration order in one
// array; these two helpers turn values into names and back (exact match).
template <class E, size_t N> QString enumName(const std::array<const char*, N>& names, E value) {
    return QString::fromLatin1(names.at(static_cast<size_t>(value)));
}

template <class E, size_t N>
std::optional<E> enumFromName(const std::array<const char*, N>& names, const QString& text) {
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(names[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

} // namespace korvel
