/*
 * Starts a program in its own process group with its outputs on pipes, and signals, ends and reaps
 * it. The constructor prepares strings and pipes, forks on a permanent thread, then reads a status
 * pipe to learn whether the program started. Under a supervisor the child is that supervisor, and
 * ending the tree means asking it with SIGTERM; otherwise the group is killed. Once m_reaped is
 * set, pausing, resuming and ending refuse to act, since the kernel may have given the pid to
 * another process.
 */
#include "engine/process/child_process.h"

#include "engine/common/engine_error.h"
#include "engine/process/process_tree.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace korvel::engine {

namespace {
// Names in extra replace inherited ones, and the last of several equal names wins. Entries are
// split at the first '=', so "A=b=c" is A with the value "b=c"; inherited entries without '=' are
// left out.
std::vector<std::string> mergedEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) {
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    for (const auto& [name, value] : extra) {
        merged[name] = value;
    }
    std::vector<std::string> out;
    out.reserve(merged.size());
    for (const auto& [name, value] : merged) {
        out.push_back(name + "=" + value);
    }
    return out;
}

// Builds the null-terminated array execve expects. The pointers lead into texts, which must
// outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& t : texts) {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        // Marking the descriptor closed makes a second call harmless, so a number the system has
        // since reused is not closed by mistake.
        fd = -1;
    }
}

[[noreturn]] void spawnFailed(const std::string& reason) {
    throw EngineError(kSpawnFailed, {reason});
}

// Children are forked from one thread that lives as long as the process:
// the kernel's parent-death signal follows the forking thread, so a child
// forked from a short-lived worker would be killed when that worker ends.
void onSpawnerThread(const std::function<void()>& work) {
    struct Spawner {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> queue;
        Spawner() {
            std::thread([this] {
                while (true) {
                    std::function<void()> next;
                    {
                        std::unique_lock lock(mutex);
                        wake.wait(lock, [this] { return !queue.empty(); });
                        next = std::move(queue.front());
                        queue.pop_front();
                    }
                    // Runs outside the lock, so other threads can queue work meanwhile.
                    next();
                }
            }).detach();
        }
    };
    // Never destroyed, because the detached thread keeps using its mutex and queue until the
    // process ends.
    static auto* spawner = new Spawner();
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool done = false;
    {
        std::lock_guard lock(spawner->mutex);
        // The queued function refers to locals of the waiting caller, which stay valid because the
        // caller does not return before done is set.
        spawner->queue.push_back([&] {
            work();
            // Held across the notify, so the caller cannot wake, return and destroy doneWake while
            // it is still in use.
            std::lock_guard doneLock(doneMutex);
            done = true;
            doneWake.notify_one();
        });
    }
    spawner->wake.notify_one();
    std::unique_lock lock(doneMutex);
    doneWake.wait(lock, [&] { return done; });
}
} // namespace

