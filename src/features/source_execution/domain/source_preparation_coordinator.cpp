/*
 * Runs preparation steps for executions from a first-in, first-out queue. notify queues an id,
 * pump starts steps while slots are free, and runOne awaits one step, then frees its slot and
 * pumps again, which keeps the queue moving. An id is queued at most once, and a notification that
 * arrives during its step is kept as a dirty mark. When the gate reopens, the recoverable
 * executions are notified again.
 */
#include "features/source_execution/domain/source_preparation_coordinator.h"

#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/source_execution/domain/source_preparation_permit_pool.h"
#include "features/source_execution/domain/source_preparation_steps.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <stdexcept>

namespace korvel {

SourcePreparationCoordinator::SourcePreparationCoordinator(std::shared_ptr<SourcePreparationSteps> steps,
                                                           std::shared_ptr<SourcePreparationPermitPool> permits,
                                                           std::shared_ptr<ProcessWorkAdmissionGate> gate,
                                                           ErrorSink errorSink, QObject* parent)
    : QObject(parent)
    , m_steps(requiredPort(std::move(steps), "SourcePreparationCoordinator", "SourcePreparationSteps"))
    , m_permits(requiredPort(std::move(permits), "SourcePreparationCoordinator", "SourcePreparationPermitPool"))
    , m_gate(requiredPort(std::move(gate), "SourcePreparationCoordinator", "ProcessWorkAdmissionGate"))
    , m_errorSink(std::move(errorSink))
{
    if (!m_errorSink)
        throw std::invalid_argument("SourcePreparationCoordinator: the error sink is required");
    // The starting state is recorded so that the first change signal can be told apart as a
    // reopening or not.
    m_admissionClosed = gateClosed();
    connect(m_gate.get(), &ProcessWorkAdmissionGate::changed, this,
                &SourcePreparationCoordinator::onWorkAdmissionChanged);
}

SourcePreparationCoordinator::~SourcePreparationCoordinator()
{
    // dispose leaves the waiters alone while steps are in flight, and those steps no longer touch
    // this object once it is gone, so the waiters are released here.
    dispose();
    completeIdleWaiters();
}

bool SourcePreparationCoordinator::gateClosed() const
{
    return m_gate->installLeaseHeld() || m_gate->quitLeaseHeld() || m_gate->updateRequired();
}

void SourcePreparationCoordinator::notify(const QString& executionId)
{
    if (m_disposed || executionId.trimmed().isEmpty())
        return;
    if (m_running.contains(executionId)) {
        m_dirty.insert(executionId);
        return;
    }
    if (!m_queued.contains(executionId)) {
        m_queued.insert(executionId);
        m_queue.push_back(executionId);
    }
    pump();
}

void SourcePreparationCoordinator::pump()
{
    while (!m_disposed && m_inFlight < kMaxConcurrentSteps && !m_queue.empty()) {
        const QString id = m_queue.front();
        m_queue.pop_front();
        m_queued.remove(id);
        if (m_running.contains(id))
            continue;
        // Booked before the task starts, because a step may finish within this call and runOne
        // takes both entries back. With A, B and C queued, A and B start; if A then reports more
        // work, the queue is C, A and C runs next.
        m_running.insert(id);
        ++m_inFlight;
        detach(runOne(id), this);
    }
    if (isIdle())
        completeIdleWaiters();
}

void SourcePreparationCoordinator::requeue(const QString& executionId)
{
    if (m_queued.contains(executionId))
        return;
    m_queued.insert(executionId);
    m_queue.push_back(executionId);
}

QCoro::Task<> SourcePreparationCoordinator::runOne(QString executionId)
{
    // The coordinator may be destroyed during the step. The pool and the steps are held by local
    // shared pointers, and self tells afterwards whether members may still be used.
    QPointer<SourcePreparationCoordinator> self(this);
    const std::shared_ptr<SourcePreparationPermitPool> pool = m_permits;
    const std::shared_ptr<SourcePreparationSteps> steps = m_steps;
    SourcePreparationStepOutcome outcome = SourcePreparationStepOutcome::blocked;
    std::exception_ptr failure;
    try {
        std::function<QCoro::Task<SourcePreparationStepOutcome>()> action = [steps, executionId] {
            return steps->prepareOne(executionId);
        };
        auto stepping = pool->withPermit(std::move(action));
        outcome = co_await std::move(stepping);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    std::exception_ptr sinkFailure;
    if (failure) {
        // A failed step is not retried by itself; it runs again only after a notification,
        // including one that came while it was running.
        outcome = SourcePreparationStepOutcome::blocked;
        try {
            m_errorSink(executionId, failure);
        } catch (...) {
            sinkFailure = std::current_exception();
        }
    }
    m_running.remove(executionId);
    --m_inFlight;
    // The mark is taken off whatever the outcome, so several notifications during one step, even
    // together with moreWork, add a single further step.
    const bool dirty = m_dirty.remove(executionId);
    if (!m_disposed && (outcome == SourcePreparationStepOutcome::moreWork || dirty))
        requeue(executionId);
    pump();
    // Rethrown last, so that a throwing sink cannot keep the slot occupied or stall the queue.
    if (sinkFailure)
        std::rethrow_exception(sinkFailure);
}

QCoro::Task<> SourcePreparationCoordinator::whenIdle()
{
    // Idleness is tested once, before suspending. New work may be queued between the release of a
    // waiter and its resumption.
    co_await IdleAwaiter{*this};
}

QCoro::Task<> SourcePreparationCoordinator::recover()
{
    if (m_disposed)
        co_return;
    QPointer<SourcePreparationCoordinator> self(this);
    auto loading = m_steps->recoverableExecutionIds();
    const QStringList ids = co_await std::move(loading);
    if (!self)
        co_return;
    // Going through notify keeps the queue free of duplicates: a queued id stays where it is and a
    // running one gets a further step. After dispose the calls do nothing.
    for (const QString& id : ids)
        notify(id);
}

void SourcePreparationCoordinator::completeIdleWaiters()
{
    // Waiters resume on a later turn, never inside the step that ended.
    for (const std::coroutine_handle<> waiter : std::exchange(m_idleWaiters, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
}

void SourcePreparationCoordinator::onWorkAdmissionChanged()
{
    const bool closed = gateClosed();
    // Only the change from closed to open counts. If the install lease ends while an update is
    // still required, the gate remains closed and nothing is recovered.
    const bool reopened = m_admissionClosed && !closed;
    m_admissionClosed = closed;
    if (!reopened || m_disposed)
        return;
    // Recovery starts on a later turn, outside the gate's signal, and checks again because the
    // gate may have closed in between.
    QTimer::singleShot(0, this, [this] {
        if (!m_disposed && !gateClosed())
            detach(recoverAfterReopening(), this);
    });
}

QCoro::Task<> SourcePreparationCoordinator::recoverAfterReopening()
{
    QPointer<SourcePreparationCoordinator> self(this);
    std::exception_ptr failure;
    try {
        auto recovering = recover();
        co_await std::move(recovering);
    } catch (...) {
        failure = std::current_exception();
    }
    // No caller awaits this task, so a failed recovery is reported to the sink under its own
    // label.
    if (failure && self)
        m_errorSink(kAdmissionRecoveryLabel, failure);
}

void SourcePreparationCoordinator::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_gate.get(), nullptr, this, nullptr);
    m_queue.clear();
    m_queued.clear();
    m_dirty.clear();
    // m_running is left for the steps in flight to clear. The last of them calls pump, which finds
    // the coordinator idle and releases the waiters.
    if (m_inFlight == 0)
        completeIdleWaiters();
}

} // namespace korvel
