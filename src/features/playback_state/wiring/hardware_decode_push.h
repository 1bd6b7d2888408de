#pragma once

#include <memory>

namespace korvel {

class HardwareDecodeNotifier;
class PlayerManager;
class TimerSource;

// Each change of the user's decoding switch reaches every live player of the
// registry at once, the playing one included, instead of waiting for the
// next file it opens. The pushes end with the registry.
void pushHardwareDecodeChanges(HardwareDecodeNotifier& decoding, PlayerManager& registry,
                               std::shared_ptr<TimerSource> timers);

} // namespace korvel
