/*
 * Counts permits and parks coroutines that find none free, resuming them in arrival order.
 */
#include "features/source_execution/domain/source_preparation_permit_pool.h"

#include <QTimer>

namespace korvel {

bool SourcePreparationPermitPool::Acquire::await_ready()
{
    if (pool.m_inUse >= pool.m_capacity)
        return false;
    ++pool.m_inUse;
    return true;
}

QCoro::Task<SourcePreparationPermitPool::Permit> SourcePreparationPermitPool::acquire()
{
    co_await Acquire{*this};
    co_return Permit{this};
}

void SourcePreparationPermitPool::release()
{
    if (m_waiters.empty()) {
        --m_inUse;
        return;
    }
    // m_inUse stays as it is: the permit passes to this waiter, so a newcomer cannot take it
    // before the resumption.
    const auto next = m_waiters.front();
    m_waiters.pop_front();
    QTimer::singleShot(0, &m_context, [next] { next.resume(); });
}

} // namespace korvel
