#pragma once

#include "features/auto_launch/domain/auto_launch_status.h"

#include <QProcessEnvironment>
#include <memory>

namespace korvel {

class AutoLaunchService;
class LaunchAtStartupFacility;

// The system this build runs on, as launch at login tells them apart.
DesktopAutoLaunchPlatform currentDesktopAutoLaunchPlatform();

// What the registrations of each system work with.
struct DesktopAutoLaunchSystem {
    QProcessEnvironment environment;
    // The Windows facility; none makes that system's registration unavailable.
    std::shared_ptr<LaunchAtStartupFacility> startupFacility;
};

// The registration of the platform; an unsupported platform gets one whose
// every operation fails.
std::shared_ptr<AutoLaunchService> createDesktopAutoLaunchService(DesktopAutoLaunchPlatform platform,
                                                                  DesktopAutoLaunchSystem system);

} // namespace korvel
