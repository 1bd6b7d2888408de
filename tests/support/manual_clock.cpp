/*
 * Runs timers against a hand-set clock, so callbacks fire only inside advance(), on its caller's
 * thread. Adding a timer stores its due time under a fresh id, and the returned handle removes
 * that entry when cancelled or destroyed. A dropped handle therefore means the timer never fires.
 */
#include "support/manual_clock.h"

namespace korvel::test {

class ManualTimerHandle final : public TimerSource::Handle {
public:
    ManualTimerHandle(ManualTimerSource& source, uint64_t id)
        : m_source(source)
        , m_id(id)
    {
    }
    ~ManualTimerHandle() override { cancel(); }
    // Does nothing once a single shot has fired, since ids aren't reused.
    void cancel() override { m_source.m_timers.erase(m_id); }

private:
    // The source must outlive its handles, whose destructors reach into it.
    ManualTimerSource& m_source;
    uint64_t m_id;
};

ManualTimerSource::ManualTimerSource(std::shared_ptr<ManualClock> clock)
    : m_clock(std::move(clock))
{
}

std::unique_ptr<TimerSource::Handle> ManualTimerSource::add(Microseconds delay, Microseconds interval, Callback callback)
{
    const uint64_t id = m_nextId++;
    m_timers.emplace(id, Timer{m_clock->now() + delay, interval, std::move(callback)});
    return std::make_unique<ManualTimerHandle>(*this, id);
}

std::unique_ptr<TimerSource::Handle> ManualTimerSource::singleShot(Microseconds delay, Callback callback)
{
    // A zero interval marks a timer that advance() erases after one run.
    return add(delay, Microseconds::zero(), std::move(callback));
}

std::unique_ptr<TimerSource::Handle> ManualTimerSource::periodic(Microseconds interval, Callback callback)
{
    return add(interval, interval, std::move(callback));
}

std::optional<Microseconds> ManualTimerSource::untilNextDue() const
{
    std::optional<Instant> earliest;
    for (const auto& [id, timer] : m_timers)
        if (!earliest || timer.due < *earliest)
            earliest = timer.due;
    if (!earliest)
        return std::nullopt;
    return std::chrono::duration_cast<Microseconds>(*earliest - m_clock->now());
}

void ManualTimerSource::advance(Microseconds by)
{
    const Instant end = m_clock->now() + by;
    // Searches afresh each round, because a callback may add or cancel timers; one added with a
    // due time up to `end` still runs in this call.
    while (true) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_timers.end())
            break;
        m_clock->set(next->second.due);
        // Copied, as the entry may be erased before or during the call.
        auto callback = next->second.callback;
        // Counts from the due time: with interval 10, advancing 25 from the start fires at 10 and
        // 20, leaving 30 due.
        if (next->second.interval > Microseconds::zero())
            next->second.due += next->second.interval;
        else
            m_timers.erase(next);
        callback();
    }
    m_clock->set(end);
}

} // namespace korvel::test
