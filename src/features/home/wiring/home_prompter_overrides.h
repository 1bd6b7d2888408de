#pragma once

#include "core/providers/provider_container.h"

#include <vector>

namespace korvel {

// The home flows' questions over the main window: the downloads' prompter
// (the home screen's own) and the history hand-off.
std::vector<ProviderOverride> homePrompterOverrides();

} // namespace korvel
