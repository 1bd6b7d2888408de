#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/providers/provider_container.h"

#include <memory>
#include <vector>

namespace korvel {

// The home flows' questions over the main window: the home screen's and the
// downloads' prompter, the history hand-off and the Library Root questions.
std::vector<ProviderOverride> homePrompterOverrides(std::shared_ptr<TimerSource> timers,
                                                    std::shared_ptr<const Clock> clock);

} // namespace korvel
