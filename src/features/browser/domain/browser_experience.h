#pragma once

#include "core/config/brand_config.h"
#include "core/providers/provider.h"

namespace korvel {

// How web links open: the in-app browser for every brand, the companion
// browser only where a test build asks for it.
extern const Provider<BrowserExperience> browserExperienceProvider;

} // namespace korvel
