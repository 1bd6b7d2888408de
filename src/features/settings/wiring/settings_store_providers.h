#pragma once

#include "core/providers/provider.h"

#include <memory>

namespace korvel {

class ProviderContainer;
class SettingsScreenWrites;
class SettingsStore;
struct DownloadSettingsStorage;

// The process's one record of the settings and the active preset, filled
// from what is stored when it is built. It outlives the notifier and the
// controller that write it, so a rebuilt writer takes over the same record
// and one dropped leaves it as it was.
extern const Provider<SettingsStore> settingsStoreProvider;

// Where a download's settings are read in this container: its settings
// store, settings keys, preference store and clock.
DownloadSettingsStorage downloadSettingsStorage(ProviderContainer& container);

// The writes a download makes through the settings screens' notifiers, the
// settings notifier read from this container at each write.
std::shared_ptr<SettingsScreenWrites> settingsScreenWrites(ProviderContainer& container);

} // namespace korvel
