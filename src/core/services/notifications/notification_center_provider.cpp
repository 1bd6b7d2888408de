#include "core/services/notifications/notification_center_provider.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/storage/preferences/preference_providers.h"

namespace korvel {

const Provider<NotificationCenterService> notificationCenterServiceProvider(
    QStringLiteral("notificationCenterServiceProvider"), [](ProviderRef& ref) {
        auto service = std::make_shared<NotificationCenterService>(ref.watchShared(sharedPreferencesProvider),
                                                                   ref.watchShared(clockProvider));
        ref.onDispose([service] { service->dispose(); });
        return service;
    });

} // namespace korvel
