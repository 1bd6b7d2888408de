#pragma once

#include <QCoroTask>

namespace korvel {

// The main window as the shell drives it.
class ShellWindow {
public:
    virtual ~ShellWindow() = default;

    // Restored and raised.
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> hide() = 0;
    virtual QCoro::Task<> minimize() = 0;
    // Its place and size, kept for the next start: now, or once moves settle.
    virtual QCoro::Task<> saveState() = 0;
    virtual void saveStateSoon() = 0;
};

} // namespace korvel
