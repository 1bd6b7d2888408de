#pragma once

#include "core/providers/provider.h"

namespace korvel {

class NotificationService;

// The desktop's notifications over the session bus's freedesktop server,
// their texts in the app's language; a click brings the main window forward.
extern const Provider<NotificationService> notificationServiceProvider;

} // namespace korvel
