#include "core/services/notifications/notification_service_provider.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/services/notifications/desktop_notifications.h"
#include "core/services/notifications/notification_service.h"
#include "core/ui/main_window_host.h"

namespace korvel {

const Provider<NotificationService> notificationServiceProvider(
    QStringLiteral("notificationServiceProvider"), [](ProviderRef& ref) {
        auto desktop = std::make_shared<DBusDesktopNotifications>(AppLocalizations::appName(),
                                                                  BrandConfig::current().applicationId());
        auto service = std::make_shared<NotificationService>(
            desktop,
            [](const QString& key, const QStringList& positional) {
                return AppLocalizations::tr(key, positional,
                                            {{QStringLiteral("appName"), AppLocalizations::appName()}});
            },
            std::function<void(const QString&)>());
        service->initialize();
        const std::shared_ptr<MainWindowHost> window = ref.readShared(mainWindowHostProvider);
        service->onNotificationClick = [window] { return window->show(); };
        return service;
    });

} // namespace korvel
