/*
 * Answers whether the app starts at login and opens the settings tab, looking up the controller
 * and the navigation again on each call.
 */
#include "features/executions/wiring/execution_app_ports.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "features/auto_launch/presentation/auto_launch_controller.h"
#include "features/executions/wiring/execution_engine_providers.h"

namespace korvel {

QCoro::Task<bool> AppLaunchAtLoginNotice::enabled() {
    // Read at the question: the registration is looked at only then.
    const std::shared_ptr<AutoLaunchController> controller = m_registration();
    // The local controller pointer shares ownership while the coroutine is suspended, so the
    // controller outlives its refresh.
    auto refreshing = controller->refresh();
    co_return co_await std::move(refreshing) == AutoLaunchStatus::enabled;
}

void AppLaunchAtLoginNotice::openStartupSettings() {
    m_navigation()->navigateToTab(Destination::settings);
}

} // namespace korvel
