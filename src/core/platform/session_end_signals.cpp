/*
 * Carries a signal from its handler into the Qt event loop through a socket pair. The handler
 * restores the default actions, starts the alarm and writes one byte; the notifier then wakes
 * onReadable, which emits the reason. The pair and the grace are process-wide because a signal
 * handler has no object to reach.
 */
#include "core/platform/session_end_signals.h"

#include <QSocketNotifier>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvel {

namespace {
// The handler writes to end 0 and the notifier watches end 1. The pair outlives the object, and a
// later one reuses it.
int pipeEnds[2] = {-1, -1};
unsigned graceSeconds = 0;

// Ends the process as an unhandled SIGTERM does.
void endByDefault(int)
{
    ::signal(SIGTERM, SIG_DFL);
    ::raise(SIGTERM);
}

void onSignal(int number)
{
    // Only the first signal waits for the orderly end, and only as long as
    // the grace: the next one, or the alarm, ends the process.
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGALRM, endByDefault);
    ::alarm(graceSeconds);
    const char byte = number == SIGHUP ? 'h' : 't';
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
}
} // namespace

SessionEndSignals::SessionEndSignals(QObject* parent, std::chrono::seconds grace)
    : QObject(parent)
{
    if (pipeEnds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    // At least 1, since alarm(0) would cancel the alarm instead of setting it.
    graceSeconds = unsigned(std::max<std::chrono::seconds::rep>(grace.count(), 1));
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEndSignals::onReadable);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A second signal arriving during the handler waits until it returns, then meets the default
    // action.
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

SessionEndSignals::~SessionEndSignals()
{
    // Without a notifier the constructor installed no handlers, so there is nothing to undo.
    if (!m_notifier)
        return;
    ::alarm(0);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGALRM, SIG_DFL);
}

void SessionEndSignals::onReadable()
{
    char byte = 0;
    if (::read(pipeEnds[1], &byte, 1) != 1 || m_announced)
        return;
    m_announced = true;
    Q_EMIT sessionEnding(byte == 'h' ? QStringLiteral("sighup") : QStringLiteral("sigterm"));
}

} // namespace korvel
