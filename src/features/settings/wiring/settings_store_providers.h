#pragma once

#include "core/providers/provider.h"

namespace korvel {

class SettingsStore;

// The process's one record of the settings and the active preset. It
// outlives the notifier and the controller that write it, so a rebuilt
// writer takes over the same record.
extern const Provider<SettingsStore> settingsStoreProvider;

} // namespace korvel
