#pragma once

#include <QString>

namespace korvel {

// Installs the process's handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT. On such a signal it writes "crash_<pid>.txt" into `folder` (the
// signal, its time and a backtrace) using only async-signal-safe calls, then
// restores the default action and raises the signal again, so the process
// still ends as the system expects. The folder is created private; answers
// false when it cannot be opened.
bool installNativeCrashHandler(const QString& folder);

// The name of the file the handler writes for a process.
QString nativeCrashFileName(qint64 pid);

} // namespace korvel
