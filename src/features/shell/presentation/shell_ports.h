#pragma once

#include <memory>

namespace korvel {

class SelfUpdatePort;
class ShellBatchSelection;
class ShellConversions;
class ShellDownloadWork;
class ShellExecutionRuns;
class ShellNativeEngine;
class ShellNotifications;
class ShellVideoSurfaces;
class ShellProcessEnd;
class ShellTray;
class ShellWindow;
class UpdatePausableWork;
class UpdateReadySurfaces;

// The collaborators the shell cannot run without; the shell refuses to be
// built while one is missing and names it.
struct ShellPorts {
    std::shared_ptr<SelfUpdatePort> selfUpdate;
    std::shared_ptr<UpdateReadySurfaces> updateSurfaces;
    std::shared_ptr<UpdatePausableWork> pausableWork;
    std::shared_ptr<ShellVideoSurfaces> video;
    std::shared_ptr<ShellWindow> window;
    std::shared_ptr<ShellProcessEnd> processEnd;
    std::shared_ptr<ShellConversions> conversions;
    std::shared_ptr<ShellTray> tray;
    std::shared_ptr<ShellNotifications> notifications;
    std::shared_ptr<ShellNativeEngine> nativeEngine;
    std::shared_ptr<ShellDownloadWork> downloadWork;
    std::shared_ptr<ShellExecutionRuns> executionRuns;
    std::shared_ptr<ShellBatchSelection> batchSelection;

    // Throws std::invalid_argument naming the first one missing.
    void requireAll() const;
};

} // namespace korvel
