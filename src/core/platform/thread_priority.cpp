/*
 * Moves the calling thread to a lower scheduling weight on Linux by raising its nice value; on
 * other platforms it changes nothing and reports so. The lowering first reads the present
 * niceness, and lowerCurrentOnce runs it at most once per thread.
 */
#include "core/platform/thread_priority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace korvel {

#ifdef Q_OS_LINUX
namespace {

// PRIO_PROCESS with a thread's id names that thread alone on Linux.
id_t currentThreadId() {
    return id_t(::syscall(SYS_gettid));
}

} // namespace

int ThreadPriority::currentNiceness() {
    // -1 is also a valid niceness, so only errno, cleared beforehand, tells a failure from a
    // result.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, currentThreadId());
    return errno == 0 ? nice : 0;
}

bool ThreadPriority::lowerCurrentToBackground() {
    if (currentNiceness() >= backgroundNiceness)
        return true;
    return ::setpriority(PRIO_PROCESS, currentThreadId(), backgroundNiceness) == 0;
}
#else
int ThreadPriority::currentNiceness() {
    return 0;
}

bool ThreadPriority::lowerCurrentToBackground() {
    return false;
}
#endif

void ThreadPriority::lowerCurrentOnce() {
    // The thread_local initialiser runs on a thread's first call; a failed attempt counts too and
    // is not repeated.
    static thread_local const bool lowered = lowerCurrentToBackground();
    (void)lowered;
}

} // namespace korvel
