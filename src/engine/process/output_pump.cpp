/*
 * Turns the raw bytes of a child's two output pipes into lines, on the calling thread. One `poll`
 * loop watches both pipes and the child's exit descriptor, and passes what it reads to a splitter
 * per stream, which keeps the unfinished line between reads. The loop ends when both streams are
 * closed, or are drained after the child's end.
 */
#include "engine/process/output_pump.h"

#include "engine/process/child_process.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace korvel::engine {

namespace {
struct LineSplitter {
    OutputStream stream;
    std::string pending;

    void feed(std::string_view chunk, size_t maxLine,
              const std::function<void(OutputStream, std::string&&)>& onLine) {
        size_t start = 0;
        while (start < chunk.size()) {
            const auto nl = chunk.find('\n', start);
            if (nl == std::string_view::npos) {
                pending.append(chunk.substr(start));
                // With a limit of 4, a pending "abcdefghij" goes out as "abcd" and "efgh", and
                // "ij" stays. A pending text of exactly the limit is kept, since its line break
                // may come next.
                while (pending.size() > maxLine) {
                    onLine(stream, pending.substr(0, maxLine));
                    pending.erase(0, maxLine);
                }
                return;
            }
            pending.append(chunk.substr(start, nl - start));
            emit(onLine);
            start = nl + 1;
        }
    }
    void emit(const std::function<void(OutputStream, std::string&&)>& onLine) {
        // The check looks at the joined text, so a "\r" that ended one read and a "\n" that starts
        // the next still count as one line break.
        if (!pending.empty() && pending.back() == '\r') {
            pending.pop_back();
        }
        onLine(stream, std::move(pending));
        // A moved-from string has unspecified content, so it is cleared before the next line is
        // gathered.
        pending.clear();
    }
};
} // namespace

void pumpLines(ChildProcess& child, const std::function<void(OutputStream, std::string&&)>& onLine,
               size_t maxLineBytes) {
    LineSplitter splitters[2]{{OutputStream::stdoutStream, {}}, {OutputStream::stderrStream, {}}};
    // Indexes 0 and 1 match `splitters`. The exit descriptor is not counted in `open`, so it alone
    // does not keep the loop running.
    pollfd fds[3]{{child.stdoutFd(), POLLIN, 0}, {child.stderrFd(), POLLIN, 0}, {child.exitFd(), POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    auto closeStream = [&](int i) {
        if (!splitters[i].pending.empty()) {
            splitters[i].emit(onLine);
        }
        // `poll` skips negative descriptors. The pipe itself is not closed here.
        fds[i].fd = -1;
        --open;
    };
    while (open > 0) {
        const int ready = ::poll(fds, 3, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Once the child has ended, what is still in the pipes is read and
        // nothing more is waited for: a process that escaped the child's end
        // must not hold its output open.
        const bool ended = fds[2].fd >= 0 && (fds[2].revents & POLLIN);
        for (int i = 0; i < 2; ++i) {
            // A hang-up or error must lead to a read as well, because only the read's result
            // closes the stream; otherwise `poll` would return at once again and again.
            if (fds[i].fd < 0 || (!ended && !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))) {
                continue;
            }
            if (ended) {
                ::fcntl(fds[i].fd, F_SETFL, ::fcntl(fds[i].fd, F_GETFL) | O_NONBLOCK);
            }
            ssize_t n;
            // While the child lives, one read follows each `poll`, as a second could block. After
            // its end, reads repeat until the pipe is empty or closed.
            do {
                n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    splitters[i].feed(std::string_view(buffer, static_cast<size_t>(n)), maxLineBytes, onLine);
                }
            } while (ended && n > 0);
            // An empty non-blocking pipe gives -1 with EAGAIN, which closes the stream just as end
            // of file does. An interrupted read leaves it open for the next round.
            if (n == 0 || (n < 0 && errno != EINTR)) {
                closeStream(i);
            }
        }
    }
}

} // namespace korvel::engine
