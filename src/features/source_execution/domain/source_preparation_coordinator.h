#pragma once

#include "features/source_execution/domain/source_preparation_step_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

class ProcessWorkAdmissionGate;
class SourcePreparationPermitPool;
class SourcePreparationSteps;

// Decides which durable execution gets the next preparation step and when:
// executions take turns in arrival order, at most two steps run at once,
// each under a permit of the shared pool, and an execution goes back to the
// end of the queue only when its step says more can be done now.
class SourcePreparationCoordinator final : public QObject {
    Q_OBJECT
public:
    // Gets an execution id, or "admission-recovery", with what failed.
    using ErrorSink = std::function<void(const QString& label, std::exception_ptr error)>;

    static constexpr int kMaxConcurrentSteps = 2;
    static inline const QString kAdmissionRecoveryLabel = QStringLiteral("admission-recovery");

    // Each step runs under a permit of `permits` while `gate` admits work;
    // a failed step is told to `errorSink`. Every part is required and a
    // missing one throws std::invalid_argument, naming it.
    SourcePreparationCoordinator(std::shared_ptr<SourcePreparationSteps> steps,
                                 std::shared_ptr<SourcePreparationPermitPool> permits,
                                 std::shared_ptr<ProcessWorkAdmissionGate> gate, ErrorSink errorSink,
                                 QObject* parent = nullptr);
    ~SourcePreparationCoordinator() override;

    // Schedules a step; a running execution gets one more step after its
    // current one. Blank ids and calls after dispose() do nothing.
    void notify(const QString& executionId);
    bool isIdle() const { return m_inFlight == 0 && m_queue.empty(); }
    // Completes once nothing is queued or running.
    QCoro::Task<> whenIdle();
    // Notifies every execution the steps can recover, in their order.
    QCoro::Task<> recover();
    // Stops queueing; steps in flight finish, and the last completes the idle waiters.
    void dispose();

    int inFlightCount() const { return m_inFlight; }

private:
    struct IdleAwaiter {
        SourcePreparationCoordinator& owner;
        bool await_ready() const { return owner.isIdle(); }
        void await_suspend(std::coroutine_handle<> handle) { owner.m_idleWaiters.push_back(handle); }
        void await_resume() {}
    };

    void pump();
    QCoro::Task<> runOne(QString executionId);
    void completeIdleWaiters();
    void onWorkAdmissionChanged();
    bool gateClosed() const;
    QCoro::Task<> recoverAfterReopening();
    void requeue(const QString& executionId);

    std::shared_ptr<SourcePreparationSteps> m_steps;
    std::shared_ptr<SourcePreparationPermitPool> m_permits;
    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
    ErrorSink m_errorSink;
    bool m_admissionClosed = false;
    std::deque<QString> m_queue;
    QSet<QString> m_queued;
    QSet<QString> m_running;
    QSet<QString> m_dirty;
    std::vector<std::coroutine_handle<>> m_idleWaiters;
    int m_inFlight = 0;
    bool m_disposed = false;
};

} // namespace korvel
