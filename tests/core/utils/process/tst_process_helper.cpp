/*
 * Runs real commands, for the greater part /bin/sh scripts, through ProcessHelper and checks exit
 * codes, captured streams, limits, cancellation and the death of whole process trees. A test
 * starts a run with runDirect or runDirectWithTimeout and blocks in test::waitTask until the
 * result or the error comes back. Scripts that spawn children write their pids to files in a
 * temporary folder; the test reads them back and looks them up in /proc, so it needs Linux. Runs
 * that should fail go through runExpectingError, which turns the expected exception into its
 * message.
 */
#include "core/errors/app_exception.h"
#include "core/utils/process/process_answer.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

using namespace korvel;
using namespace std::chrono_literals;

namespace {

const QString kShell = QStringLiteral("/bin/sh");

// Blocks until the run is over. An error of the run is rethrown by waitTask, so it surfaces in the
// calling test instead of giving a result.
ProcessResult runShell(const QString& script, ProcessRunOptions options = {}) {
    return test::waitTask(ProcessHelper::runDirect(kShell, {QStringLiteral("-c"), script}, options));
}

// Pids written by a test script, one file each.
QList<int> pidsIn(const QDir& dir) {
    QList<int> pids;
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.pid")}, QDir::Files)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            pids.append(file.readAll().trimmed().toInt());
    }
    return pids;
}

