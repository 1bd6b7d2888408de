#pragma once

#include "core/platform/clock.h"

#include <optional>

namespace korvel {

// A time that may be absent, held in the room of the time alone and read as
// a std::optional<Instant> is read: a long history holds one in every
// download record and status row, and std::optional's flag doubles each.
// The earliest time stands for none, so it is the one time this cannot
// hold; no download is scheduled, settled or made then.
class OptionalInstant final {
public:
    constexpr OptionalInstant() noexcept = default;
    constexpr OptionalInstant(std::nullopt_t) noexcept {}
    constexpr OptionalInstant(Instant at) noexcept : m_at(at) {}
    constexpr OptionalInstant(const std::optional<Instant>& at) noexcept : m_at(at.value_or(kNone)) {}

    constexpr bool has_value() const noexcept { return m_at != kNone; }
    constexpr explicit operator bool() const noexcept { return has_value(); }
    constexpr const Instant& operator*() const noexcept { return m_at; }
    constexpr const Instant* operator->() const noexcept { return &m_at; }
    constexpr const Instant& value() const {
        if (!has_value())
            throw std::bad_optional_access();
        return m_at;
    }
    constexpr Instant value_or(Instant fallback) const noexcept { return has_value() ? m_at : fallback; }
    constexpr void reset() noexcept { m_at = kNone; }

    constexpr operator std::optional<Instant>() const noexcept {
        return has_value() ? std::optional<Instant>(m_at) : std::nullopt;
    }

    friend constexpr bool operator==(const OptionalInstant& a, const OptionalInstant& b) noexcept {
        return a.m_at == b.m_at;
    }
    // Spelled out for std::optional, so that its own templates are never the better match.
    friend constexpr bool operator==(const OptionalInstant& a, const std::optional<Instant>& b) noexcept {
        return a == OptionalInstant(b);
    }
    friend constexpr bool operator==(const OptionalInstant& a, std::nullopt_t) noexcept { return !a.has_value(); }

private:
    static constexpr Instant kNone = Instant::min();
    Instant m_at = kNone;
};

} // namespace korvel
