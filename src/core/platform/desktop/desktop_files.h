#pragma once

#include "core/platform/timer_source.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// How a hand-over to the desktop ended.
struct DesktopLaunchResult {
    bool ok = false;
    std::optional<int> exitCode;
    QString errorOutput;
    bool timedOut = false;
};

// The desktop's file manager and default apps.
class DesktopFiles {
public:
    virtual ~DesktopFiles() = default;
    // Shows the file selected in the file manager, else opens its folder.
    virtual QCoro::Task<DesktopLaunchResult> reveal(QString path) = 0;
    // Opens a file or a web address with the desktop's default app.
    virtual QCoro::Task<DesktopLaunchResult> open(QString target) = 0;
};

// Linux: reveal through org.freedesktop.FileManager1 ShowItems, which
// selects the file; without a file manager on the bus, the folder goes to
// the desktop's opener. An opener succeeds on exit code 0, or while it is
// still running after the grace time; any other exit code is a failure.
class LinuxDesktopFiles final : public DesktopFiles {
public:
    // True when the file manager answered the call without an error.
    using ShowItems = std::function<QCoro::Task<bool>(QStringList uris)>;
    using Launch = std::function<QCoro::Task<DesktopLaunchResult>(QString program, QStringList arguments)>;

    static constexpr std::chrono::seconds graceTime{5};

    LinuxDesktopFiles(ShowItems showItems, Launch launch);
    static std::shared_ptr<LinuxDesktopFiles> forSession(std::shared_ptr<TimerSource> timers);

    QCoro::Task<DesktopLaunchResult> reveal(QString path) override;
    QCoro::Task<DesktopLaunchResult> open(QString target) override;

    static ShowItems sessionBusShowItems();
    static Launch processLauncher(std::shared_ptr<TimerSource> timers);

private:
    ShowItems m_showItems;
    Launch m_launch;
};

} // namespace korvel
