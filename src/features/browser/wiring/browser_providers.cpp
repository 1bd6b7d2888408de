/*
 * Wires the in-app browser's long-lived objects: navigation requests, the choice of who opens a
 * link, the request rules and the desktop's browser. The in-app coordinator and the YouTube
 * recovery launcher are given the same navigation requests and navigation notifier, so both act on
 * one pair of objects. The request rules are filled once with site domains and ad hosts, then kept
 * in step with three preference switches by signal.
 */
#include "features/browser/wiring/browser_providers.h"
#include "core/auth/site_domains_provider.h"
#include "core/config/build_constants.h"
#include "core/config/test_brand_switch.h"
#include "core/logging/app_logger.h"
#include "core/navigation/navigation_notifier.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/browser/data/browser_ad_host_list.h"
#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/browser_experience.h"
#include "features/browser/domain/browser_open_coordinator.h"
#include "features/browser/domain/browser_pending_chromium_url.h"
#include "features/browser/domain/browser_request_rules.h"
#include "features/browser/domain/in_app_browser_open_coordinator.h"
#include "features/browser/domain/youtube_browser_recovery_launcher.h"
#include "features/browser/wiring/browser_preference_providers.h"
#include "features/browser/domain/companion_browser_open_coordinator.h"
#include "features/browser/data/korvel_browser_install_controller.h"
#include "features/browser/wiring/browser_release_providers.h"
#include "features/browser/wiring/desktop_external_browser.h"

namespace korvel {

const Provider<BrowserNavigationRequests>
    browserNavigationRequestsProvider(QStringLiteral("browserNavigationRequestsProvider"), [](ProviderRef&) {
        return std::make_shared<BrowserNavigationRequests>();
    });

const Provider<BrowserPendingChromiumUrl> browserPendingChromiumUrlProvider(
    QStringLiteral("browserPendingChromiumUrlProvider"),
    [](ProviderRef&) { return std::make_shared<BrowserPendingChromiumUrl>(); });

const Provider<BrowserExperience> browserExperienceProvider(QStringLiteral("browserExperienceProvider"), [](ProviderRef&) {
    // The environment is looked at when this value is made; if the test switch gives nothing, the
    // in-app experience applies.
    const std::optional<BrowserExperience> switched =
        testBrowserExperienceSwitch(qgetenv("KORVEL_TEST_BROWSER_EXPERIENCE"), runningProgramFolder(),
                                    QString::fromUtf8(build::kBrandSwitchFolder));
    return std::make_shared<BrowserExperience>(switched.value_or(BrowserExperience::inApp));
});

const Provider<BrowserOpenCoordinator>
    browserOpenCoordinatorProvider(QStringLiteral("browserOpenCoordinatorProvider"), [](ProviderRef& ref) {
        // Built in both cases: it is either the whole answer or the coordinator that the companion
        // one is handed.
        auto inApp = std::shared_ptr<BrowserOpenCoordinator>(std::make_shared<InAppBrowserOpenCoordinator>(
            ref.readShared(browserNavigationRequestsProvider), ref.readShared(navigationProvider)));
        // The lambda has no written return type, so its two returns must agree on one; that is why
        // both pointers are converted to the base type by hand.
        if (*ref.readShared(browserExperienceProvider) != BrowserExperience::companion)
            return inApp;
        // Reading the install controller can create it, which starts a refresh, so the read stays
        // behind the check above and an in-app run does not set it off here.
        return std::shared_ptr<BrowserOpenCoordinator>(std::make_shared<browser::CompanionBrowserOpenCoordinator>(
            ref.readShared(korvelBrowserInstallControllerProvider), ref.readShared(browserPendingChromiumUrlProvider),
            std::move(inApp)));
    });

const Provider<YouTubeBrowserRecoveryLauncher> youtubeBrowserRecoveryLauncherProvider(
    QStringLiteral("youtubeBrowserRecoveryLauncherProvider"), [](ProviderRef& ref) {
        return std::make_shared<YouTubeBrowserRecoveryLauncher>(
            ref.readShared(browserNavigationRequestsProvider), ref.readShared(navigationProvider));
    });

namespace {

// A switch's value now and at every flip.
void follow(const std::shared_ptr<BrowserSwitchNotifier>& notifier, BrowserRequestRules* rules,
            void (BrowserRequestRules::*set)(bool)) {
    (rules->*set)(notifier->state());
    // The rules are the connection's context object, so Qt drops the connection when they are
    // destroyed and the raw pointer is not used after that. The notifier is held weakly because a
    // strong copy stored in its own connection would keep it alive.
    QObject::connect(notifier.get(), &StateNotifierBase::stateChanged, rules,
                     [rules, set, weak = std::weak_ptr(notifier)] {
                         if (const auto live = weak.lock())
                             (rules->*set)(live->state());
                     });
}

// The shipped ad host list. Without it ad blocking blocks no host, which
// the log says once; a line naming no host is skipped and counted.
QSet<QString> shippedAdHosts() {
    const QString path = QString::fromLatin1(BrowserAdHostList::bundledPath);
    const std::optional<BrowserAdHostList> list = BrowserAdHostList::read(path);
    if (!list) {
        appLogger().warning(QStringLiteral("[Browser] The ad host list could not be read; no host is blocked: ") +
                            path);
        return {};
    }
    if (list->rejectedLines > 0)
        appLogger().warning(QStringLiteral("[Browser] The ad host list has %1 lines naming no host; they are skipped")
                                .arg(list->rejectedLines));
    return list->hosts;
}

} // namespace

const Provider<BrowserRequestRules>
    browserRequestRulesProvider(QStringLiteral("browserRequestRulesProvider"), [](ProviderRef& ref) {
        auto rules = std::make_shared<BrowserRequestRules>(SignInPages(ref.read(siteDomainsProvider)));
        // The hosts go in before the ad block switch is applied, so blocking is not turned on
        // while the list is still to come.
        rules->setAdHosts(shippedAdHosts());
        follow(ref.readShared(adBlockEnabledProvider), rules.get(), &BrowserRequestRules::setAdBlockEnabled);
        follow(ref.readShared(httpsEnforcementEnabledProvider), rules.get(),
               &BrowserRequestRules::setHttpsEnforced);
        follow(ref.readShared(mediaSniffingEnabledProvider), rules.get(),
               &BrowserRequestRules::setMediaSniffingEnabled);
        // follow has already applied the present value of the three switches, so the rules are
        // handed out matching them and need no flip first.
        return rules;
    });

const Provider<ExternalBrowser>
    externalBrowserProvider(QStringLiteral("externalBrowserProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<ExternalBrowser>(std::make_shared<DesktopExternalBrowser>(
            LinuxDesktopFiles::forSession(ref.readShared(timerSourceProvider))));
    });

} // namespace korvel
