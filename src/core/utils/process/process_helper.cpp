/*
 * Starts external programs and turns what becomes of them into a result or an exception. Both run
 * methods start the child through startNow(), close its input and hand it to collect(), which
 * waits for a ProcessRun to settle on one outcome. An exit or a complete answer gives a
 * ProcessResult; the other outcomes kill the process tree in terminateAndAwait() before they
 * throw. Desktop operations go through runDesktop() instead, which reads no output and does not
 * kill. Ownership of the QProcess moves along these calls, because destroying a running one kills
 * it.
 */
#include "core/utils/process/process_helper.h"

#include "core/errors/app_exception.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/exit_wait.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_run.h"
#include "core/utils/process/process_tree.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <qcorosignal.h>

#include <cerrno>
#include <stdexcept>
#include <sys/resource.h>

namespace korvel {
namespace {

using namespace std::chrono_literals;

// One wait after a kill; terminateAndAwait() allows two, so up to 4 s pass before it gives up.
constexpr auto kKillWait = 2s;
constexpr auto kDesktopTimeLimit = 5s;
constexpr int kLowerPriorityNice = 10;

const char* const kOpener = "xdg-open";

// Resumes when the process has ended or the wait has passed; true when it ended.
QCoro::Task<bool> waitForExit(QProcess& process, std::chrono::milliseconds wait) {
    if (process.state() == QProcess::NotRunning)
        co_return true;
    ExitWait exitWait(process, wait);
    co_return co_await exitWait.ended();
}

// `pid` is taken at start: a leader that has exited still names its process group.
QCoro::Task<> terminateAndAwait(QProcess& process, pid_t pid, std::optional<QString> cause) {
    // The tree is listed before the kill, since descendants of a dead parent are reparented and
    // can no longer be found from `pid`.
    const std::vector<pid_t> members = pid > 0 ? process_tree::treeOf(pid) : std::vector<pid_t>{};
    process_tree::killTree(pid);
    process.kill();
    auto awaiting = waitForExit(process, kKillWait);
    // The second wait starts only when the first one passed without an exit. If both pass, the
    // exception replaces the one the caller of this function was about to throw, which is why
    // `cause` carries its text.
    if (!co_await std::move(awaiting) && !co_await waitForExit(process, kKillWait))
        throw ProcessTerminationException(cause);
    process_tree::reapAdopted(members, pid);
    // Killed descendants that we adopted may need a moment to become reapable.
    QTimer::singleShot(200ms, [members, pid] { process_tree::reapAdopted(members, pid); });
}

// A process whose answer was taken ends on its own in a moment; its exit is
// awaited off the caller's way, and one that lingers is ended.
QCoro::Task<> reapAnswered(std::unique_ptr<QProcess> process, pid_t pid) {
    auto waiting = waitForExit(*process, kKillWait);
    if (!co_await std::move(waiting))
        co_await terminateAndAwait(*process, pid, std::nullopt);
}

// Filled by position, so the order of the fields matters. runDirect() sets the first three and
// leaves the rest empty, which means no time limit, cancellation, line callback or answer.
struct CollectOptions {
    qint64 budget = ProcessHelper::maxCapturedOutputBytes;
    ProcessEncoding stdoutEncoding = ProcessEncoding::utf8;
    ProcessEncoding stderrEncoding = ProcessEncoding::utf8;
    std::optional<std::chrono::milliseconds> timeLimit;
    std::shared_ptr<ProcessCancellation> cancellation;
    std::function<void(const QString&)> onStdoutLine;
    std::shared_ptr<const ProcessAnswer> answer;
};

QCoro::Task<ProcessResult> collect(std::unique_ptr<QProcess> process, CollectOptions options) {
    // Read now because processId() gives 0 once the process has ended, while the cleanup below
    // still needs the number.
    const qint64 pid = process->processId();
    ProcessRun::Options runOptions{options.budget,       options.stdoutEncoding, options.stderrEncoding,
                                   options.timeLimit,    options.cancellation,   options.onStdoutLine,
                                   options.answer};
    ProcessRun run(process.get(), std::move(runOptions));
    const ProcessRun::Outcome outcome = co_await run.outcome();
    switch (outcome) {
    case ProcessRun::Outcome::exited:
        // A refused chunk is missing from the captured text, so even a normal exit is reported as
        // over the limit rather than returned with gaps.
        if (run.budgetExhausted())
            throw ProcessOutputLimitException(options.budget);
        // For a crash exitCode() holds the signal number: signal 9 gives -9, while a plain exit
        // with 3 gives 3.
        co_return ProcessResult{
            pid, process->exitStatus() == QProcess::CrashExit ? -process->exitCode() : process->exitCode(),
            run.stdoutText(), run.stderrText()};
    case ProcessRun::Outcome::answered: {
        // The texts are copied out before the process is handed over, and exit code 0 is set
        // without knowing the real one.
        ProcessResult answered{pid, 0, run.stdoutText(), run.stderrText()};
        detach(reapAnswered(std::move(process), pid_t(pid)), QCoreApplication::instance());
        co_return answered;
    }
    case ProcessRun::Outcome::limit:
        co_await terminateAndAwait(*process, pid_t(pid), std::nullopt);
        throw ProcessOutputLimitException(options.budget);
    // The exception follows the cleanup, so a caller that sees the cancellation knows the process
    // itself has ended.
    case ProcessRun::Outcome::cancelled:
        co_await terminateAndAwait(*process, pid_t(pid), std::nullopt);
        throw ProcessCancelledException();
    case ProcessRun::Outcome::cancellationFailed:
        co_await terminateAndAwait(*process, pid_t(pid), std::nullopt);
        std::rethrow_exception(options.cancellation->error());
    case ProcessRun::Outcome::timedOut: {
        // Built before the cleanup because its message is the cause named if the process survives
        // being killed.
        const ProcessTimeoutException timeout(*options.timeLimit);
        co_await terminateAndAwait(*process, pid_t(pid), timeout.message());
        throw timeout;
    }
    case ProcessRun::Outcome::undecided:
        break;
    }
    throw std::logic_error("process run ended without an outcome");
}

// The locale that decides a tool's character set: LC_ALL, else LC_CTYPE, else LANG.
QString effectiveCtype(const QProcessEnvironment& env) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QString value = env.value(QString::fromLatin1(name));
        // An empty variable counts as unset, so LC_ALL="" with LANG="C" gives "C".
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Tools print file names and titles in the locale's character set, and we
// decode their output as UTF-8: a session without a UTF-8 locale (the C
// locale of services and containers) gets a UTF-8 character type.
void ensureUtf8Locale(QProcessEnvironment& env) {
    // Lower case lets "en_US.UTF-8" and "en_US.utf8" both pass.
    const QString ctype = effectiveCtype(env).toLower();
    if (ctype.contains(QStringLiteral("utf-8")) || ctype.contains(QStringLiteral("utf8")))
        return;
    // LC_ALL overrides LC_CTYPE, so with LC_ALL=C left in place the new character type would have
    // no effect.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("C.UTF-8"));
}

// Runs in the forked child before exec: only async-signal-safe calls. A
// failure leaves the priority as it was, which is no reason to fail the run.
void prepareLowPriorityChild() {
    // A QProcess has one child modifier, so this one must do the common preparation itself.
    process_tree::prepareChild();
    // -1 is also a valid nice value; only errno tells it from a failure, so it is cleared first.
    // The larger value is then set: 0 becomes 10, while 15 stays 15 and is not raised in priority.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, 0);
    if (current == -1 && errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, 0, std::max(current, kLowerPriorityNice));
}

std::unique_ptr<QProcess> startNow(const QString& executable, const QStringList& arguments,
                                   const std::optional<ProcessEnvironment>& environment,
                                   const std::optional<QString>& workingDirectory,
                                   bool lowerPriority = false) {
    process_tree::adoptOrphans();
    auto process = std::make_unique<QProcess>();
    process->setProgram(executable);
    process->setArguments(arguments);
    // The caller's entries are laid over the inherited environment: same names are replaced, other
    // variables remain.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (environment) {
        for (auto it = environment->begin(); it != environment->end(); ++it)
            env.insert(it.key(), it.value());
    }
    // Comes after the caller's entries so that a locale set there is judged too.
    ensureUtf8Locale(env);
    process->setProcessEnvironment(env);
    if (workingDirectory)
        process->setWorkingDirectory(*workingDirectory);
    process->setChildProcessModifier(lowerPriority ? prepareLowPriorityChild : process_tree::prepareChild);
    // The modifier, environment and directory must be set by now. A program that cannot be
    // executed shows up in the wait below, so a returned process did start.
    process->start();
    // Only waits for exec to happen; the child's own work is awaited asynchronously.
    if (!process->waitForStarted(-1))
        throw ProcessStartException(QStringLiteral("%1: %2").arg(executable, process->errorString()));
    return process;
}

QCoro::Task<> runDesktop(QStringList arguments, std::optional<ProcessEnvironment> environment = {}) {
    const QString opener = QString::fromLatin1(kOpener);
    // With an environment the arguments are meant for the shell, otherwise for the opener.
    const QString program = environment ? QStringLiteral("/bin/sh") : opener;
    std::unique_ptr<QProcess> process = startNow(program, arguments, environment, std::nullopt);
    process->closeWriteChannel();
    // The process now deletes itself when it finishes. Were it still owned here, the timeout below
    // would destroy it and so kill the opener. The opener's exit code is not looked at.
    QProcess* raw = process.release();
    QObject::connect(raw, &QProcess::finished, raw, &QObject::deleteLater);
    auto awaiting = waitForExit(*raw, kDesktopTimeLimit);
    if (!co_await std::move(awaiting))
        throw ProcessTimeoutException(
            std::chrono::duration_cast<std::chrono::milliseconds>(kDesktopTimeLimit));
}

} // namespace

