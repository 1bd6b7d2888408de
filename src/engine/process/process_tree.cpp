#include "engine/process/process_tree.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <thread>
#include <unistd.h>

namespace korvel::engine {

namespace {

struct ProcessStat {
    pid_t parent = 0;
    char state = 0;
};

// Reads "pid (comm) S ppid ..."; the command name may hold spaces and
// parentheses, so the fields are taken after the last ')'.
bool readStat(pid_t pid, ProcessStat& out) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[512];
    ssize_t n;
    do {
        n = ::read(fd, buffer, sizeof buffer - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) {
        return false;
    }
    buffer[n] = '\0';
    const char* close = std::strrchr(buffer, ')');
    int parent = 0;
    char state = 0;
    if (!close || std::sscanf(close + 1, " %c %d", &state, &parent) != 2) {
        return false;
    }
    out = {static_cast<pid_t>(parent), state};
    return true;
}

std::map<pid_t, ProcessStat> allProcesses() {
    std::map<pid_t, ProcessStat> out;
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return out;
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        ProcessStat stat;
        if (pid > 0 && end && *end == '\0' && readStat(static_cast<pid_t>(pid), stat)) {
            out.emplace(static_cast<pid_t>(pid), stat);
        }
    }
    ::closedir(proc);
    return out;
}

bool gone(char state) {
    return state == 'Z' || state == 'X' || state == 'x';
}

bool stopped(char state) {
    return state == 'T' || state == 't';
}

// Breadth first from `root`, so every parent comes before its children.
std::vector<pid_t> descendantsIn(const std::map<pid_t, ProcessStat>& processes, pid_t root) {
    std::multimap<pid_t, pid_t> children;
    for (const auto& [pid, stat] : processes) {
        children.emplace(stat.parent, pid);
    }
    std::vector<pid_t> out;
    std::vector<pid_t> frontier{root};
    while (!frontier.empty()) {
        std::vector<pid_t> next;
        for (const pid_t parent : frontier) {
            const auto [from, to] = children.equal_range(parent);
            for (auto it = from; it != to; ++it) {
                next.push_back(it->second);
                if (!gone(processes.at(it->second).state)) {
                    out.push_back(it->second);
                }
            }
        }
        frontier = std::move(next);
    }
    return out;
}

} // namespace

std::vector<pid_t> processDescendants(pid_t root) {
    return descendantsIn(allProcesses(), root);
}

bool stopDescendants(pid_t root) {
    bool any = false;
    // A process stopped in one pass cannot fork any more, so the passes end
    // once every parent is stopped; the bound covers a tree that keeps
    // changing under processes that ignore nothing but cannot be stopped.
    for (int pass = 0; pass < 50; ++pass) {
        const auto processes = allProcesses();
        const auto tree = descendantsIn(processes, root);
        bool allStopped = true;
        for (const pid_t pid : tree) {
            any = true;
            if (!stopped(processes.at(pid).state)) {
                allStopped = false;
                ::kill(pid, SIGSTOP);
            }
        }
        if (allStopped) {
            return any;
        }
        // SIGSTOP lands asynchronously; give it a moment before looking again.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return any;
}

bool continueDescendants(pid_t root) {
    const auto tree = processDescendants(root);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        ::kill(*it, SIGCONT);
    }
    return !tree.empty();
}

size_t killDescendants(pid_t root) {
    const auto tree = processDescendants(root);
    for (const pid_t pid : tree) {
        ::kill(pid, SIGKILL);
    }
    return tree.size();
}

} // namespace korvel::engine