ChildProcess::ChildProcess(const SpawnRequest& request) {
    if (request.executable.empty()) {
        spawnFailed("empty program path");
    }
    const bool supervised = !request.supervisor.empty();
    std::vector<std::string> argv;
    if (supervised) {
        argv.push_back(request.supervisor);
    }
    argv.push_back(request.executable);
    argv.insert(argv.end(), request.arguments.begin(), request.arguments.end());
    std::vector<std::string> envp = mergedEnvironment(request.environment);
    // The pointer arrays are finished before the fork: allocating in the child could hang on a
    // heap lock that another thread held at that moment.
    auto argvPtrs = pointers(argv);
    auto envPtrs = pointers(envp);

    int out[2], err[2], status[2];
    // Close-on-exec keeps these descriptors out of programs started at the same time; the copies
    // that dup2 makes on 1 and 2 do not inherit the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        spawnFailed(std::strerror(errno));
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]), ::close(out[1]);
        spawnFailed(std::strerror(errno));
    }
    if (::pipe2(status, O_CLOEXEC) != 0) {
        ::close(out[0]), ::close(out[1]), ::close(err[0]), ::close(err[1]);
        spawnFailed(std::strerror(errno));
    }
    const pid_t parent = ::getpid();
    pid_t pid = -1;
    int forkErrno = 0;
    onSpawnerThread([&] {
        pid = ::fork();
        // errno belongs to the thread, so it must be saved here, on the spawner thread, for the
        // constructor to report.
        forkErrno = errno;
        // Only the parent's side returns to the queue. The child leaves through execve or _exit,
        // as no other thread exists in it.
        if (pid != 0) {
            return;
        }
        // Only async-signal-safe calls from here on.
        ::setpgid(0, 0);
        // The child does not outlive the engine's process; a supervisor is
        // asked to end its whole tree.
        ::prctl(PR_SET_PDEATHSIG, supervised ? SIGTERM : SIGKILL);
        // If the engine died before prctl took effect, no death signal will come; a changed parent
        // pid reveals that.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        // A blocked signal mask survives execve, so it is cleared for the new program.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
        }
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (supervised) {
            // The supervisor reports the program's own start on descriptor 3.
            ::dup2(status[1], 3);
            ::fcntl(3, F_SETFD, 0);
        }
        ::execve(argvPtrs[0], argvPtrs.data(), envPtrs.data());
        const int code = errno;
        [[maybe_unused]] auto w = ::write(status[1], &code, sizeof code);
        ::_exit(127);
    });
    ::close(out[1]);
    ::close(err[1]);
    ::close(status[1]);
    if (pid < 0) {
        ::close(out[0]), ::close(err[0]), ::close(status[0]);
        spawnFailed(std::strerror(forkErrno));
    }
    // Also set from this side so a signal sent right after the fork already
    // reaches the group.
    ::setpgid(pid, pid);
    int execErrno = 0;
    ssize_t got;
    // The parent's write end is closed by now. Without a supervisor, a successful execve closes
    // the child's end too and the read returns 0, while a failed one delivers its errno.
    do {
        got = ::read(status[0], &execErrno, sizeof execErrno);
    } while (got < 0 && errno == EINTR);
    ::close(status[0]);
    m_pid = pid;
    m_supervised = supervised;
    m_out = out[0];
    m_err = err[0];
    m_exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (got == sizeof execErrno) {
        // The destructor does not run when a constructor throws, so the child is reaped and the
        // pipes are closed here.
        wait();
        closePipes();
        spawnFailed(request.executable + ": " + std::strerror(execErrno));
    }
}

ChildProcess::~ChildProcess() {
    if (!m_reaped && m_pid > 0) {
        endTree();
        wait();
    }
    closePipes();
}

void ChildProcess::closePipes() {
    closeFd(m_out);
    closeFd(m_err);
    closeFd(m_exitFd);
}

bool ChildProcess::signalGroup(int signal) const {
    // A negative pid addresses the whole group, whose id equals the child's pid because of
    // setpgid.
    return m_pid > 0 && ::kill(-m_pid, signal) == 0;
}

bool ChildProcess::pauseTree() const {
    return !m_reaped && m_pid > 0 && stopDescendants(m_pid);
}

bool ChildProcess::resumeTree() const {
    return !m_reaped && m_pid > 0 && continueDescendants(m_pid);
}

bool ChildProcess::endTree() const {
    if (m_reaped || m_pid <= 0) {
        return false;
    }
    if (!m_supervised) {
        return signalGroup(SIGKILL);
    }
    // Through the pidfd, the signal cannot reach another process that took
    // over the pid of a supervisor reaped meanwhile.
    return m_exitFd >= 0 ? ::syscall(SYS_pidfd_send_signal, m_exitFd, SIGTERM, nullptr, 0) == 0
                         : ::kill(m_pid, SIGTERM) == 0;
}

// Only the first call reaps the child; later calls return the stored result. A failed waitpid also
// leaves the code absent.
std::optional<int> ChildProcess::wait() {
    if (m_reaped) {
        return m_exitCode;
    }
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    m_reaped = true;
    if (r == m_pid && WIFEXITED(status)) {
        m_exitCode = WEXITSTATUS(status);
    }
    return m_exitCode;
}

} // namespace korvel::engine
