/*
 * Connects the incident watcher to the desktop through three callbacks: one tells whether
 * notifications are allowed, one raises the notification of a fix and one shows the main window.
 * Settings and the notification service are held weakly and looked up at each call, so a callback
 * that outlives them does nothing or answers no.
 */
#include "features/incidents/providers/incident_fix_desktop.h"

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/notifications/notification_service_provider.h"
#include "core/ui/main_window_host.h"
#include "core/utils/async/detach.h"
#include "features/incidents/data/incident_watcher.h"
#include "features/incidents/providers/incident_texts.h"
#include "features/incidents/providers/incident_watcher_provider.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"

namespace korvel {
namespace {

using namespace Qt::Literals::StringLiterals;

void showFixNotification(NotificationService& service, FixNotification notification)
{
    const auto args = AppLocalizations::NamedArgs{{u"appName"_s, AppLocalizations::appName()}};
    // The order of the buttons is a contract with `onAction` below, which receives only the index:
    // 0 is try again and 1 is open. Change both together.
    const QStringList buttons{AppLocalizations::tr(u"incidents.fixTryAgain"_s, {}, args),
                              AppLocalizations::tr(u"incidents.fixOpen"_s, {}, args)};
    const auto tryAgain = notification.tryAgain;
    const auto open = notification.open;
    const auto onAction = [tryAgain, open](int index) {
        // The callbacks may be empty, and calling an empty std::function throws, so each is
        // checked first. Other indexes are ignored.
        if (index == 0 && tryAgain)
            tryAgain();
        else if (index == 1 && open)
            open();
    };
    // A click on the body of the notification does the same as the open button.
    NotificationService::Action onClick = [open]() -> QCoro::Task<> {
        if (open)
            open();
        // This makes the lambda a coroutine, as its Task return type requires, although it has
        // nothing to wait for.
        co_return;
    };
    detach(service.showWithActions(notification.identifier, AppLocalizations::tr(u"incidents.fixTitle"_s, {}, args),
                                   fixBodyText(notification.count, notification.site), buttons, onAction, onClick),
           &service);
}

} // namespace

IncidentWatcherDesktop incidentFixDesktop(ProviderRef& ref)
{
    IncidentWatcherDesktop desktop;
    const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
    // The setting is read at each call, so a change applies to the next fix without building the
    // desktop again. If the notifier is gone, the answer is false.
    desktop.notificationsEnabled = [settings] {
        const auto notifier = settings.lock();
        return notifier && notifier->state().notificationsEnabled;
    };
    const std::weak_ptr<NotificationService> notifications = ref.readShared(notificationServiceProvider);
    desktop.notify = [notifications](FixNotification notification) {
        if (const std::shared_ptr<NotificationService> service = notifications.lock())
            showFixNotification(*service, std::move(notification));
    };
    // Unlike the two above, the window host is held strongly, because `showWindow` must return a
    // task and so always needs a target.
    const std::shared_ptr<MainWindowHost> window = ref.readShared(mainWindowHostProvider);
    desktop.showWindow = [window] { return window->show(); };
    return desktop;
}

} // namespace korvel
