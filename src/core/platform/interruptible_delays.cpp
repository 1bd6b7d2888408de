#include "core/platform/interruptible_delays.h"

#include <algorithm>

namespace korvel {

struct InterruptibleDelays::Pending {
    std::coroutine_handle<> waiter;
    std::unique_ptr<TimerSource::Handle> timer;
    bool ended = false;
    bool ranOut = false;

    void end(bool elapsed)
    {
        if (ended)
            return;
        ended = true;
        ranOut = elapsed;
        timer.reset();
        waiter.resume();
    }
};

struct InterruptibleDelays::Awaiter {
    std::shared_ptr<Pending> pending;
    TimerSource& timers;
    Microseconds delay;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> resume)
    {
        pending->waiter = resume;
        const std::weak_ptr<Pending> weak = pending;
        pending->timer = timers.singleShot(delay, [weak] {
            // The resumed coroutine may end and take its own hold with it.
            if (const std::shared_ptr<Pending> alive = weak.lock())
                alive->end(true);
        });
    }
    void await_resume() noexcept {}
};

InterruptibleDelays::InterruptibleDelays(std::shared_ptr<TimerSource> timers)
    : m_timers(std::move(timers))
{
}

InterruptibleDelays::~InterruptibleDelays() { close(); }

QCoro::Task<bool> InterruptibleDelays::wait(Microseconds delay)
{
    if (m_closed)
        co_return false;
    const auto pending = std::make_shared<Pending>();
    std::erase_if(m_pending, [](const std::weak_ptr<Pending>& entry) { return entry.expired(); });
    m_pending.push_back(pending);
    // Awaited as a named object: GCC 12 destroys an awaiter temporary twice.
    Awaiter awaiter{pending, *m_timers, delay};
    co_await std::move(awaiter);
    // Only the wait's own state is read here: its owner may be gone.
    co_return pending->ranOut;
}

void InterruptibleDelays::close()
{
    m_closed = true;
    const std::vector<std::weak_ptr<Pending>> pending = std::exchange(m_pending, {});
    for (const std::weak_ptr<Pending>& entry : pending)
        if (const std::shared_ptr<Pending> alive = entry.lock())
            alive->end(false);
}

} // namespace korvel
