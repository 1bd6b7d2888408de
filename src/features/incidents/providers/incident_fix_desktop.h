#pragma once

namespace korvel {

class ProviderRef;
struct IncidentWatcherDesktop;

// The watcher's desktop: a fix raises a system notification with "try again"
// and "open" (when the settings allow notifications), and the window comes
// forward on request.
IncidentWatcherDesktop incidentFixDesktop(ProviderRef& ref);

} // namespace korvel
