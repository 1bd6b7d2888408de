/*
 * Runs real shell scripts under a ContainedProcessTable and checks what becomes of their
 * processes, output and exit codes. The table starts each script through the supervisor program,
 * and the tests then poll by id, pause, resume or cancel, and clean up. Process facts are read
 * from /proc and from pid files the scripts write, so the checks do not depend on the table's own
 * word. Tests wait for a script's pid file before they act on the process it names. A check made
 * without waiting is deliberate: it requires the preceding call to have finished its work before
 * it returned.
 */
#include "engine/common/engine_error.h"
#include "engine/process/captured_run.h"
#include "engine/process/contained_process_table.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>

using namespace korvel::engine;

namespace {
// The braces fill program, arguments and environment in that order; the empty last part adds no
// variables.
SpawnRequest shell(const std::string& script) {
    return {"/bin/sh", {"-c", script}, {}};
}

bool alive(pid_t pid) {
    // A zombie still answers kill(); only a reaped process is gone from /proc.
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The name in /proc's stat stands in parentheses and may itself hold spaces or a ')', so the
// search starts from the last one. For "42 (sh) T 1" the ')' is at 6 and the state letter at 8,
// giving 'T'. A process that is gone yields an empty line and '\0'.
char stateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '\0' : line[close + 2];
}

// Takes the second field after the name, the parent's pid, and returns it as text, so callers
// compare it with std::to_string. The process must still exist, because its stat line is cut
// without a check for an empty one.
std::string parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string state, parent;
    fields >> state >> parent;
    return parent;
}

// Keeps the Qt event loop running between checks and gives false if the condition still fails
// after `ms`, so the result has to be tested by the caller.
template <typename Condition> bool waitFor(Condition condition, int ms = 10000) {
    return QTest::qWaitFor(condition, ms);
}

// A file that does not exist yet counts as 0 bytes, so callers can wait for growth without
// checking for the file first.
qint64 sizeOf(const QString& path) {
    return QFile(path).size();
}

// Gives 0 for a missing file and also for an empty one, which exists briefly because the shell
// creates the file before echo writes to it. Waiting for a value above 0 covers both.
pid_t readPid(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return static_cast<pid_t>(file.readAll().trimmed().toInt());
}

// A program whose grandchild is orphaned at once (its parent, a subshell,
// exits), leaves the program's session and process group and appends a line
// to `ticks` every 50 ms; the grandchild's pid lands in `pidFile`.
SpawnRequest escapingTicker(const QString& pidFile, const QString& ticks) {
    // `$$` sits in single quotes, so the inner sh expands it to its own pid and not to that of the
    // outer shell. The closing `sleep 60` keeps the program itself running while the ticker works.
    return shell(
        QStringLiteral("(setsid sh -c 'echo $$ > %1; while :; do echo t >> %2; sleep 0.05; done' &); "
                       "sleep 60")
            .arg(pidFile, ticks)
            .toStdString());
}

// Adds to `lines` and `dropped` instead of resetting them, so a caller that reuses them must clear
// them first. The last poll is returned even when the 15 seconds run out, which is why callers
// check `finished`. Its line texts have been moved away; read them from `lines`.
ContainedPoll pollUntilFinished(ContainedProcessTable& table, const std::string& id,
                                std::vector<ContainedLine>& lines, uint64_t& dropped) {
    ContainedPoll last;
    waitFor([&] {
        last = table.poll(id, 256);
        dropped += last.droppedLineCount;
        for (auto& l : last.lines) {
            lines.push_back(std::move(l));
        }
        return last.finished;
    }, 15000);
    return last;
}
} // namespace

class ContainedProcessTableTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 1000 numbers and one "tail" make 1001 lines; a buffer of 100 leaves 901 to be counted as
    // dropped. The first line is still "1", so it is the newer output that gives way.
    void boundedBufferCountsWhatItDrops() {
        ContainedProcessTable table(KORVEL_SUPERVISOR, 100);
        const auto flood = static_cast<pid_t>(table.start("flood", shell("seq 1 1000; echo tail >&2; exit 4")));
        // Nothing is read until the child has ended: the reader reaps it only
        // after the last line.
        QVERIFY(waitFor([&] { return !alive(flood); }));
        std::vector<ContainedLine> lines;
        uint64_t dropped = 0;
        const auto last = pollUntilFinished(table, "flood", lines, dropped);
        QVERIFY(last.finished);
        QCOMPARE(last.exitCode, std::optional<int32_t>(4));
        QCOMPARE(lines.size(), size_t(100));
        QCOMPARE(dropped, uint64_t(901));
        QCOMPARE(lines.front().text, std::string("1"));
        // An id is forgotten by its first cleanup: the second finds nothing and returns false, and
        // polling it throws.
        QVERIFY(table.cleanup("flood"));
        QVERIFY(!table.cleanup("flood"));
        QVERIFY_THROWS_EXCEPTION(EngineError, table.poll("flood", 1));

        // Long lines meet the byte bound long before the line bound.
        ContainedProcessTable bytes(KORVEL_SUPERVISOR, 100, 10000);
        // Each number is padded with zeros to 1000 characters. Ten such lines use up the bound of
        // 10000 bytes, so 10 of the 50 are kept and 40 dropped, although 100 lines would be
        // allowed.
        const auto wide = static_cast<pid_t>(
            bytes.start("wide", shell("for i in $(seq 1 50); do printf '%01000d\\n' $i; done")));
        QVERIFY(waitFor([&] { return !alive(wide); }));
        // pollUntilFinished accumulates, so the results of the first table have to go before the
        // second is read.
        lines.clear();
        dropped = 0;
        QVERIFY(pollUntilFinished(bytes, "wide", lines, dropped).finished);
        QCOMPARE(lines.size(), size_t(10));
        QCOMPARE(lines.front().text.size(), size_t(1000));
        QCOMPARE(dropped, uint64_t(40));
        bytes.cleanup("wide");
    }

    // Both a missing supervisor and a missing program must surface as an exception from start(),
    // not later as an exit code.
    void spawnFailureAndDuplicateIds() {
        ContainedProcessTable unsupervised("/nonexistent/supervisor");
        QVERIFY_THROWS_EXCEPTION(EngineError, unsupervised.start("any", shell("true")));
        ContainedProcessTable table(KORVEL_SUPERVISOR);
        try {
            table.start("missing", {"/nonexistent/tool", {}, {}});
            QFAIL("started a missing program");
        } catch (const EngineError& error) {
            // description() holds the message followed by its chain of causes, so the reason for
            // the failure can be checked along with the outer error.
            const QString text = QString::fromStdString(error.description());
            QVERIFY2(text.startsWith("contained_process_spawn_failed") &&
                         text.contains("\n\nCaused by:\n    "
                                       "Failed to spawn contained "
                                       "process: SpawnFailed"),
                     qPrintable(text));
        }
        // The sleep keeps the id in use while the second start is tried. That start must leave the
        // first process alone, as the cancel after it still finds something to end.
        table.start("same", shell("sleep 5"));
        QVERIFY_THROWS_EXCEPTION(EngineError, table.start("same", shell("true")));
        QVERIFY(table.cancel("same"));
        std::vector<ContainedLine> lines;
        uint64_t dropped = 0;
        const auto last = pollUntilFinished(table, "same", lines, dropped);
        QVERIFY(last.finished);
        // A cancelled program has no exit code of its own, and the empty optional keeps it apart
        // from one that ended with 0.
        QCOMPARE(last.exitCode, std::nullopt);
        table.cleanup("same");
    }

    // Pause, resume and cancel reach a grandchild that called setsid().
    void wholeTreeIsPausedResumedAndCancelled() {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("grandchild.pid");
        const QString ticks = dir.filePath("ticks");
        ContainedProcessTable table(KORVEL_SUPERVISOR);
        const pid_t supervisor = static_cast<pid_t>(table.start("tree", escapingTicker(pidFile, ticks)));
        // Waiting for the first tick as well as the pid makes sure the ticker is really writing
        // before it is paused.
        QVERIFY(waitFor([&] { return readPid(pidFile) > 0 && sizeOf(ticks) > 0; }));
        const pid_t grandchild = readPid(pidFile);
        // With another group and another session, a signal sent to the supervisor's process group
        // would miss the grandchild.
        QVERIFY(::getpgid(grandchild) != ::getpgid(supervisor));
        QVERIFY(::getsid(grandchild) != ::getsid(supervisor));
        // The orphan was handed to the supervisor as its new parent, so it is still one of the
        // supervisor's descendants despite setsid().
        QCOMPARE(std::to_string(supervisor), parentOf(grandchild));

        QVERIFY(table.pause("tree"));
        // Stopped, the ticker cannot write: the file stays as it is.
        QCOMPARE(stateOf(grandchild), 'T');
        // Measured only after the stop is confirmed, so any size above this must come from a write
        // made after resume.
        const qint64 pausedAt = sizeOf(ticks);
        QVERIFY(table.poll("tree", 256).paused);

        QVERIFY(table.resume("tree"));
        QVERIFY(waitFor([&] { return stateOf(grandchild) != 'T' && sizeOf(ticks) > pausedAt; }));

        QVERIFY(table.cancel("tree"));
        std::vector<ContainedLine> lines;
        uint64_t dropped = 0;
        const auto last = pollUntilFinished(table, "tree", lines, dropped);
        QVERIFY(last.finished);
        QCOMPARE(last.exitCode, std::nullopt);
        // No wait here: a poll that reports `finished` means the grandchild has already been
        // reaped.
        QVERIFY(!alive(grandchild));
        QVERIFY(table.cleanup("tree"));
        QVERIFY(!alive(supervisor));
    }

    // What the program leaves running when it ends is ended after a short
    // grace, even while it holds the output open; the program's own exit code
    // and output come through.
    void stragglersAreEndedAfterTheProgram() {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("straggler.pid");
        ContainedProcessTable table(KORVEL_SUPERVISOR);
        // Ignored signals stay ignored across exec, so the sleep survives TERM and HUP and has to
        // be killed. exec also keeps the pid, so the one in the file is that of the sleep. The
        // sleep inherits the output, which therefore stays open after the program exits with 3.
        table.start("ends",
                    shell(QStringLiteral("setsid sh -c 'trap \"\" TERM HUP; echo $$ > %1; exec sleep 60' & "
                                         "echo done; exit 3")
                              .arg(pidFile)
                              .toStdString()));
        QVERIFY(waitFor([&] { return readPid(pidFile) > 0; }));
        const pid_t straggler = readPid(pidFile);
        std::vector<ContainedLine> lines;
        uint64_t dropped = 0;
        const auto last = pollUntilFinished(table, "ends", lines, dropped);
        QVERIFY(last.finished);
        QCOMPARE(last.exitCode, std::optional<int32_t>(3));
        QCOMPARE(lines.size(), size_t(1));
        QCOMPARE(lines.front().text, std::string("done"));
        QVERIFY(!alive(straggler));
        table.cleanup("ends");
    }

    // A watcher hears of the end once the tree has ended and its output is
    // all buffered, without polling; a watch after the end answers at once,
    // and a cancelled tree's end is reported as well.
    void endIsReportedAsItHappens() {
        ContainedProcessTable table(KORVEL_SUPERVISOR);
        table.start("ends", shell("echo one; sleep 0.3; echo two; exit 4"));
        // Atomic, so that the count holds whichever thread runs the callback.
        std::atomic<int> ends{0};
        table.whenEnded("ends", [&] { ++ends; });
        // The script still has its 0.3 second sleep ahead, so a callback at this point would be
        // too early.
        QCOMPARE(ends.load(), 0);
        QVERIFY(waitFor([&] { return ends.load() == 1; }));
        // A single poll must deliver both lines, which shows that the output was complete when the
        // callback ran.
        const auto last = table.poll("ends", 256);
        QVERIFY(last.finished);
        QCOMPARE(last.exitCode, std::optional<int32_t>(4));
        QCOMPARE(last.lines.size(), size_t(2));
        table.whenEnded("ends", [&] { ++ends; });
        // Compared without waiting: for a tree that has ended, the callback runs before
        // whenEnded() returns.
        QCOMPARE(ends.load(), 2);
        QVERIFY_THROWS_EXCEPTION(EngineError, table.whenEnded("unknown", [] {}));

        table.start("cancelled", shell("sleep 60"));
        std::atomic<bool> cancelledEnd{false};
        table.whenEnded("cancelled", [&] { cancelledEnd = true; });
        QVERIFY(table.cancel("cancelled"));
        QVERIFY(waitFor([&] { return cancelledEnd.load(); }));
        QVERIFY(table.poll("cancelled", 256).finished);
        table.cleanup("ends");
        table.cleanup("cancelled");
    }

    // Trees that are never cleaned up end, and are reaped, with the table.
    void droppedTreesEndWithTheTable() {
        QTemporaryDir dir;
        // The pids are kept outside the inner block because they are checked after the table is
        // destroyed.
        std::vector<pid_t> supervisors;
        std::vector<pid_t> grandchildren;
        {
            ContainedProcessTable table(KORVEL_SUPERVISOR);
            for (const char* id : {"a", "b"}) {
                const QString pidFile = dir.filePath(QStringLiteral("%1.pid").arg(id));
                supervisors.push_back(static_cast<pid_t>(table.start(
                    id, escapingTicker(pidFile, dir.filePath(QStringLiteral("%1.ticks").arg(id))))));
                QVERIFY(waitFor([&] { return readPid(pidFile) > 0; }));
                grandchildren.push_back(readPid(pidFile));
            }
            // A stopped process does not act on SIGTERM until it is continued, so "b" checks that
            // the table can also end a paused tree.
            QVERIFY(table.pause("b"));
        }
        // Checked at once, so the table's destructor has to wait until both trees are reaped.
        for (const pid_t pid : supervisors) {
            QVERIFY(!alive(pid));
        }
        for (const pid_t pid : grandchildren) {
            QVERIFY(!alive(pid));
        }
    }

    // When whoever started the supervisor dies without a word, the
    // supervisor still ends its whole tree.
    void treeEndsWhenItsStarterDies() {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("grandchild.pid");
        // The starter's shell reads this inside double quotes, where `\$\$` becomes a plain `$$`
        // for the innermost sh to expand. Unescaped, the file would get the starter's own pid.
        const QString script =
            QStringLiteral(
                "'%1' /bin/sh -c \"(setsid sh -c 'echo \\$\\$ > %2; exec sleep 60' &); sleep 60\" & "
                "wait")
                .arg(QStringLiteral(KORVEL_SUPERVISOR), pidFile);
        ChildProcess starter(shell(script.toStdString()));
        QVERIFY(waitFor([&] { return readPid(pidFile) > 0; }));
        const pid_t grandchild = readPid(pidFile);
        QVERIFY(alive(grandchild));
        ::kill(starter.pid(), SIGKILL);
        // Collects the killed shell. Only the shell got the signal, so the supervisor has to
        // notice the death by itself, and the check below allows it time for that.
        starter.wait();
        QVERIFY(waitFor([&] { return !alive(grandchild); }));
    }

    // Output written before the time limit is kept although the run is cut off. The second run
    // checks that the environment reaches the program: K expands to "v", and no newline is added
    // to it.
    void capturedRunTimesOut() {
        const auto run = runCaptured(shell("echo started; sleep 30"), std::chrono::milliseconds(300));
        QVERIFY(run.timedOut);
        QCOMPARE(run.out, std::string("started\n"));
        const auto done =
            runCaptured({"/bin/sh", {"-c", "printf \"$K\"; exit 2"}, {{"K", "v"}}}, std::chrono::seconds(10));
        QCOMPARE(done.out, std::string("v"));
        QCOMPARE(done.exitCode, std::optional<int>(2));
    }
};

KORVEL_TEST_CLASS(ContainedProcessTableTest);
#include "tst_contained_process_table.moc"
