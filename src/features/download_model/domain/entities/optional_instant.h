#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/sentinel_optional.h"

namespace korvel {

namespace detail {
struct NoInstant {
    static constexpr Instant value = Instant::min();
};
} // namespace detail

// A time that may be absent, in 8 bytes: a long history holds one in every
// download record and status row. The earliest time stands for none; no
// download is scheduled, settled or made then.
class OptionalInstant final : public SentinelOptional<Instant, detail::NoInstant> {
public:
    using SentinelOptional::SentinelOptional;

    friend constexpr bool operator==(const OptionalInstant& a, const OptionalInstant& b) noexcept {
        return a.m_value == b.m_value;
    }
    // Spelled out for std::optional, so that its own templates are never the better match.
    friend constexpr bool operator==(const OptionalInstant& a, const std::optional<Instant>& b) noexcept {
        return a == OptionalInstant(b);
    }
    friend constexpr bool operator==(const OptionalInstant& a, std::nullopt_t) noexcept { return !a.has_value(); }
};

} // namespace korvel
