#pragma once

#include <QCoroTask>

namespace korvel {

// The live-watch notice: a watch needs the app running at login.
class LaunchAtLoginNotice {
public:
    virtual ~LaunchAtLoginNotice() = default;
    // Whether the app starts at login, read fresh.
    virtual QCoro::Task<bool> enabled() = 0;
    // Opens the settings that hold the launch-at-login switch.
    virtual void openStartupSettings() = 0;
};

} // namespace korvel
