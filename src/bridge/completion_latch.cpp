#include "bridge/completion_latch.h"

namespace korvel::bridge {

struct CompletionLatch::Awaiter {
    CompletionLatch& latch;
    TimerSource& timers;
    Microseconds limit;
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();

    bool await_ready() const noexcept { return latch.m_completed; }
    void await_suspend(std::coroutine_handle<> handle) {
        waiter->handle = handle;
        // Waiters whose bound passed go, so a latch waited on again and again
        // while it stays open does not grow.
        std::erase_if(latch.m_waiters, [](const std::shared_ptr<Waiter>& w) { return w->resumed; });
        latch.m_waiters.push_back(waiter);
        std::weak_ptr<Waiter> weak = waiter;
        waiter->timer = timers.singleShot(limit, [weak] {
            const auto w = weak.lock();
            if (w && !w->resumed) {
                w->resumed = true;
                w->handle.resume();
            }
        });
    }
    bool await_resume() const noexcept { return latch.m_completed && (waiter->completed || !waiter->handle); }
};

void CompletionLatch::complete() {
    if (m_completed) {
        return;
    }
    m_completed = true;
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (const auto& w : waiters) {
        if (!w->resumed) {
            w->resumed = true;
            w->completed = true;
            if (w->timer) {
                w->timer->cancel();
            }
            w->handle.resume();
        }
    }
}

QCoro::Task<bool> CompletionLatch::wait(TimerSource& timers, Microseconds limit) {
    // A named awaiter: GCC 12 destroys a temporary co_await operand twice.
    Awaiter awaiter{*this, timers, limit};
    co_return co_await std::move(awaiter);
}

} // namespace korvel::bridge
