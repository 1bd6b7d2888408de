#pragma once

#include <memory>

namespace korvel {

class SelfUpdatePort;
class ShellConversions;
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

    // Throws std::invalid_argument naming the first one missing.
    void requireAll() const;
};

} // namespace korvel
