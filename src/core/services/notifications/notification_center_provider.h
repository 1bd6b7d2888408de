#pragma once

#include "core/providers/provider.h"

namespace korvel {

class NotificationCenterService;

// The application's own list of notifications, kept in the shared preferences.
extern const Provider<NotificationCenterService> notificationCenterServiceProvider;

} // namespace korvel
