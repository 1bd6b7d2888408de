/*
 * Counts permits up to the capacity and passes a released one straight to the oldest waiter.
 */
#include "core/utils/async/permit_pool.h"

#include <QTimer>

namespace korvel {

bool PermitPool::Acquire::await_ready()
{
    if (pool.m_inUse >= pool.m_capacity)
        return false;
    ++pool.m_inUse;
    return true;
}

QCoro::Task<PermitPool::Permit> PermitPool::acquire()
{
    co_await Acquire{*this};
    co_return Permit{this};
}

void PermitPool::release()
{
    if (m_waiters.empty()) {
        --m_inUse;
        return;
    }
    // m_inUse stays unchanged here: at capacity 2 with one waiter it remains 2, so a newcomer
    // cannot take the permit before the waiter resumes.
    const auto next = m_waiters.front();
    m_waiters.pop_front();
    QTimer::singleShot(0, &m_context, [next] { next.resume(); });
}

} // namespace korvel
