/*
 * Defines the providers behind opening the studio from elsewhere, and the launcher that joins two
 * of them. A launch leaves its request in the shared mailbox and then switches the main window's
 * tab; the request travels only through the mailbox, not through the navigation call.
 */
#include "features/conversion/studio/studio_launch.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/provider_container.h"

namespace korvel {

const Provider<StudioLaunchMailbox> studioLaunchRequestProvider(
    QStringLiteral("studioLaunchRequestProvider"), [](ProviderRef&) { return std::make_shared<StudioLaunchMailbox>(); });

const Provider<StudioOutputNameNotifier> studioOutputNameProvider(
    QStringLiteral("studioOutputNameProvider"), [](ProviderRef&) { return std::make_shared<StudioOutputNameNotifier>(); });

namespace {

class NavigatingStudioLauncher final : public StudioLauncher {
public:
    NavigatingStudioLauncher(std::shared_ptr<StudioLaunchMailbox> mailbox, std::weak_ptr<NavigationNotifier> navigation)
        : m_mailbox(std::move(mailbox))
        , m_navigation(std::move(navigation)) {}
    void launch(const StudioLaunchRequest& request) override {
        // The request goes in before the tab changes, so a studio that looks in the mailbox as it
        // comes up already finds it.
        m_mailbox->put(request);
        // When the navigation notifier is gone the tab stays as it is, and the request remains in
        // the mailbox.
        if (const auto navigation = m_navigation.lock())
            navigation->navigateToTab(Destination::converter);
    }

private:
    std::shared_ptr<StudioLaunchMailbox> m_mailbox;
    // Weak, so the launcher does not keep the navigation notifier alive.
    std::weak_ptr<NavigationNotifier> m_navigation;
};

} // namespace

// The return type is spelled out because the lambda would otherwise yield a pointer to the
// concrete class, which is local to this file.
const Provider<StudioLauncher> studioLauncherProvider(
    QStringLiteral("studioLauncherProvider"), [](ProviderRef& ref) -> std::shared_ptr<StudioLauncher> {
        return std::make_shared<NavigatingStudioLauncher>(ref.readShared(studioLaunchRequestProvider),
                                                          ref.readShared(navigationProvider));
    });

} // namespace korvel
