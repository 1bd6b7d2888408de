#pragma once

#include "core/providers/provider.h"

namespace korvel {

class IncidentFeedNotifier;

// The maker's incident feed of this process, over the backend facade and the
// preference store. The start-up refreshes it once 30 s after start when the
// messages flag is on; the watcher forces it on every tick.
extern const Provider<IncidentFeedNotifier> incidentFeedProvider;

} // namespace korvel
