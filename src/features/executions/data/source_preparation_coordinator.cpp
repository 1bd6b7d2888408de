/*
 * Moves execution ids from a waiting queue into a bounded running set. startable() does the
 * handing out, and finished() frees a slot and may put the id back at the end. m_queued mirrors
 * m_queue for the duplicate check, and m_inFlight matches the size of m_running, so each pair has
 * to change together.
 */
#include "features/executions/data/source_preparation_coordinator.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

namespace korvel {

SourcePreparationCoordinator::~SourcePreparationCoordinator()
{
    dispose();
    // Waiters are woken even with steps still in flight; resuming one reads nothing of the
    // destroyed coordinator.
    completeIdleWaiters();
}

QStringList SourcePreparationCoordinator::notify(const QString& executionId)
{
    if (m_disposed || executionId.trimmed().isEmpty())
        return {};
    if (m_running.contains(executionId)) {
        // Several calls during one step collapse into a single further step.
        m_dirty.insert(executionId);
        return {};
    }
    requeue(executionId);
    return startable();
}

QStringList SourcePreparationCoordinator::finished(const QString& executionId, SourcePreparationStepOutcome outcome)
{
    // A repeated or unknown report must not lower m_inFlight, or a third step could start.
    if (!m_running.remove(executionId))
        return startable();
    --m_inFlight;
    const bool dirty = m_dirty.remove(executionId);
    // With A and B running and C queued, finished(A, moreWork) puts A behind C and returns C.
    if (!m_disposed && (outcome == SourcePreparationStepOutcome::moreWork || dirty))
        requeue(executionId);
    return startable();
}

QStringList SourcePreparationCoordinator::startable()
{
    QStringList started;
    while (!m_disposed && m_inFlight < kMaxConcurrentSteps && !m_queue.empty()) {
        const QString id = m_queue.front();
        m_queue.pop_front();
        m_queued.remove(id);
        if (m_running.contains(id))
            continue;
        m_running.insert(id);
        ++m_inFlight;
        started << id;
    }
    if (isIdle())
        completeIdleWaiters();
    return started;
}

void SourcePreparationCoordinator::requeue(const QString& executionId)
{
    if (m_queued.contains(executionId))
        return;
    m_queued.insert(executionId);
    m_queue.push_back(executionId);
}

QCoro::Task<> SourcePreparationCoordinator::whenIdle()
{
    co_await IdleAwaiter{*this};
}

void SourcePreparationCoordinator::completeIdleWaiters()
{
    // Waiters resume on a later turn, never inside the step that ended.
    for (const std::coroutine_handle<> waiter : std::exchange(m_idleWaiters, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
}

void SourcePreparationCoordinator::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_queue.clear();
    m_queued.clear();
    m_dirty.clear();
    if (m_inFlight == 0)
        completeIdleWaiters();
}

} // namespace korvel
