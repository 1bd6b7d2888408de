#pragma once

#include <memory>

namespace korvel {

class ProviderRef;
class IncidentWatcherDesktop;

// The watcher's desktop: a fix raises a system notification with "try again"
// and "open" (when the settings allow notifications), and the window comes
// forward on request.
std::shared_ptr<IncidentWatcherDesktop> incidentFixDesktop(ProviderRef& ref);

} // namespace korvel
