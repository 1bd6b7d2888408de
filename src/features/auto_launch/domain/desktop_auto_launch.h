#pragma once

#include "features/auto_launch/domain/auto_launch_status.h"
#include "features/auto_launch/domain/macos_launch_agent_auto_launcher.h"

#include <QProcessEnvironment>
#include <memory>

namespace korvel {

class AutoLaunchService;
class LaunchAtStartupFacility;
class ToolProcessRunner;

// The system this build runs on, as launch at login tells them apart.
DesktopAutoLaunchPlatform currentDesktopAutoLaunchPlatform();

// What the registrations of each system work with.
struct DesktopAutoLaunchSystem {
    QProcessEnvironment environment;
    // The Windows facility; none makes that system's registration unavailable.
    std::shared_ptr<LaunchAtStartupFacility> startupFacility;
    // launchctl and id on macOS, and the runner's channel that attributes
    // the agent to the application bundle.
    std::shared_ptr<ToolProcessRunner> toolRunner;
    LaunchAgentMethodChannel methodChannel;
};

// The registration of the platform; an unsupported platform gets one whose
// every operation fails.
std::shared_ptr<AutoLaunchService> createDesktopAutoLaunchService(DesktopAutoLaunchPlatform platform,
                                                                  DesktopAutoLaunchSystem system);

} // namespace korvel
