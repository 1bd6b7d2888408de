#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

class NotificationService;

// Following's announcements on this desktop: its toasts through the system
// notifications (none before the desktop has made them), and a click that
// opens the Following destination with the main window in front.
ProviderOverride followingDesktopOverride(std::function<NotificationService*()> notifications,
                                          std::function<QCoro::Task<>()> showWindow);

} // namespace korvel