QCoro::Task<std::unique_ptr<QProcess>> ProcessHelper::start(const QString& executable,
                                                            const QStringList& arguments,
                                                            std::optional<ProcessEnvironment> environment,
                                                            std::optional<QString> workingDirectory) {
    // Unlike in the run methods, the input channel stays open, and the caller must keep the
    // returned process alive for as long as it should run.
    co_return startNow(executable, arguments, environment, workingDirectory);
}

QCoro::Task<ProcessResult> ProcessHelper::runDirect(QString executable, QStringList arguments,
                                                    ProcessRunOptions options) {
    // Checked before the start, so a limit of 0 or less launches nothing.
    if (options.maxCapturedOutputBytes <= 0) {
        throw std::invalid_argument(
            QStringLiteral("Invalid argument (maxCapturedOutputBytes): must be positive: %1")
                .arg(options.maxCapturedOutputBytes)
                .toStdString());
    }
    auto process = startNow(executable, arguments, options.environment, options.workingDirectory);
    process->closeWriteChannel();
    CollectOptions collectOptions{options.maxCapturedOutputBytes, options.stdoutEncoding,
                                  options.stderrEncoding};
    co_return co_await collect(std::move(process), std::move(collectOptions));
}

QCoro::Task<ProcessResult> ProcessHelper::runDirectWithTimeout(QString executable, QStringList arguments,
                                                               std::chrono::milliseconds timeLimit,
                                                               ProcessTimeoutRunOptions options) {
    // No working directory is passed, so the child inherits ours.
    auto process = startNow(executable, arguments, options.environment, std::nullopt, options.lowerPriority);
    process->closeWriteChannel();
    if (options.onStarted) {
        try {
            options.onStarted(*process);
        } catch (...) {
            // The caller's hook has no say over the run.
        }
    }
    // The capture limit is the class constant here; these options offer none of their own.
    CollectOptions collectOptions{maxCapturedOutputBytes, options.stdoutEncoding, options.stderrEncoding,
                                  timeLimit,              options.cancellation,   options.onStdoutLine,
                                  options.answer};
    co_return co_await collect(std::move(process), std::move(collectOptions));
}

QCoro::Task<> ProcessHelper::openDirectoryInFileManager(QString folderPath) {
    QStringList arguments{folderPath};
    co_await runDesktop(arguments);
}

QCoro::Task<> ProcessHelper::revealInFileManager(QString filePath) {
    // The opener gets the folder alone: "/data/in/a.txt" opens "/data/in", and the file is not
    // selected.
    QStringList arguments{QFileInfo(filePath).absolutePath()};
    co_await runDesktop(arguments);
}

QCoro::Task<> ProcessHelper::openFileWithSystem(QString filePath) {
    // Only the opener's name is put into the command text. The shell expands the variable inside
    // double quotes, so spaces, quotes or "$" in the path stay part of one argument. `exec`
    // replaces the shell, so the awaited process is the opener itself.
    QStringList arguments{QStringLiteral("-c"), QStringLiteral("exec %1 \"$KORVEL_OPEN_FILE\"").arg(kOpener)};
    ProcessEnvironment environment;
    environment.insert(QStringLiteral("KORVEL_OPEN_FILE"), filePath);
    co_await runDesktop(arguments, environment);
}

} // namespace korvel
