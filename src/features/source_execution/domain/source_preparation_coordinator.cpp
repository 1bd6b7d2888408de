#include "features/source_execution/domain/source_preparation_coordinator.h"

#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "features/source_execution/domain/source_preparation_permit_pool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace korvel {

SourcePreparationCoordinator::SourcePreparationCoordinator(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    m_admissionClosed = gateClosed();
    if (m_deps.gate)
        connect(m_deps.gate.get(), &ProcessWorkAdmissionGate::changed, this,
                &SourcePreparationCoordinator::onWorkAdmissionChanged);
}

SourcePreparationCoordinator::~SourcePreparationCoordinator()
{
    dispose();
    completeIdleWaiters();
}

bool SourcePreparationCoordinator::gateClosed() const
{
    const ProcessWorkAdmissionGate* gate = m_deps.gate.get();
    return gate && (gate->installLeaseHeld() || gate->quitLeaseHeld() || gate->updateRequired());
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
    QPointer<SourcePreparationCoordinator> self(this);
    const std::shared_ptr<SourcePreparationPermitPool> pool = m_deps.permitPool;
    const StepFunction step = m_deps.step;
    SourcePreparationStepOutcome outcome = SourcePreparationStepOutcome::blocked;
    std::exception_ptr failure;
    try {
        std::function<QCoro::Task<SourcePreparationStepOutcome>()> action = [step, executionId] {
            return step(executionId);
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
        outcome = SourcePreparationStepOutcome::blocked;
        try {
            if (m_deps.errorSink)
                m_deps.errorSink(executionId, failure);
        } catch (...) {
            sinkFailure = std::current_exception();
        }
    }
    m_running.remove(executionId);
    --m_inFlight;
    const bool dirty = m_dirty.remove(executionId);
    if (!m_disposed && (outcome == SourcePreparationStepOutcome::moreWork || dirty))
        requeue(executionId);
    pump();
    if (sinkFailure)
        std::rethrow_exception(sinkFailure);
}

QCoro::Task<> SourcePreparationCoordinator::whenIdle()
{
    co_await IdleAwaiter{*this};
}

QCoro::Task<> SourcePreparationCoordinator::recover()
{
    if (m_disposed || !m_deps.recoveryLoader)
        co_return;
    QPointer<SourcePreparationCoordinator> self(this);
    auto loading = m_deps.recoveryLoader();
    const QStringList ids = co_await std::move(loading);
    if (!self)
        co_return;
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
    const bool reopened = m_admissionClosed && !closed;
    m_admissionClosed = closed;
    if (!reopened || m_disposed)
        return;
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
    if (failure && self && m_deps.errorSink)
        m_deps.errorSink(kAdmissionRecoveryLabel, failure);
}

void SourcePreparationCoordinator::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_deps.gate)
        disconnect(m_deps.gate.get(), nullptr, this, nullptr);
    m_queue.clear();
    m_queued.clear();
    m_dirty.clear();
    if (m_inFlight == 0)
        completeIdleWaiters();
}

} // namespace korvel
