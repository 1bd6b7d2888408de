#pragma once

#include "core/providers/current_value.h"
#include "features/executions/domain/launch_at_login_notice.h"

#include <QString>
#include <memory>

namespace korvel {

class AutoLaunchController;
class NavigationNotifier;

// The registration of the app at login, read afresh on each question, and
// the settings screen that holds its switch.
class AppLaunchAtLoginNotice final : public LaunchAtLoginNotice {
public:
    AppLaunchAtLoginNotice(CurrentValue<AutoLaunchController> registration,
                           CurrentValue<NavigationNotifier> navigation)
        : m_registration(std::move(registration))
        , m_navigation(std::move(navigation)) {}

    QCoro::Task<bool> enabled() override;
    void openStartupSettings() override;

private:
    CurrentValue<AutoLaunchController> m_registration;
    CurrentValue<NavigationNotifier> m_navigation;
};

} // namespace korvel
