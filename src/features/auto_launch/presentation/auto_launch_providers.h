#pragma once

#include "core/providers/provider.h"
#include "features/auto_launch/domain/auto_launch_status.h"

namespace korvel {

class AutoLaunchController;
class AutoLaunchService;

extern const Provider<DesktopAutoLaunchPlatform> desktopAutoLaunchPlatformProvider;
// The registration of the watched platform over the process environment.
extern const Provider<AutoLaunchService> autoLaunchServiceProvider;
extern const Provider<AutoLaunchController> autoLaunchControllerProvider;

} // namespace korvel
