#include "core/platform/session_end_signals.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace korvel;
using namespace std::chrono_literals;

namespace {

// A child that listens for the session's end and then never returns to its
// loop, as a process whose thread is busy with a large list.
// Returns once the child listens.
pid_t busyListener(std::chrono::seconds grace) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        SessionEndSignals signals(nullptr, grace);
        [[maybe_unused]] const ssize_t written = ::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    char byte = 0;
    ::close(ready[1]);
    const bool listening = pid > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    return listening ? pid : -1;
}

// How the child ended, or -1 while it still runs after `limit`.
int endingSignal(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

} // namespace

class SessionEndSignalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void announcesTheFirstSignalOnItsThread() {
        SessionEndSignals signals(nullptr, 60s);
        QSignalSpy ending(&signals, &SessionEndSignals::sessionEnding);
        ::raise(SIGHUP);
        QTRY_COMPARE(ending.count(), 1);
        QCOMPARE(ending.at(0).at(0).toString(), QStringLiteral("sighup"));
    }

    // A busy process still ends: at the second signal at once, at the first
    // once the grace is over; either way as SIGTERM ends it.
    void aBusyProcessEnds_data() {
        QTest::addColumn<int>("signals");
        QTest::addColumn<int>("graceSeconds");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("second signal") << 2 << 60 << 3000;
        QTest::newRow("grace over") << 1 << 1 << 5000;
    }
    void aBusyProcessEnds() {
        QFETCH(int, signals);
        QFETCH(int, graceSeconds);
        QFETCH(int, limitMs);
        const pid_t pid = busyListener(std::chrono::seconds(graceSeconds));
        QVERIFY(pid > 0);
        for (int i = 0; i < signals; ++i) {
            QCOMPARE(::kill(pid, SIGTERM), 0);
            std::this_thread::sleep_for(100ms);
        }
        QCOMPARE(endingSignal(pid, std::chrono::milliseconds(limitMs)), SIGTERM);
    }

    // One signal and the grace not over: the orderly end still has its time.
    void oneSignalLeavesTheGrace() {
        const pid_t pid = busyListener(60s);
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, SIGTERM), 0);
        QCOMPARE(endingSignal(pid, 1500ms), -1);
    }
};

KORVEL_TEST_CLASS(SessionEndSignalsTest);
#include "tst_session_end_signals.moc"
