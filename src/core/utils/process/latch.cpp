#include "core/utils/process/latch.h"

#include <QMetaMethod>
#include <qcorosignal.h>

namespace korvel {

void Latch::open() {
    if (m_open)
        return;
    m_open = true;
    // Waiters resume from the loop, not inside the code that opened the
    // latch. With none, nothing is posted: a later waiter sees the latch open,
    // and a latch let go with its call still queued would make Qt search the
    // whole event queue for it.
    if (isSignalConnected(QMetaMethod::fromSignal(&Latch::opened)))
        QMetaObject::invokeMethod(this, &Latch::opened, Qt::QueuedConnection);
}

QCoro::Task<> Latch::wait() {
    if (!m_open)
        co_await qCoro(this, &Latch::opened);
}

} // namespace korvel
