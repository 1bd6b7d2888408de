#pragma once

#include "core/network/state_cell.h"
#include "core/providers/provider.h"
#include "features/incidents/domain/feed_advice.h"

#include <QList>

namespace korvel {

class FailureRows;
class IncidentFeedNotifier;

// The maker's incident feed of this process, over the backend facade and the
// preference store. The start-up refreshes it once 30 s after start when the
// messages flag is on; the watcher forces it on every tick.
extern const Provider<IncidentFeedNotifier> incidentFeedProvider;
// The advice the current feed publishes; follows every change of the feed.
extern const Provider<StateCell<QList<FeedAdvice>>> feedAdviceProvider;
// The failed and completed downloads' incident rows as the screens read them.
extern const Provider<FailureRows> failureRowsProvider;

} // namespace korvel
