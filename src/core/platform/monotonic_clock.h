#pragma once

#include "core/platform/clock.h"

#include <chrono>
#include <memory>

namespace korvel {

// Elapsed time that never runs backwards. Durations (cool-downs, waits,
// de-duplication windows) are measured on it; wall time is only for instants
// that are stored or sent.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // Time since an arbitrary fixed start.
    virtual Microseconds elapsed() const = 0;
};

class SteadyMonotonicClock final : public MonotonicClock {
public:
    Microseconds elapsed() const override;

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// A monotonic reading of an injected Clock: a jump back of the clock counts
// as no time passing, a later advance counts in full.
class ForwardOnlyClock final : public MonotonicClock {
public:
    explicit ForwardOnlyClock(std::shared_ptr<const Clock> clock);
    Microseconds elapsed() const override;

private:
    std::shared_ptr<const Clock> m_clock;
    mutable Instant m_last;
    mutable Microseconds m_elapsed{0};
};

} // namespace korvel
