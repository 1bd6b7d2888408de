/*
 * Ends a turn; m_busy stays true while the next waiter is scheduled, so no newcomer overtakes.
 */
#include "core/network/async_queue.h"

#include <QTimer>

namespace korvel {

void AsyncQueue::leave()
{
    if (m_waiters.empty()) {
        m_busy = false;
        return;
    }
    const auto next = m_waiters.front();
    m_waiters.pop_front();
    QTimer::singleShot(0, &m_context, [next] { next.resume(); });
}

} // namespace korvel
