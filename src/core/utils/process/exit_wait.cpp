/*
 * Turns the end of a process or the passing of a time limit, whichever comes first, into one
 * awaited bool.
 */
#include "core/utils/process/exit_wait.h"

#include "core/utils/async/copied.h"

#include <QProcess>
#include <qcorosignal.h>

namespace korvel {

ExitWait::ExitWait(QProcess& process, std::chrono::milliseconds wait) {
    // A process that has already ended will not emit finished again, so the answer is set here and
    // ended() returns at once.
    if (process.state() == QProcess::NotRunning) {
        m_ended = true;
        return;
    }
    connect(&process, &QProcess::finished, this, [this] { settle(true); });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { settle(false); });
    m_timer.start(wait);
}

QCoro::Task<bool> ExitWait::ended() {
    if (!m_ended)
        co_await qCoro(this, &ExitWait::settled);
    co_return copied(*m_ended);
}

void ExitWait::settle(bool ended) {
    // The exit and the timer can both fire; the first one stands.
    if (m_ended)
        return;
    m_ended = ended;
    m_timer.stop();
    // Resumed from the loop, never from inside the process's own signal handling.
    QMetaObject::invokeMethod(this, &ExitWait::settled, Qt::QueuedConnection);
}

} // namespace korvel