// Gone, or only a zombie waiting for whoever adopted it.
bool isGone(int pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A reaped process has no entry in /proc, so a failed open counts as gone.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold blanks or a ')', so the search
    // starts from the last ')'. The state letter follows two characters on: in "42 (sleep) Z 1"
    // the ')' is at index 9 and the Z at index 11.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

bool allGone(const QList<int>& pids) {
    // all_of is true for an empty list, so the tests for flooding and for the time limit compare
    // the number of pids first.
    return std::all_of(pids.begin(), pids.end(), isGone);
}

// A tree of sleepers two levels deep, the middle one orphaning its child,
// every process ignoring SIGTERM; each writes its pid into `dir`.
QString sleeperTree(const QString& dir) {
    // Four pid files result: self.pid for the shell, grandchild.pid for the sleep whose subshell
    // exits at once, child.pid for the inner sh, and great.pid for the sleep below that. An
    // ignored signal stays ignored across fork and exec, so the sleeps ignore SIGTERM as well. The
    // closing wait keeps the shell alive while its child runs. The folder is put between single
    // quotes, so its path must not contain one.
    return QStringLiteral("trap '' TERM; cd '%1';"
                          " (trap '' TERM; sleep 300 & echo $! > grandchild.pid) ;"
                          " sh -c 'trap \"\" TERM; sleep 300 & echo $! > great.pid; wait' &"
                          " echo $! > child.pid; echo $$ > self.pid; wait")
        .arg(dir);
}

// The answer is a line "done".
class DoneLine final : public ProcessAnswer {
public:
    // Only the end of the output counts: "done\n" is complete, while "partial\ndo\n" is not.
    bool complete(const QByteArray& stdoutSoFar) const override { return stdoutSoFar.endsWith("done\n"); }
};

// Stricter than isGone: a zombie keeps its /proc entry until its parent reaps it, so it has not
// ended here. That lets a test tell a reaped process from one that was merely killed.
bool hasEnded(qint64 pid) {
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The caller names E, as in runExpectingError<ProcessTimeoutException>(...). An exception of
// another type passes through to the test, and a run that succeeds gives "<no error>", which no
// expected message equals.
template <class E> QString runExpectingError(QCoro::Task<ProcessResult> task) {
    try {
        test::waitTask(std::move(task));
    } catch (const E& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Qt Test runs each private slot as a test and feeds a slot from the one with the same name plus
// _data, once per row.
class ProcessHelperTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exitCodeAndStreams() {
        const ProcessResult result = runShell(QStringLiteral("printf 'out\\n'; printf 'err' >&2; exit 3"));
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.stdoutText, QStringLiteral("out\n"));
        QCOMPARE(result.stderrText, QStringLiteral("err"));
        QVERIFY(result.pid > 0);
    }

    void environmentAndWorkingFolder() {
        QTemporaryDir dir;
        ProcessRunOptions options;
        options.workingDirectory = dir.path();
        // The blank, the semicolon and the dollar sign come back unchanged only if the value
        // reaches the child without being read as shell text.
        options.environment =
            ProcessEnvironment{{QStringLiteral("KORVEL_TEST_VALUE"), QStringLiteral("a b;$c")}};
        const ProcessResult result =
            runShell(QStringLiteral("printf '%s|%s' \"$KORVEL_TEST_VALUE\" \"$PWD\""), options);
        QCOMPARE(result.stdoutText, QStringLiteral("a b;$c|") + dir.path());
    }

    void toolsGetUtf8Locale_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        // A LANG without UTF-8 makes the child see LC_CTYPE=C.UTF-8; a LANG that already names
        // UTF-8 leaves LC_CTYPE empty.
        QTest::newRow("C locale") << QStringLiteral("C") << QStringLiteral("C.UTF-8");
        QTest::newRow("UTF-8 kept") << QStringLiteral("de_DE.UTF-8") << QString();
    }

    void toolsGetUtf8Locale() {
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        ProcessRunOptions options;
        // The other two are blanked so that values set where the tests run cannot decide the
        // outcome: LC_ALL outranks LC_CTYPE, which outranks LANG, and an empty value counts as
        // unset.
        options.environment = ProcessEnvironment{{QStringLiteral("LANG"), lang},
                                                 {QStringLiteral("LC_ALL"), QString()},
                                                 {QStringLiteral("LC_CTYPE"), QString()}};
        QCOMPARE(runShell(QStringLiteral("printf '%s' \"$LC_CTYPE\""), options).stdoutText, expected);
    }

    void invalidUtf8IsReplaced() {
        // Octal 377 is the byte 0xFF, which never occurs in UTF-8. It becomes one U+FFFD and the
        // letters around it survive.
        const ProcessResult result = runShell(QStringLiteral("printf 'a\\377b'"));
        QCOMPARE(result.stdoutText, QStringLiteral("a\uFFFDb"));
    }

    void budgetCountsBothStreams_data() {
        QTest::addColumn<qint64>("stdoutBytes");
        QTest::addColumn<qint64>("stderrBytes");
        QTest::addColumn<bool>("fits");
        // Half of 33554432 is 16777216. Two halves fill the limit exactly and pass; one byte more
        // makes 33554433 and fails. Neither stream is over the limit alone, so the second row
        // throws only if both are added up.
        const qint64 half = ProcessHelper::maxCapturedOutputBytes / 2;
        QTest::newRow("exactly the budget") << half << half << true;
        QTest::newRow("one byte more") << half << half + 1 << false;
    }

    void budgetCountsBothStreams() {
        QFETCH(qint64, stdoutBytes);
        QFETCH(qint64, stderrBytes);
        QFETCH(bool, fits);
        const QString script = QStringLiteral("head -c %1 /dev/zero; head -c %2 /dev/zero >&2")
                                   .arg(stdoutBytes)
                                   .arg(stderrBytes);
        auto task = ProcessHelper::runDirect(kShell, {QStringLiteral("-c"), script});
        if (fits) {
            const ProcessResult result = test::waitTask(std::move(task));
            // Zero bytes are valid UTF-8 and decode to one character each, so the text sizes add
            // up to the byte count.
            QCOMPARE(result.stdoutText.size() + result.stderrText.size(),
                     ProcessHelper::maxCapturedOutputBytes);
        } else {
            QCOMPARE(runExpectingError<ProcessOutputLimitException>(std::move(task)),
                     QStringLiteral("Process output exceeded the 33554432-byte capture limit"));
        }
    }

    void floodingTreeIsKilledAtTheBudget() {
        QTemporaryDir dir;
        // yes never stops by itself, so only the limit can end this run. The sleep writes nothing;
        // it is there to show that the whole tree is killed, not just the process that floods.
        const QString script =
            QStringLiteral("cd '%1'; sleep 300 & echo $! > sleeper.pid; echo $$ > self.pid; yes flood")
                .arg(dir.path());
        ProcessRunOptions options;
        // 1 << 20 is 1048576, the number the message below must name in place of the default.
        options.maxCapturedOutputBytes = 1 << 20;
        QCOMPARE(runExpectingError<ProcessOutputLimitException>(
                     ProcessHelper::runDirect(kShell, {QStringLiteral("-c"), script}, options)),
                 QStringLiteral("Process output exceeded the 1048576-byte capture limit"));
        const QList<int> pids = pidsIn(QDir(dir.path()));
        // Both pid files are written before yes starts, so they are complete by the time the limit
        // is hit.
        QCOMPARE(pids.size(), 2);
        // A killed process takes a moment to disappear, so the check polls for up to five seconds
        // instead of looking once.
        QTRY_VERIFY_WITH_TIMEOUT(allGone(pids), 5000);
    }

    void timeLimitKillsTreeThatIgnoresSigterm() {
        QTemporaryDir dir;
        // The whole tree ignores SIGTERM, so it can be gone only if a signal that cannot be
        // ignored reaches each process, the orphan included. The 1500 ms must also leave the
        // shells time to write their four pid files, which are counted afterwards.
        auto task = ProcessHelper::runDirectWithTimeout(
            kShell, {QStringLiteral("-c"), sleeperTree(dir.path())}, 1500ms);
        QCOMPARE(runExpectingError<ProcessTimeoutException>(std::move(task)),
                 QStringLiteral("Process timed out after 1500ms"));
        const QList<int> pids = pidsIn(QDir(dir.path()));
        QCOMPARE(pids.size(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(allGone(pids), 5000);
    }

    void cancellationKillsTree() {
        QTemporaryDir dir;
        auto cancellation = ProcessCancellation::create();
        ProcessTimeoutRunOptions options;
        options.cancellation = cancellation;
        // Cancel once the whole tree has written its pids.
        QTimer poll;
        // waitTask runs an event loop, which lets this timer fire while the test is blocked. The
        // pid files stay on disk, so later ticks may call cancel() again; repeated calls have to
        // be harmless.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (pidsIn(QDir(dir.path())).size() == 4)
                cancellation->cancel();
        });
        poll.start(20);
        auto task = ProcessHelper::runDirectWithTimeout(
            kShell, {QStringLiteral("-c"), sleeperTree(dir.path())}, 60s, options);
        QCOMPARE(runExpectingError<ProcessCancelledException>(std::move(task)),
                 QStringLiteral("ProcessCancelledException"));
        QTRY_VERIFY_WITH_TIMEOUT(allGone(pidsIn(QDir(dir.path()))), 5000);
    }

    void cancellationAfterExitChangesNothing() {
        auto cancellation = ProcessCancellation::create();
        ProcessTimeoutRunOptions options;
        options.cancellation = cancellation;
        const ProcessResult result = test::waitTask(ProcessHelper::runDirectWithTimeout(
            kShell, {QStringLiteral("-c"), QStringLiteral("echo done")}, 10s, options));
        // The cancellation object outlives the run it was given to, so this call comes when the
        // process has already ended.
        cancellation->cancel();
        QCOMPARE(result.stdoutText, QStringLiteral("done\n"));
    }

    void cancellationErrorFailsTheRun() {
        auto cancellation = ProcessCancellation::create();
        // The failure is stored before the run begins. The run must then end with that very
        // exception, its type kept, instead of a ProcessCancelledException, and must not wait for
        // the 300-second sleep.
        cancellation->fail(std::make_exception_ptr(PlainException(QStringLiteral("gate closed"))));
        ProcessTimeoutRunOptions options;
        options.cancellation = cancellation;
        QCOMPARE(runExpectingError<PlainException>(ProcessHelper::runDirectWithTimeout(
                     kShell, {QStringLiteral("-c"), QStringLiteral("sleep 300")}, 60s, options)),
                 QStringLiteral("Exception: gate closed"));
    }

    void linesAreForwardedNotCaptured() {
        // 40 MB of lines: more than the budget, which lines do not count against.
        qint64 lines = 0;
        bool sameLine = true;
        ProcessTimeoutRunOptions options;
        options.onStdoutLine = [&](const QString& line) {
            ++lines;
            // Once false it stays false, so a single damaged line still shows after the run,
            // without a check in the callback.
            sameLine = sameLine && line == QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        };
        // An exception from onStarted must not end the run: the full output is still expected
        // below.
        options.onStarted = [](QProcess&) { throw std::runtime_error("ignored"); };
        const ProcessResult result = test::waitTask(ProcessHelper::runDirectWithTimeout(
            kShell,
            {QStringLiteral("-c"),
             QStringLiteral("yes abcdefghijklmnopqrstuvwxyz0123456789 | head -n 1081081; echo tail >&2")},
            120s, options));
        // A line is 36 characters and a newline, so 1081081 lines make 39999997 bytes, above the
        // limit of 33554432.
        QCOMPARE(lines, 1081081);
        QVERIFY(sameLine);
        // With a line callback set, stdout goes to the callback and the result's text stays empty;
        // stderr is captured as usual.
        QCOMPARE(result.stdoutText, QString());
        QCOMPARE(result.stderrText, QStringLiteral("tail\n"));
    }

    void completeAnswerEndsTheRun_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutText");
        QTest::addColumn<bool>("lingers");
        // exec puts sleep in the place of the shell, so the pid in the result is that of the
        // lingering process itself.
        QTest::newRow("answered, then lingering") << QStringLiteral("echo done; exec sleep 300") << 0
                                                  << QStringLiteral("done\n") << true;
        // A complete answer decides the exit code: 0 is reported although the script goes on to
        // exit with 3. In the row after this one no answer is ever complete, so the script's own 3
        // comes through.
        QTest::newRow("answered, then failing")
            << QStringLiteral("echo done; exit 3") << 0 << QStringLiteral("done\n") << false;
        QTest::newRow("never answered") << QStringLiteral("echo partial; echo do; exit 3") << 3
                                        << QStringLiteral("partial\ndo\n") << false;
    }

    void completeAnswerEndsTheRun() {
        QFETCH(QString, script);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutText);
        QFETCH(bool, lingers);
        ProcessTimeoutRunOptions options;
        options.answer = std::make_shared<DoneLine>();
        const ProcessResult result = test::waitTask(ProcessHelper::runDirectWithTimeout(
            kShell, {QStringLiteral("-c"), QStringLiteral("echo warned >&2; ") + script}, 60s, options));
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.stdoutText, stdoutText);
        // The warning is written ahead of the answer, so it must be in the result even when the
        // run is cut short.
        QCOMPARE(result.stderrText, QStringLiteral("warned\n"));
        // The result arrives while the process still has its /proc entry, so the caller is not
        // kept waiting for the process to end.
        if (lingers)
            QVERIFY(!hasEnded(result.pid));
        // Reaped, also when it had to be killed.
        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(result.pid), 10000);
    }

    void nonPositiveBudgetStartsNothing() {
        QTemporaryDir dir;
        ProcessRunOptions options;
        // The limit is checked before anything starts. The script would create the marker file, so
        // its absence shows that no shell ran.
        options.maxCapturedOutputBytes = 0;
        const QString marker = dir.filePath(QStringLiteral("ran"));
        try {
            test::waitTask(ProcessHelper::runDirect(
                kShell, {QStringLiteral("-c"), QStringLiteral("touch '%1'").arg(marker)}, options));
            // Reached only if nothing was thrown; QFAIL records the failure and returns from the
            // test.
            QFAIL("expected an invalid argument");
        } catch (const std::invalid_argument& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("must be positive")));
        }
        QVERIFY(!QFile::exists(marker));
    }

    void missingExecutableFailsToStart() {
        // A program that cannot be started is an exception of its own, not a result with an exit
        // code.
        QVERIFY_THROWS_EXCEPTION(ProcessStartException, test::waitTask(ProcessHelper::runDirect(
                                                            QStringLiteral("/nonexistent/tool"), {})));
    }

    void lowerPriorityIsSetBeforeExec() {
        // The tool's first instruction already runs niced: it reports its own niceness.
        ProcessTimeoutRunOptions options;
        options.lowerPriority = true;
        const ProcessResult lowered = test::waitTask(ProcessHelper::runDirectWithTimeout(
            QStringLiteral("nice"), {}, std::chrono::seconds(30), options));
        // Without arguments nice prints the niceness it runs at. The check is for at least 10
        // because a test run that is itself niced starts from a higher value.
        QVERIFY(lowered.stdoutText.trimmed().toInt() >= 10);
        const ProcessResult plain = test::waitTask(
            ProcessHelper::runDirectWithTimeout(QStringLiteral("nice"), {}, std::chrono::seconds(30)));
        // Without the option the child inherits the niceness of this process, which getpriority
        // returns for the id 0.
        QCOMPARE(plain.stdoutText.trimmed().toInt(), ::getpriority(PRIO_PROCESS, 0));
    }
};

KORVEL_TEST_CLASS(ProcessHelperTest);
#include "tst_process_helper.moc"
