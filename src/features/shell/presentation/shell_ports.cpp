/*
 * Checks the shell's required ports one by one, in the order the struct declares them, and throws
 * at the first null one. A port added to the struct goes unchecked until it gets its own test
 * here.
 */
#include "features/shell/presentation/shell_ports.h"

#include <stdexcept>

namespace korvel {

// With both `window` and `tray` missing, for example, the exception names only the main window;
// the tray is reported on the next attempt, once the window is set. Returning normally means that
// every pointer tested here is non-null.
void ShellPorts::requireAll() const
{
    if (!selfUpdate)
        throw std::invalid_argument("the shell needs its self-update");
    if (!updateSurfaces)
        throw std::invalid_argument("the shell needs its update-ready surfaces");
    if (!pausableWork)
        throw std::invalid_argument("the shell needs the work an update pauses");
    if (!video)
        throw std::invalid_argument("the shell needs its video surfaces");
    if (!window)
        throw std::invalid_argument("the shell needs its main window");
    if (!processEnd)
        throw std::invalid_argument("the shell needs the process's end");
    if (!conversions)
        throw std::invalid_argument("the shell needs the conversion queue");
    if (!tray)
        throw std::invalid_argument("the shell needs its tray");
    if (!notifications)
        throw std::invalid_argument("the shell needs the desktop's notifications");
    if (!nativeEngine)
        throw std::invalid_argument("the shell needs the native engine");
    if (!downloadWork)
        throw std::invalid_argument("the shell needs the downloads' due work");
    if (!executionRuns)
        throw std::invalid_argument("the shell needs the source executions' runs");
    if (!batchSelection)
        throw std::invalid_argument("the shell needs the home list's batch selection");
}

} // namespace korvel
