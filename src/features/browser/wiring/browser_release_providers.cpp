/*
 * Assembles the companion browser's installer and the controller that drives it. The installer is
 * given an artifact source, a verifier and a host, the first two fed from one settings value; the
 * controller gets that installer and a small adapter that turns a request to show the browser into
 * a tab change. Making the controller also starts a refresh, so merely reading its provider can
 * set work going.
 */
#include "features/browser/wiring/browser_release_providers.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/async/detach.h"
#include "features/browser/data/browser_artifact_source.h"
#include "features/browser/data/browser_artifact_verifier.h"
#include "features/browser/data/korvel_browser_install_controller.h"
#include "features/browser/data/korvel_browser_host.h"
#include "features/browser/data/korvel_browser_installer.h"

namespace korvel {

browser::KorvelBrowserReleaseSettings brandBrowserReleaseSettings() {
    // Korvel publishes no companion browser release: every manifest fetch
    // ends in "browser_manifest_not_configured".
    return {};
}

const Provider<browser::KorvelBrowserInstaller> korvelBrowserInstallerProvider(
    QStringLiteral("korvelBrowserInstallerProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<browser::KorvelBrowserInstaller> {
        // Fetched once so that the source and the verifier work from the same settings.
        const browser::KorvelBrowserReleaseSettings settings = brandBrowserReleaseSettings();
        browser::KorvelBrowserInstaller::Collaborators collaborators;
        collaborators.source = std::make_shared<browser::HttpKorvelBrowserArtifactSource>(
            settings, *ref.readShared(timerSourceProvider));
        collaborators.verifier =
            std::make_shared<browser::UnavailableBrowserArtifactVerifier>(settings.browserPublisherName);
        collaborators.host = std::make_shared<browser::SystemKorvelBrowserHost>();
        return std::make_shared<browser::KorvelBrowserInstaller>(std::move(collaborators));
    });

namespace {

// The Browser destination shown through the app's navigation.
class NavigatedBrowserDestination final : public browser::BrowserDestinationOpener {
public:
    explicit NavigatedBrowserDestination(std::shared_ptr<NavigationNotifier> navigation)
        : m_navigation(std::move(navigation)) {}
    void showBrowser() override { m_navigation->navigateToTab(Destination::browser); }

private:
    // Shared ownership keeps the notifier valid for as long as this adapter is held.
    std::shared_ptr<NavigationNotifier> m_navigation;
};

} // namespace

const Provider<browser::KorvelBrowserInstallController> korvelBrowserInstallControllerProvider(
    QStringLiteral("korvelBrowserInstallControllerProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<browser::KorvelBrowserInstallController> {
        auto controller = std::make_shared<browser::KorvelBrowserInstallController>(
            ref.watchShared(korvelBrowserInstallerProvider),
            std::make_shared<NavigatedBrowserDestination>(ref.readShared(navigationProvider)));
        // The factory is no coroutine and cannot await, so the refresh runs detached and a reader
        // may get the controller before it has finished.
        detach(controller->refresh(), controller.get());
        return controller;
    });

} // namespace korvel
