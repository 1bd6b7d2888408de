#pragma once

#include <QHashFunctions>
#include <QtGlobal>
#include <compare>
#include <concepts>
#include <limits>
#include <optional>

namespace korvel {

// An optional whole number in 8 bytes, read as a std::optional<qint64> is
// read: a download record carries several that most rows lack, and
// std::optional's flag doubles each of them. The lowest qint64 stands for
// none, so it is the one value this cannot hold; no count, index or time in
// milliseconds comes near it. Absent orders before every value, as with
// std::optional.
class OptionalInteger final {
public:
    constexpr OptionalInteger() noexcept = default;
    constexpr OptionalInteger(std::nullopt_t) noexcept {}
    constexpr OptionalInteger(qint64 value) noexcept : m_value(value) {}
    constexpr OptionalInteger(const std::optional<qint64>& value) noexcept : m_value(value ? *value : kNone) {}

    constexpr bool has_value() const noexcept { return m_value != kNone; }
    constexpr explicit operator bool() const noexcept { return has_value(); }
    constexpr const qint64& operator*() const noexcept { return m_value; }
    constexpr const qint64& value() const {
        if (!has_value())
            throw std::bad_optional_access();
        return m_value;
    }
    constexpr qint64 value_or(qint64 fallback) const noexcept { return has_value() ? m_value : fallback; }
    constexpr void reset() noexcept { m_value = kNone; }
    constexpr qint64& emplace(qint64 value) noexcept { return m_value = value; }

    constexpr operator std::optional<qint64>() const noexcept {
        return has_value() ? std::optional<qint64>(m_value) : std::nullopt;
    }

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

private:
    static constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    qint64 m_value = kNone;
};

} // namespace korvel
