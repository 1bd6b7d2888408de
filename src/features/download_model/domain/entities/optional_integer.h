#pragma once

#include "features/download_model/domain/entities/sentinel_optional.h"

#include <QHashFunctions>
#include <QtGlobal>
#include <compare>
#include <concepts>
#include <limits>
#include <optional>

namespace korvel {

namespace detail {
struct NoInteger {
    static constexpr qint64 value = std::numeric_limits<qint64>::min();
};
} // namespace detail

// An optional whole number in 8 bytes, read as a std::optional<qint64> is
// read: a download record carries several that most rows lack, and
// std::optional's flag doubles each of them. The lowest qint64 stands for
// none, so it is the one value this cannot hold; no count, index or time in
// milliseconds comes near it. Absent orders before every value, as with
// std::optional.
class OptionalInteger final : public SentinelOptional<qint64, detail::NoInteger> {
public:
    using SentinelOptional::SentinelOptional;

    friend constexpr bool operator==(const OptionalInteger& a, const OptionalInteger& b) noexcept {
        return a.m_value == b.m_value;
    }
    friend constexpr std::strong_ordering operator<=>(const OptionalInteger& a, const OptionalInteger& b) noexcept {
        return a.m_value <=> b.m_value;
    }
    // Spelled out for std::optional, so that its own templates, which would
    // compare two absent values as different, are never the better match.
    friend constexpr bool operator==(const OptionalInteger& a, const std::optional<qint64>& b) noexcept {
        return a == OptionalInteger(b);
    }
    friend constexpr std::strong_ordering operator<=>(const OptionalInteger& a,
                                                      const std::optional<qint64>& b) noexcept {
        return a <=> OptionalInteger(b);
    }
    friend constexpr bool operator==(const OptionalInteger& a, std::nullopt_t) noexcept { return !a.has_value(); }
    // A plain number of any width: present and equal, as with std::optional.
    template <std::integral Number>
    friend constexpr bool operator==(const OptionalInteger& a, Number b) noexcept {
        return a.has_value() && a.m_value == qint64(b);
    }
    template <std::integral Number>
    friend constexpr std::strong_ordering operator<=>(const OptionalInteger& a, Number b) noexcept {
        return a.has_value() ? a.m_value <=> qint64(b) : std::strong_ordering::less;
    }
    friend size_t qHash(const OptionalInteger& value, size_t seed = 0) noexcept {
        return value ? ::qHash(*value, seed) : seed;
    }

};

} // namespace korvel
