#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

class FailureAdviceNotifier;
class IncidentRows;
class IncidentWatcher;
struct FixNotification;

// What the watcher needs of the desktop: the settings' notification switch,
// the system notification with its buttons and the main window.
struct IncidentWatcherDesktop {
    std::function<bool()> notificationsEnabled;
    std::function<void(FixNotification)> notify;
    std::function<QCoro::Task<>()> showWindow;
};

extern const Provider<IncidentWatcherDesktop> incidentWatcherDesktopProvider;
// The failed and completed downloads as incident rows.
extern const Provider<IncidentRows> incidentRowsProvider;
// The one watcher of the users' tell-me-when-fixed requests; the start-up
// starts it after the ticket poll.
extern const Provider<IncidentWatcher> incidentWatcherProvider;
// The failure advice of this process, over the feed's published advice, the
// preference store and analytics; it follows every change of the downloads.
extern const Provider<FailureAdviceNotifier> failureAdviceProvider;

} // namespace korvel
