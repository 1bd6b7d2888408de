#pragma once

#include "core/platform/timer_source.h"

#include <QCoroTask>
#include <coroutine>
#include <memory>
#include <vector>

namespace korvel::bridge {

// A one-shot completion without a value that coroutines can await with a
// bound. Lives on one event loop.
class CompletionLatch final {
public:
    void complete();
    bool isCompleted() const { return m_completed; }
    // True when the latch completed, false when `limit` passed first.
    QCoro::Task<bool> wait(TimerSource& timers, Microseconds limit);

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        bool resumed = false;
        bool completed = false;
        std::unique_ptr<TimerSource::Handle> timer;
    };
    struct Awaiter;

    bool m_completed = false;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
};

} // namespace korvel::bridge
