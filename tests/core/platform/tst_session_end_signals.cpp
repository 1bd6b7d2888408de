#include "core/platform/session_end_signals.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korvel;
using namespace std::chrono_literals;

namespace {

// A child that listens for the session's end and then never returns to its
// loop, as a process whose thread is busy with a large list. It says on
// `said` once it listens, and again once it has taken the first signal.
struct BusyListener {
    pid_t pid = -1;
    int said = -1;
    ~BusyListener() {
        if (said >= 0)
            ::close(said);
    }
    // Whether the child spoke within the limit.
    bool heard(std::chrono::milliseconds limit) const {
        pollfd wait{said, POLLIN, 0};
        char byte = 0;
        return ::poll(&wait, 1, int(limit.count())) == 1 && ::read(said, &byte, 1) == 1;
    }
};

BusyListener busyListener(std::chrono::seconds grace) {
    BusyListener child;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return child;
    child.pid = ::fork();
    if (child.pid == 0) {
        SessionEndSignals signals(nullptr, grace);
        [[maybe_unused]] ssize_t written = ::write(pipe[1], "r", 1);
        // Busy, never back to its loop; once the first signal is taken its
        // action is the default again, and the child says so once.
        bool told = false;
        for (;;) {
            struct sigaction current {};
            ::sigaction(SIGTERM, nullptr, &current);
            if (!told && current.sa_handler == SIG_DFL) {
                written = ::write(pipe[1], "t", 1);
                told = true;
            }
        }
    }
    ::close(pipe[1]);
    child.said = pipe[0];
    if (child.pid <= 0 || !child.heard(5000ms))
        child.pid = -1;
    return child;
}

// How the child ended, or -1 while it still runs after `limit`.
int endingSignal(pid_t pid, std::chrono::milliseconds limit) {
    int status = 0;
    if (QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, int(limit.count())))
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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
        const BusyListener child = busyListener(std::chrono::seconds(graceSeconds));
        QVERIFY(child.pid > 0);
        // Each signal but the last is taken before the next is sent, so two
        // are never merged into one pending signal.
        for (int i = 0; i < signals; ++i) {
            QCOMPARE(::kill(child.pid, SIGTERM), 0);
            if (i + 1 < signals)
                QVERIFY(child.heard(3000ms));
        }
        QCOMPARE(endingSignal(child.pid, std::chrono::milliseconds(limitMs)), SIGTERM);
    }

    // One signal and the grace not over: the orderly end still has its time.
    void oneSignalLeavesTheGrace() {
        const BusyListener child = busyListener(60s);
        QVERIFY(child.pid > 0);
        QCOMPARE(::kill(child.pid, SIGTERM), 0);
        QCOMPARE(endingSignal(child.pid, 1500ms), -1);
    }
};

KORVEL_TEST_CLASS(SessionEndSignalsTest);
#include "tst_session_end_signals.moc"
