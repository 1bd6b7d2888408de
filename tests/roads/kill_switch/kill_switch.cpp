// Loaded into the app with LD_PRELOAD: ends the process with SIGKILL at one
// chosen call, so a road can cut it short at a point no outside watcher could
// hit in time. KORVEL_KILL_AT names the point as "<call>:<when>:<match>:<n>":
//   publish  renameat2, rename or link whose destination starts with <match>
//   sql      sqlite3_step whose statement, its values bound, holds every
//            "&"-separated part of <match>
//   wal      a write into a file whose name ends in <match> (the write-ahead
//            log, or an object being encrypted)
//   exec     the start of one of the app's own children whose arguments hold
//            every "&"-separated part of <match>, each inside one argument:
//            the app dies from the forked child just before the program
//            would replace it, so the step is under way and never ran (a
//            step of a few milliseconds ends between two looks from outside)
// <when> is "before" or "after" the call ("exec" has only "before"); the
// <n>th matching call dies, counted across the app and its forked children.
// Calls count only while the file KORVEL_KILL_ARMED names exists, so the
// app's own start-up does not use up the count. The programs the app starts
// run without the switch: the variables go at load.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <sqlite3.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct KillPoint {
    std::string call;
    bool after = false;
    std::string match;
    std::string armed;
    int nth = 1;
    // The count lives in memory shared with the forked children, so a match
    // in a child counts for the app too.
    std::atomic<int>* seen = nullptr;
    // The parts of <match> for "exec", split at load: a forked child may
    // only make async-signal-safe calls, so it allocates nothing.
    std::vector<std::string> parts;
};

KillPoint& point() {
    static KillPoint kill;
    return kill;
}

__attribute__((constructor)) void readKillPoint() {
    const char* spec = std::getenv("KORVEL_KILL_AT");
    if (spec) {
        const std::string text(spec);
        const size_t a = text.find(':');
        const size_t b = text.find(':', a + 1);
        const size_t c = text.rfind(':');
        if (a != std::string::npos && b != std::string::npos && c > b) {
            KillPoint& kill = point();
            kill.call = text.substr(0, a);
            kill.after = text.substr(a + 1, b - a - 1) == "after";
            kill.match = text.substr(b + 1, c - b - 1);
            kill.nth = std::atoi(text.c_str() + c + 1);
            for (size_t from = 0; from <= kill.match.size();) {
                const size_t to = std::min(kill.match.find('&', from), kill.match.size());
                kill.parts.push_back(kill.match.substr(from, to - from));
                from = to + 1;
            }
        }
    }
    static std::atomic<int> unshared{0};
    void* shared =
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    point().seen = shared == MAP_FAILED ? &unshared : new (shared) std::atomic<int>(0);
    if (const char* armed = std::getenv("KORVEL_KILL_ARMED"))
        point().armed = armed;
    unsetenv("KORVEL_KILL_AT");
    unsetenv("KORVEL_KILL_ARMED");
    unsetenv("LD_PRELOAD");
}

// Counts a matching call; true when it is the one to die at.
bool chosen(const char* call, bool matches) {
    KillPoint& kill = point();
    if (!matches || kill.call != call || (!kill.armed.empty() && ::access(kill.armed.c_str(), F_OK) != 0))
        return false;
    return kill.seen->fetch_add(1) + 1 == kill.nth;
}

[[noreturn]] void die() {
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

bool startsWith(const char* path, const std::string& prefix) {
    return path && !prefix.empty() && std::strncmp(path, prefix.c_str(), prefix.size()) == 0;
}

bool holdsEvery(const char* text, const std::string& parts) {
    size_t from = 0;
    while (text) {
        const size_t to = parts.find('&', from);
        if (!std::strstr(text, parts.substr(from, to - from).c_str()))
            return false;
        if (to == std::string::npos)
            return true;
        from = to + 1;
    }
    return false;
}

// Every part inside one of the arguments; async-signal-safe.
bool argumentsHoldEvery(char* const argv[], const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        bool held = false;
        for (char* const* argument = argv; argument && *argument && !held; ++argument)
            held = std::strstr(*argument, part.c_str()) != nullptr;
        if (!held)
            return false;
    }
    return !parts.empty();
}

bool fdEndsWith(int fd, const std::string& suffix) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0 || size_t(length) < suffix.size())
        return false;
    return std::memcmp(target + length - suffix.size(), suffix.data(), suffix.size()) == 0;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// One intercepted call: dies before or after the real one when chosen.
template <typename Call>
auto around(const char* kind, bool matches, Call real) {
    const bool dies = chosen(kind, matches);
    if (dies && !point().after)
        die();
    auto result = real();
    if (dies)
        die();
    return result;
}

// In a forked child of the app, before it runs `argv`: when this is the
// chosen start, the app dies and the child ends without running it.
void beforeExec(char* const argv[]) {
    if (!chosen("exec", point().call == "exec" && argumentsHoldEvery(argv, point().parts)))
        return;
    ::kill(::getppid(), SIGKILL);
    ::_exit(127);
}

using Execve = int (*)(const char*, char* const[], char* const[]);
using Execv = int (*)(const char*, char* const[]);
// Looked up at load: a forked child must not call into the dynamic linker.
const Execve realExecve = next<Execve>("execve");
const Execv realExecv = next<Execv>("execv");

} // namespace

extern "C" {

int execve(const char* path, char* const argv[], char* const envp[]) {
    beforeExec(argv);
    return realExecve(path, argv, envp);
}

int execv(const char* path, char* const argv[]) {
    beforeExec(argv);
    return realExecv(path, argv);
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return around("publish", startsWith(newpath, point().match),
                  [&] { return real(olddirfd, oldpath, newdirfd, newpath, flags); });
}

int rename(const char* oldpath, const char* newpath) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return around("publish", startsWith(newpath, point().match), [&] { return real(oldpath, newpath); });
}

int link(const char* oldpath, const char* newpath) {
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return around("publish", startsWith(newpath, point().match), [&] { return real(oldpath, newpath); });
}

int sqlite3_step(sqlite3_stmt* statement) {
    static const auto real = next<int (*)(sqlite3_stmt*)>("sqlite3_step");
    bool matches = false;
    if (point().call == "sql") {
        char* expanded = sqlite3_expanded_sql(statement);
        matches = holdsEvery(expanded, point().match);
        sqlite3_free(expanded);
    }
    return around("sql", matches, [&] { return real(statement); });
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return around("wal", point().call == "wal" && fdEndsWith(fd, point().match),
                  [&] { return real(fd, buffer, count); });
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return around("wal", point().call == "wal" && fdEndsWith(fd, point().match),
                  [&] { return real(fd, buffer, count, offset); });
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return around("wal", point().call == "wal" && fdEndsWith(fd, point().match),
                  [&] { return real(fd, buffer, count, offset); });
}
}
