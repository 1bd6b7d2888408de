#pragma once

#include "core/providers/provider.h"

namespace korvel {

class FailureAdviceNotifier;
class IncidentRows;
class IncidentWatcher;
class IncidentWatcherDesktop;

// The settings' notification switch, the system notification and the main window.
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
