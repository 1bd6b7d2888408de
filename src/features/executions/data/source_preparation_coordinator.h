#pragma once

#include "features/executions/data/source_preparation_step_outcome.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <coroutine>
#include <deque>
#include <vector>

namespace korvel {

// Decides which durable execution gets the next preparation step and when:
// executions take turns in arrival order, at most two steps run at once,
// and an execution goes back to the end of the queue only when its step says
// more can be done now. It runs nothing itself: its owner runs each step it
// hands out and reports how it ended.
class SourcePreparationCoordinator final {
public:
    static constexpr int kMaxConcurrentSteps = 2;

    SourcePreparationCoordinator() = default;
    SourcePreparationCoordinator(const SourcePreparationCoordinator&) = delete;
    SourcePreparationCoordinator& operator=(const SourcePreparationCoordinator&) = delete;
    ~SourcePreparationCoordinator();

    // Schedules a step; a running execution gets one more step after its
    // current one. Gives the executions whose step starts now: the caller
    // runs each and reports it through finished(). Blank ids and calls after
    // dispose() start nothing.
    [[nodiscard]] QStringList notify(const QString& executionId);
    // A step handed out has ended; gives the executions whose step starts now.
    [[nodiscard]] QStringList finished(const QString& executionId, SourcePreparationStepOutcome outcome);
    bool isIdle() const { return m_inFlight == 0 && m_queue.empty(); }
    // Completes once nothing is queued or running.
    QCoro::Task<> whenIdle();
    // Stops handing out steps; the steps in flight are still reported, and
    // the last completes the idle waiters.
    void dispose();

    int inFlightCount() const { return m_inFlight; }

private:
    struct IdleAwaiter {
        SourcePreparationCoordinator& owner;
        bool await_ready() const { return owner.isIdle(); }
        void await_suspend(std::coroutine_handle<> handle) { owner.m_idleWaiters.push_back(handle); }
        void await_resume() {}
    };

    QStringList startable();
    void completeIdleWaiters();
    void requeue(const QString& executionId);

    std::deque<QString> m_queue;
    QSet<QString> m_queued;
    QSet<QString> m_running;
    QSet<QString> m_dirty;
    std::vector<std::coroutine_handle<>> m_idleWaiters;
    int m_inFlight = 0;
    // Only refuses new steps; nothing waiting reads it.
    bool m_disposed = false;
};

} // namespace korvel
