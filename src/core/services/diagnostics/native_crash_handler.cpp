#include "core/services/diagnostics/native_crash_handler.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace korvel {

namespace {

constexpr std::array<int, 5> kSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

int g_folderFd = -1;
// Room for the handler to run when the stack itself overflowed.
std::array<char, 64 * 1024> g_alternateStack;

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "SIGNAL";
    }
}

// Text building with no allocation: a fixed buffer and plain digits.
struct Line {
    char text[256];
    size_t size = 0;

    void put(const char* part)
    {
        while (*part && size < sizeof(text))
            text[size++] = *part++;
    }
    void putNumber(unsigned long long value, unsigned base = 10)
    {
        char digits[32];
        size_t count = 0;
        do {
            const unsigned digit = value % base;
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= base;
        } while (value && count < sizeof(digits));
        while (count && size < sizeof(text))
            text[size++] = digits[--count];
    }
    void writeTo(int fd) const
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t written = ::write(fd, text + done, size - done);
            if (written <= 0)
                return;
            done += static_cast<size_t>(written);
        }
    }
};

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    Line name;
    name.put("crash_");
    name.putNumber(static_cast<unsigned long long>(::getpid()));
    name.put(".txt");
    name.text[name.size < sizeof(name.text) ? name.size : sizeof(name.text) - 1] = '\0';
    const int fd = g_folderFd >= 0 ? ::openat(g_folderFd, name.text, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600)
                                   : -1;
    if (fd >= 0) {
        Line head;
        head.put("signal: ");
        head.putNumber(static_cast<unsigned>(signal));
        head.put("\nname: ");
        head.put(signalName(signal));
        head.put("\npid: ");
        head.putNumber(static_cast<unsigned long long>(::getpid()));
        // The precise clock, as the session's start was read: time() reads a
        // coarse one that can still show the second before, which would put a
        // crash right after a start before that start.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        head.put("\ntime: ");
        head.putNumber(static_cast<unsigned long long>(now.tv_sec));
        head.put("\naddress: 0x");
        head.putNumber(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr)), 16);
        head.put("\nbacktrace:\n");
        head.writeTo(fd);
        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
        ::close(fd);
    }
    errno = savedErrno;
    // The handler was installed with SA_RESETHAND and SA_NODEFER: the default
    // action is back and this raise ends the process at once.
    ::raise(signal);
}

} // namespace

QString nativeCrashFileName(qint64 pid)
{
    return QStringLiteral("crash_") + QString::number(pid) + QStringLiteral(".txt");
}

bool installNativeCrashHandler(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (g_folderFd >= 0)
        ::close(g_folderFd);
    g_folderFd = fd;
    // The first backtrace loads the unwinder; done here, never in the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack.data();
    alternate.ss_size = g_alternateStack.size();
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}

} // namespace korvel
