#pragma once

#include "core/providers/provider.h"

namespace korvel {

class RunSettings;

// What the downloads' starts and output checks read of the user's
// settings, as the settings store holds them at each read.
extern const Provider<RunSettings> downloadRunSettingsProvider;

} // namespace korvel
