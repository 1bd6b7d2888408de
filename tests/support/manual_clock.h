#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"

#include <map>
#include <memory>
#include <optional>

namespace korvel::test {

// A clock that moves only when told.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start = Instant(std::chrono::seconds(1'700'000'000)))
        : m_now(start)
    {
    }
    Instant now() const override { return m_now; }
    void set(Instant instant) { m_now = instant; }
    void advance(Microseconds by) { m_now += by; }

private:
    Instant m_now;
};

// Timers that fire, in due order, when the test advances time.
class ManualTimerSource final : public TimerSource {
public:
    explicit ManualTimerSource(std::shared_ptr<ManualClock> clock);
    std::unique_ptr<Handle> singleShot(Microseconds delay, Callback callback) override;
    std::unique_ptr<Handle> periodic(Microseconds interval, Callback callback) override;

    // Moves the clock forward, firing every timer that falls due on the way.
    void advance(Microseconds by);
    size_t pendingCount() const { return m_timers.size(); }
    // How long until the earliest pending timer falls due; none when none waits.
    std::optional<Microseconds> untilNextDue() const;
    const std::shared_ptr<ManualClock>& clock() const { return m_clock; }

private:
    struct Timer {
        Instant due;
        Microseconds interval; // zero for single shots
        Callback callback;
    };
    friend class ManualTimerHandle;
    std::unique_ptr<Handle> add(Microseconds delay, Microseconds interval, Callback callback);

    std::shared_ptr<ManualClock> m_clock;
    std::map<uint64_t, Timer> m_timers;
    uint64_t m_nextId = 1;
};

} // namespace korvel::test
