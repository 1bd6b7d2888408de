#include "core/utils/process/latch.h"

#include <qcorosignal.h>

namespace korvel {

void Latch::open() {
    if (m_open)
        return;
    m_open = true;
    // Waiters resume from the loop, not inside the code that opened the latch.
    QMetaObject::invokeMethod(this, &Latch::opened, Qt::QueuedConnection);
}

QCoro::Task<> Latch::wait() {
    if (!m_open)
        co_await qCoro(this, &Latch::opened);
}

} // namespace korvel
