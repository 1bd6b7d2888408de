#pragma once

#include "core/platform/timer_source.h"

#include <QCoroTask>
#include <coroutine>
#include <memory>
#include <vector>

namespace korvel {

// Delays that their owner can end early. Closing resumes every waiter at
// once, and a wait asked for afterwards ends at once: a coroutine pausing
// here finishes when its owner goes, instead of waiting for a timer that an
// event loop which has ended never fires.
class InterruptibleDelays final {
public:
    explicit InterruptibleDelays(std::shared_ptr<TimerSource> timers);
    ~InterruptibleDelays();
    InterruptibleDelays(const InterruptibleDelays&) = delete;
    InterruptibleDelays& operator=(const InterruptibleDelays&) = delete;

    // True once the delay ran out; false when closed first.
    QCoro::Task<bool> wait(Microseconds delay);
    // Resumes the waiters from inside this call. Idempotent.
    void close();
    bool isClosed() const { return m_closed; }

private:
    struct Pending;
    struct Awaiter;

    std::shared_ptr<TimerSource> m_timers;
    std::vector<std::weak_ptr<Pending>> m_pending;
    bool m_closed = false;
};

} // namespace korvel
