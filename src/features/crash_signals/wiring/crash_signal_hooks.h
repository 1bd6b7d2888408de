#pragma once

#include "core/platform/clock.h"

#include <memory>

class QObject;

namespace korvel {

class ProviderContainer;
class SessionMarker;

// Wires the crash signals into the running application for the life of
// `view`: the session record follows what the downloads are doing, and
// downloads that an unclean end interrupted, completions and the first new
// download reach the controller. Called once by the application scaffold.
void attachCrashSignalHooks(ProviderContainer& container, QObject* view, SessionMarker& marker,
                            std::shared_ptr<const Clock> clock);

} // namespace korvel
