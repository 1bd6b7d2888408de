#pragma once

#include <QHash>
#include <optional>

namespace korvel {

// Folds one more field into a running hash, in declaration order.
template <class T>
void hashCombine(size_t& seed, const T& value)
{
    using ::qHash;
    seed ^= qHash(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
void hashCombine(size_t& seed, const std::optional<T>& value)
{
    hashCombine(seed, value.has_value());
    if (value)
        hashCombine(seed, *value);
}

} // namespace korvel
