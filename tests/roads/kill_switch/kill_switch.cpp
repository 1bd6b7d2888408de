// Loaded into the app with LD_PRELOAD: ends the process with SIGKILL at one
// chosen call, so a road can cut it short at a point no outside watcher could
// hit in time. KORVEL_KILL_AT names the point as "<call>:<when>:<match>:<n>":
//   publish  renameat2, rename or link whose destination starts with <match>
//   sql      sqlite3_step whose statement, its values bound, holds every
//            "&"-separated part of <match>
//   wal      a write into a file whose name ends in <match> (the write-ahead
//            log, or an object being encrypted)
// <when> is "before" or "after" the call; the <n>th matching call dies.
// Calls count only while the file KORVEL_KILL_ARMED names exists, so the
// app's own start-up does not use up the count. Children started by the app
// run without it: the variables go at load.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

struct KillPoint {
    std::string call;
    bool after = false;
    std::string match;
    std::string armed;
    int nth = 1;
    std::atomic<int> seen{0};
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
        }
    }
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
    return kill.seen.fetch_add(1) + 1 == kill.nth;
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

} // namespace

extern "C" {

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
