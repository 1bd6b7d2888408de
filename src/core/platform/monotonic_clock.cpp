/*
 * Measures elapsed time from the steady clock, or by summing the forward steps of an injected
 * clock.
 */
#include "core/platform/monotonic_clock.h"

namespace korvel {

Microseconds SteadyMonotonicClock::elapsed() const
{
    return std::chrono::duration_cast<Microseconds>(std::chrono::steady_clock::now() - m_start);
}

ForwardOnlyClock::ForwardOnlyClock(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock))
    , m_last(m_clock->now())
{
}

Microseconds ForwardOnlyClock::elapsed() const
{
    const Instant now = m_clock->now();
    if (now > m_last)
        m_elapsed += now - m_last;
    // Follows backward jumps too: readings 10, 4, 7 add 0, then 3.
    m_last = now;
    return m_elapsed;
}

} // namespace korvel
