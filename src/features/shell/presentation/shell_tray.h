#pragma once

#include <QCoroTask>

namespace korvel {

// The tray icon as the shell drives it.
class ShellTray {
public:
    virtual ~ShellTray() = default;

    // The tooltip's counts: running downloads and the other work.
    virtual QCoro::Task<> updateDownloadStatus(int activeDownloads, int otherWork) = 0;
    // Whether the icon is really there, so a hidden window can come back.
    virtual QCoro::Task<bool> canHideWindow() = 0;
};

} // namespace korvel
