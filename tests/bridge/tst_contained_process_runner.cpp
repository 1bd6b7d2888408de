/*
 * Runs real shell scripts through ContainedProcessRunner and checks what its event stream
 * delivers: output, one exit, then the end or an error. A typical test starts a script with
 * startShell, claims the stream with events() and lets drain fold it into values that can be
 * compared. Further helpers go around the runner, asking the engine whether it still knows an
 * attempt and /proc whether a process still lives. A test that does not read its stream to the end
 * has to cancel it or clean up the attempt itself.
 */
#include "support/task_wait.h"
#include "bridge/contained_process_runner.h"
#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib.h"
#include "real_engine.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace korvel;
using namespace korvel::bridge;
using korvel::test::waitTask;
using korvel::test::realEngine;

namespace {
std::shared_ptr<TimerSource> timers() {
    return std::make_shared<QtTimerSource>();
}

ContainedProcessRunner runner(Microseconds terminalTimeout = ContainedProcessRunner::kTerminalTimeout,
                              Microseconds pollInterval = ContainedProcessRunner::kPollInterval) {
    // Called for its effect, since the result is dropped: the gateway built next works on the
    // shared EngineLib, which has to be up by then.
    realEngine();
    return ContainedProcessRunner(BridgeContainedProcessGateway(EngineLib::shared()), timers(), pollInterval,
                                  terminalTimeout);
}

// Counts upward for the whole run, so attempts of different tests do not share an id in the one
// engine they all use.
int g_attempt = 0;
QString nextId() {
    return QStringLiteral("runner-test-%1").arg(++g_attempt);
}

// As a default argument, nextId() is evaluated anew on each call, so a caller that passes no id
// gets a fresh one.
std::shared_ptr<ContainedProcessHandle> startShell(const ContainedProcessRunner& r, const QString& script,
                                                   const QString& id = nextId()) {
    return waitTask(r.start({"-c", script}, id, {{"KORVEL_TEST_VALUE", "from-env"}}, "/bin/sh"));
}

// exitCode is empty both when no exit came and when the exit carried no code, so exits has to be
// looked at as well. It is a count so that a second exit event would show.
struct Drained {
    QStringList lines;
    int exits = 0;
    std::optional<int32_t> exitCode;
    QString error;
};

// Returns once next() yields an empty optional or throws. Lines read before a throw are kept, and
// the exception's text goes into error, replacing an ordering complaint noted earlier.
Drained drain(ContainedProcessEvents& events) {
    Drained out;
    try {
        while (auto event = waitTask(events.next())) {
            if (const auto* line = std::get_if<ContainedProcessOutput>(&*event)) {
                if (out.exits > 0) {
                    out.error = QStringLiteral("output after the exit event");
                }
                out.lines << line->stream + ":" + line->text;
            } else {
                ++out.exits;
                // A variant holding neither kind would make std::get throw, which the catch below
                // turns into error.
                out.exitCode = std::get<ContainedProcessExit>(*event).exitCode;
            }
        }
    } catch (const std::exception& error) {
        out.error = QString::fromUtf8(error.what());
    }
    return out;
}

// Only the unknown-attempt error counts as released. A poll that succeeds, or an EngineException
// with another message, means false.
bool attemptReleased(const QString& id) {
    try {
        waitTask(realEngine().containedProcessPoll(id, 1));
    } catch (const EngineException& error) {
        return error.message().contains("contained_process_unknown_attempt");
    }
    return false;
}

// The shell's redirection creates the file before echo fills it, so an empty file means "not yet".
// Text that is no number converts to 0 and is retried too, and after ten seconds the answer is -1.
qint64 readPid(const QString& path) {
    qint64 pid = -1;
    const bool written = QTest::qWaitFor(
        [&] {
            QFile file(path);
            const auto text = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
            pid = text.isEmpty() ? -1 : text.toLongLong();
            return pid > 0;
        },
        10000);
    return written ? pid : -1;
}

// Returns the state letter from /proc, or 0 if the entry cannot be read. The command name stands
// in parentheses and may itself contain some, hence the search from the right: in "42 (a) b) T 1"
// the last ')' is followed by a space and then T.
char processState(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() ? text[close + 2] : 0;
}

// A zombie counts as gone: it has ended and merely waits for its parent to collect it.
bool gone(qint64 pid) {
    return QTest::qWaitFor(
        [pid] {
            const char state = processState(pid);
            return state == 0 || state == 'Z';
        },
        10000);
}
} // namespace

class ContainedProcessRunnerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void blankAttemptIdNeverReachesTheEngine() {
        // With a bridge that is not up, reaching the engine would fail differently.
        ContainedProcessRunner r(BridgeContainedProcessGateway(std::make_shared<EngineLib>()), timers());
        try {
            waitTask(r.start({}, "   ", {}, "/bin/true"));
            QFAIL("blank id accepted");
        } catch (const std::invalid_argument& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains("attemptId"));
        }
    }

    void linesThenOneExitThenEnd() {
        const auto r = runner();
        // The spaces around the id must survive, as the handle's id is compared with the untrimmed
        // text.
        const QString id = QStringLiteral("  spaced-%1  ").arg(nextId());
        const auto handle =
            startShell(r, "echo one; echo two >&2; printf 'partial'; echo $KORVEL_TEST_VALUE; exit 3", id);
        QCOMPARE(handle->attemptId(), id);
        auto events = handle->events();
        const auto drained = drain(events);
        QCOMPARE(drained.error, QString());
        // Looked up one by one, because the order between lines of two separate pipes is not
        // fixed. printf writes no newline, so its text and the next echo form the single line
        // "partialfrom-env".
        QVERIFY(drained.lines.contains("stdout:one"));
        QVERIFY(drained.lines.contains("stderr:two"));
        QVERIFY(drained.lines.contains("stdout:partialfrom-env"));
        QCOMPARE(drained.exits, 1);
        QCOMPARE(drained.exitCode, std::optional<int32_t>(3));
        QVERIFY(handle->isTerminal());
        QVERIFY(handle->isClosed());
        QVERIFY(attemptReleased(id));
        QCOMPARE(waitTask(handle->pause()), false);
        QCOMPARE(waitTask(handle->resume()), false);
    }

    // The end needs no poll to be seen: with timers that never fire, the
    // engine's report of the end alone carries the stream to its exit.
    void endArrivesWithoutThePollTimer() {
        realEngine();
        const auto stopped = std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>());
        const ContainedProcessRunner r(BridgeContainedProcessGateway(EngineLib::shared()), stopped);
        const auto handle = startShell(r, "echo one; sleep 0.3; echo two; exit 5");
        auto events = handle->events();
        const auto drained = drain(events);
        QCOMPARE(drained.error, QString());
        // Everything goes to stdout here, so the order is certain and the whole list can be
        // compared.
        QCOMPARE(drained.lines, QStringList({"stdout:one", "stdout:two"}));
        QCOMPARE(drained.exitCode, std::optional<int32_t>(5));
        QVERIFY(attemptReleased(handle->attemptId()));
    }

    // The shell kills itself with SIGKILL. A death by signal has no exit code, yet the exit event
    // must still come, which the count proves.
    void exitWithoutCode() {
        const auto handle = startShell(runner(), "kill -9 $$");
        auto events = handle->events();
        const auto drained = drain(events);
        QCOMPARE(drained.exits, 1);
        QCOMPARE(drained.exitCode, std::nullopt);
    }

    void eventsAreClaimedOnce() {
        const auto handle = startShell(runner(), "exit 0");
        // The returned stream is dropped at once, and the claim stands all the same.
        handle->events();
        try {
            handle->events();
            QFAIL("claimed twice");
        } catch (const BridgeStateException& error) {
            QCOMPARE(error.message(), QStringLiteral("contained_process_events_already_claimed"));
        }
        waitTask(realEngine().containedProcessCleanup(handle->attemptId()));
    }

    // The script prints 40 * 2000 = 80000 lines and creates the marker file as its last step. The
    // stream is claimed only after the marker appears, so the overflow exists before reading
    // starts.
    void floodEndsWithOverflow() {
        const QString id = nextId();
        const QString written = m_dir.filePath(id + ".written");
        // Polled every millisecond: the end waits until the full buffer has been
        // read out, 256 lines a poll.
        const auto handle = startShell(
            runner(ContainedProcessRunner::kTerminalTimeout, std::chrono::milliseconds(1)),
            QStringLiteral("i=0; while [ $i -lt 40 ]; do seq 1 2000; i=$((i+1)); done; : > '%1'").arg(written), id);
        // Everything but what the pipe holds has reached the engine's buffer,
        // far past its capacity, before the first poll.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(written), 30000);
        auto events = handle->events();
        const auto drained = drain(events);
        QVERIFY2(drained.error.startsWith("ContainedProcessOutputOverflow(droppedLineCount: "),
                 qPrintable(drained.error));
        // The overflow is reported instead of output: not even the lines still in the buffer are
        // delivered.
        QVERIFY(drained.lines.isEmpty());
        QVERIFY(handle->isClosed());
        QVERIFY(attemptReleased(id));
    }

    // The shell leaves a sleep in the background and stays alive in wait. The pid is written
    // before "first" is printed, so reading that line means the pid is already on disk.
    void consumerCancelEndsTheWholeTree() {
        const QString pidFile = m_dir.filePath("grandchild.pid");
        const QString id = nextId();
        const auto handle = startShell(
            runner(), QStringLiteral("sleep 1000 & echo $! > %1; echo first; wait").arg(pidFile), id);
        auto events = handle->events();
        const auto first = waitTask(events.next());
        QVERIFY(first.has_value());
        QCOMPARE(std::get<ContainedProcessOutput>(*first).text, QStringLiteral("first"));
        const qint64 grandchild = readPid(pidFile);
        QVERIFY(grandchild > 0);
        waitTask(events.cancel());
        QVERIFY(handle->isClosed());
        QVERIFY(handle->isTerminal());
        QVERIFY(gone(grandchild));
        QVERIFY(attemptReleased(id));
    }

    void pauseAndResumeTheTree() {
        const QString pidFile = m_dir.filePath("paused.pid");
        // exec keeps the pid, so the number the shell wrote is that of the sleep whose state is
        // read below. The short terminal timeout keeps the last wait of this test to 300 ms.
        const auto handle =
            startShell(runner(std::chrono::milliseconds(300)), QStringLiteral("echo $$ > %1; exec sleep 1000").arg(pidFile));
        QCOMPARE(waitTask(handle->pause()), false); // not claimed yet
        auto events = handle->events();
        const qint64 pid = readPid(pidFile);
        QVERIFY(pid > 0);
        QCOMPARE(waitTask(handle->resume()), false); // not paused
        QCOMPARE(waitTask(handle->pause()), true);
        QTRY_COMPARE(processState(pid), 'T');
        QCOMPARE(waitTask(handle->resume()), true);
        QTRY_VERIFY(processState(pid) != 'T');
        bool accepted = false;
        QCOMPARE(waitTask(handle->cancelAndWait([&accepted] { accepted = true; })), true);
        QVERIFY(accepted);
        // The stream was claimed but never listened to: the wait ran out.
        QVERIFY(!handle->isClosed());
        waitTask(events.cancel());
        QVERIFY(handle->isClosed());
    }

    void cancelAndWaitOutcomes() {
        const auto r = runner(std::chrono::milliseconds(300));
        // Never claimed: answers right after the callback.
        const auto unclaimed = startShell(r, "sleep 1000");
        int calls = 0;
        QCOMPARE(waitTask(unclaimed->cancelAndWait([&calls] { ++calls; })), true);
        QCOMPARE(calls, 1);
        // Makes the engine forget the attempt, which sets up the refusal checked next.
        waitTask(realEngine().containedProcessCleanup(unclaimed->attemptId()));

        // Refused (the engine no longer knows the attempt): false, no callback.
        QCOMPARE(waitTask(unclaimed->cancelAndWait([&calls] { ++calls; })), false);
        QCOMPARE(calls, 1);

        // Claimed and listening: the teardown completes within the wait.
        const auto listened = startShell(r, "echo ready; exec sleep 1000");
        auto events = listened->events();
        QVERIFY(waitTask(events.next()).has_value());
        bool ended = false;
        // Started but not yet awaited: the wait can only complete early if drain reads the stream
        // to its end meanwhile.
        auto cancel = listened->cancelAndWait([] {});
        // The consumer keeps reading; the engine reports the end.
        const auto drained = drain(events);
        Q_UNUSED(drained);
        ended = waitTask(std::move(cancel));
        // True alone would also come from a wait that ran out, as in pauseAndResumeTheTree; the
        // closed handle is what shows the end.
        QVERIFY(ended);
        QVERIFY(listened->isClosed());
    }
};

KORVEL_TEST_CLASS(ContainedProcessRunnerTest);
#include "tst_contained_process_runner.moc"
