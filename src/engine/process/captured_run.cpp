/*
 * Runs a child and drains both of its output pipes in one poll loop until both close, time runs
 * out, a cancel is seen or polling fails. Reading them together keeps the child from blocking on a
 * full pipe while the other is being awaited.
 */
#include "engine/process/captured_run.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace korvel::engine {

CapturedRun runCaptured(const SpawnRequest& request, std::chrono::milliseconds timeout,
                        const std::atomic<bool>* cancel) {
    ChildProcess child(request);
    CapturedRun run;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd fds[2]{{child.stdoutFd(), POLLIN, 0}, {child.stderrFd(), POLLIN, 0}};
    std::string* sinks[2]{&run.out, &run.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (cancel && cancel->load()) {
            run.cancelled = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Leaving here also keeps a negative number from poll, which would take it as no timeout
        // at all.
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        // Wake at least every 100 ms to notice a cancel.
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<int64_t>(left.count(), 100)));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // End of file or a real error retires this stream; poll ignores entries with a
                // negative descriptor.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // The tree is ended before the wait, which would otherwise last as long as the child. The exit
    // code stays absent.
    if (run.timedOut || run.cancelled) {
        child.endTree();
        child.wait();
        return run;
    }
    run.exitCode = child.wait();
    return run;
}

} // namespace korvel::engine
