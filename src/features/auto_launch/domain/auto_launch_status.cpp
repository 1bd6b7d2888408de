#include "features/auto_launch/domain/auto_launch_status.h"

namespace korvel {

QString toString(DesktopAutoLaunchPlatform platform)
{
    switch (platform) {
    case DesktopAutoLaunchPlatform::windows: return QStringLiteral("DesktopAutoLaunchPlatform.windows");
    case DesktopAutoLaunchPlatform::macos: return QStringLiteral("DesktopAutoLaunchPlatform.macos");
    case DesktopAutoLaunchPlatform::linuxDesktop: return QStringLiteral("DesktopAutoLaunchPlatform.linux");
    case DesktopAutoLaunchPlatform::unsupported: break;
    }
    return QStringLiteral("DesktopAutoLaunchPlatform.unsupported");
}

QString toString(AutoLaunchStatus status)
{
    switch (status) {
    case AutoLaunchStatus::loading: return QStringLiteral("AutoLaunchStatus.loading");
    case AutoLaunchStatus::enabled: return QStringLiteral("AutoLaunchStatus.enabled");
    case AutoLaunchStatus::disabled: return QStringLiteral("AutoLaunchStatus.disabled");
    case AutoLaunchStatus::unavailable: break;
    }
    return QStringLiteral("AutoLaunchStatus.unavailable");
}

} // namespace korvel
