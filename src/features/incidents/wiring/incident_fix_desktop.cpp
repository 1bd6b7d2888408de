/*
 * Gives the incident watcher its access to the desktop: the notification switch, the fix
 * notification with its buttons, and the main window. The watcher passes in the actions, and the
 * callbacks built here share ownership of them, so a button pressed long after notify has returned
 * still has something to call. Settings and the notification service are held weakly, while the
 * window host is kept alive by this object.
 */
#include "features/incidents/wiring/incident_fix_desktop.h"

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/notifications/notification_service_provider.h"
#include "core/ui/main_window_host.h"
#include "core/utils/async/detach.h"
#include "features/incidents/data/incident_watcher.h"
#include "features/incidents/presentation/incident_texts.h"
#include "features/incidents/wiring/incident_watcher_provider.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"

namespace korvel {
namespace {

using namespace Qt::Literals::StringLiterals;

class NotificationFixDesktop final : public IncidentWatcherDesktop {
public:
    NotificationFixDesktop(std::weak_ptr<SettingsNotifier> settings, std::weak_ptr<NotificationService> notifications,
                           std::shared_ptr<MainWindowHost> window)
        : m_settings(std::move(settings))
        , m_notifications(std::move(notifications))
        , m_window(std::move(window))
    {
    }

    bool notificationsEnabled() override
    {
        // Once the settings are gone the answer is false, the same as a switch turned off.
        const auto notifier = m_settings.lock();
        return notifier && notifier->state().notificationsEnabled;
    }

    void notify(FixNotification notification, std::shared_ptr<FixNotificationActions> actions) override
    {
        const std::shared_ptr<NotificationService> service = m_notifications.lock();
        // Without the service the notification is dropped, and neither action is ever called.
        if (!service)
            return;
        const auto args = AppLocalizations::NamedArgs{{u"appName"_s, AppLocalizations::appName()}};
        const QStringList buttons{AppLocalizations::tr(u"incidents.fixTryAgain"_s, {}, args),
                                  AppLocalizations::tr(u"incidents.fixOpen"_s, {}, args)};
        // The index is the position in the buttons list above: 0 tries again, 1 opens. Changing
        // the order there means changing it here; any other index does nothing.
        const auto onAction = [actions](int index) {
            if (index == 0)
                actions->tryAgain();
            else if (index == 1)
                actions->open();
        };
        // A click on the notification itself does the same as the second button.
        NotificationService::Action onClick = [actions]() -> QCoro::Task<> {
            actions->open();
            co_return;
        };
        // notify is not a coroutine and cannot await the task, so it hands it to detach and
        // returns to the watcher.
        detach(service->showWithActions(notification.identifier, AppLocalizations::tr(u"incidents.fixTitle"_s, {}, args),
                                        fixBodyText(notification.count, notification.site), buttons, onAction, onClick),
               service.get());
    }

    QCoro::Task<> showWindow() override
    {
        auto showing = m_window->show();
        co_await std::move(showing);
    }

private:
    std::weak_ptr<SettingsNotifier> m_settings;
    std::weak_ptr<NotificationService> m_notifications;
    std::shared_ptr<MainWindowHost> m_window;
};

} // namespace

std::shared_ptr<IncidentWatcherDesktop> incidentFixDesktop(ProviderRef& ref)
{
    return std::make_shared<NotificationFixDesktop>(ref.readShared(settingsProvider),
                                                    ref.readShared(notificationServiceProvider),
                                                    ref.readShared(mainWindowHostProvider));
}

} // namespace korvel
