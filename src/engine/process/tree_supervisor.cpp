/*
 * Starts one program, adopts the orphans it leaves, and stays until the whole tree is gone or will
 * not die. Blocked signals and a timed wait drive a single loop that reaps, decides whether to end
 * the tree, kills and sleeps. The signal mask, the subreaper role and the report descriptor must
 * be set up before the fork, because the child's start depends on them.
 */
#include "engine/process/tree_supervisor.h"

#include "engine/process/process_tree.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel::engine {

namespace {

constexpr int kReportFd = 3;

void report(bool hasReport, int code) {
    if (hasReport) {
        [[maybe_unused]] auto written = ::write(kReportFd, &code, sizeof code);
    }
}

[[noreturn]] void runProgram(char** command, pid_t supervisor, bool hasReport) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the death signal was set, and then that signal would never
    // come. Comparing with the pid taken before the fork catches this.
    if (::getppid() != supervisor) {
        ::_exit(127);
    }
    // The blocked mask is inherited through fork and exec, so without this the program would start
    // with SIGTERM and SIGCHLD blocked.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(command[0], command);
    // `execv` returns only on failure. On success the close-on-exec flag closes the descriptor,
    // and the reader sees an end of file without data.
    report(hasReport, errno);
    ::_exit(127);
}

void writeUnsettled(size_t left) {
    const std::string line = std::string(kTreeUnsettled) + ": " + std::to_string(left) +
                             " process(es) of the tree did not end after being killed\n";
    [[maybe_unused]] auto written = ::write(2, line.data(), line.size());
}

int endAs(const std::optional<int>& status) {
    if (status && WIFEXITED(*status)) {
        return WEXITSTATUS(*status);
    }
    // A program ended by a signal (or never reaped) has no exit code; ending
    // the same way tells the waiter so.
    ::kill(::getpid(), SIGKILL);
    // SIGKILL cannot be caught, so this value (128 + 9 = 137) only completes the function.
    return 128 + SIGKILL;
}

} // namespace

int superviseTree(char** command, const SupervisorTimings& timings) {
    using Clock = std::chrono::steady_clock;
    const pid_t self = ::getpid();
    // Both signals stay pending until the loop below asks for them, so none
    // is lost between two looks.
    sigset_t watched;
    sigemptyset(&watched);
    sigaddset(&watched, SIGCHLD);
    sigaddset(&watched, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &watched, nullptr);
    // Whoever started the supervisor ending is a request to end the tree.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const bool hasReport = ::fcntl(kReportFd, F_GETFD) != -1;
    if (hasReport) {
        ::fcntl(kReportFd, F_SETFD, FD_CLOEXEC);
    }

    const pid_t program = ::fork();
    if (program == 0) {
        runProgram(command, self, hasReport);
    }
    if (program < 0) {
        report(hasReport, errno);
    }
    // If this copy stayed open, the reader of the report would not see its end while the
    // supervisor runs.
    if (hasReport) {
        ::close(kReportFd);
    }
    if (program < 0) {
        return 127;
    }

    std::optional<int> programStatus;
    std::optional<Clock::time_point> programEnded;
    std::optional<Clock::time_point> endingSince;
    bool endRequested = false;
    while (true) {
        int status = 0;
        pid_t reaped;
        // Several ended children can merge into one pending SIGCHLD, so each pass reaps until none
        // is left. Adopted orphans are reaped here too, but only the program's status is kept.
        while ((reaped = ::waitpid(-1, &status, WNOHANG)) > 0) {
            if (reaped == program) {
                programStatus = status;
                programEnded = Clock::now();
            }
        }
        // ECHILD means no child is left, own or adopted; a result of 0 means some are still
        // running.
        if (reaped < 0 && errno == ECHILD) {
            break;
        }
        const auto now = Clock::now();
        // With the default timings, a program that ends at 0 ms leaves its stragglers until 2000
        // ms, and the supervisor gives up at about 7000 ms. A SIGTERM skips the grace.
        if (!endingSince &&
            (endRequested || (programEnded && now - *programEnded >= timings.stragglerGrace))) {
            endingSince = now;
        }
        if (endingSince) {
            // The kill is repeated on each pass, which also reaches processes forked after the
            // previous walk of the tree.
            const size_t left = killDescendants(self);
            if (left > 0 && now - *endingSince >= timings.settleBound) {
                writeUnsettled(left);
                break;
            }
        }
        // Short waits begin once a deadline or a repeated kill is due; before that, signals wake
        // the loop and one second is enough.
        const auto wait =
            endingSince || programEnded ? std::chrono::milliseconds(20) : std::chrono::seconds(1);
        const timespec timeout{static_cast<time_t>(wait.count() / 1000),
                               static_cast<long>((wait.count() % 1000) * 1000000)};
        if (::sigtimedwait(&watched, nullptr, &timeout) == SIGTERM) {
            endRequested = true;
        }
    }
    return endAs(programStatus);
}

} // namespace korvel::engine
