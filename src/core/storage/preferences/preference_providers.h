#pragma once

#include "core/providers/provider.h"

namespace korvel {

class PreferenceStore;

// The opened preference store; start-up overrides it (reading it otherwise throws).
extern const Provider<PreferenceStore> sharedPreferencesProvider;

} // namespace korvel
