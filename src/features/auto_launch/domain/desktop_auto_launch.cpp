#include "features/auto_launch/domain/desktop_auto_launch.h"

#include "features/auto_launch/domain/launch_at_startup_auto_launcher.h"
#include "features/auto_launch/domain/linux_xdg_auto_launcher.h"
#include "features/auto_launch/domain/macos_launch_agent_auto_launcher.h"

#include <QtGlobal>
#include <stdexcept>

namespace korvel {

namespace {

class UnsupportedAutoLauncher final : public AutoLaunchService {
public:
    QCoro::Task<> initialize(QString, QString, QString, QStringList) override
    {
        throw std::runtime_error("Auto launch is unavailable on this platform");
        co_return;
    }
    QCoro::Task<bool> isEnabled() override { co_return false; }
    QCoro::Task<bool> enable() override { co_return false; }
    QCoro::Task<bool> disable() override
    {
        throw std::runtime_error("Auto launch unavailable");
        co_return false;
    }
};

} // namespace

DesktopAutoLaunchPlatform currentDesktopAutoLaunchPlatform()
{
#if defined(Q_OS_WIN)
    return DesktopAutoLaunchPlatform::windows;
#elif defined(Q_OS_MACOS)
    return DesktopAutoLaunchPlatform::macos;
#elif defined(Q_OS_LINUX)
    return DesktopAutoLaunchPlatform::linuxDesktop;
#else
    return DesktopAutoLaunchPlatform::unsupported;
#endif
}

std::shared_ptr<AutoLaunchService> createDesktopAutoLaunchService(DesktopAutoLaunchPlatform platform,
                                                                  DesktopAutoLaunchSystem system)
{
    switch (platform) {
    case DesktopAutoLaunchPlatform::windows:
        if (system.startupFacility)
            return std::make_shared<LaunchAtStartupAutoLauncher>(std::move(system.startupFacility));
        break;
    case DesktopAutoLaunchPlatform::linuxDesktop: return std::make_shared<LinuxXdgAutoLauncher>(std::move(system.environment));
    case DesktopAutoLaunchPlatform::macos:
        return std::make_shared<MacOsLaunchAgentAutoLauncher>(
            std::move(system.environment), std::make_shared<ProcessMacOsLaunchAgentControl>(system.toolRunner),
            std::move(system.methodChannel));
    case DesktopAutoLaunchPlatform::unsupported: break;
    }
    return std::make_shared<UnsupportedAutoLauncher>();
}

} // namespace korvel
