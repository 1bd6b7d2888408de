#pragma once

#include "core/providers/provider.h"

namespace korvel {

class RunSettings;

// What the downloads' starts, retries and output checks read of the user's
// settings, as the settings store and the quality fallback switch hold them
// at each read.
extern const Provider<RunSettings> downloadRunSettingsProvider;

} // namespace korvel
