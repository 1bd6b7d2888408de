#pragma once

#include "features/settings/presentation/settings_screen_services.h"

#include <memory>

namespace korvel {

class ProviderContainer;
class SelfUpdatePort;

// What the advanced and About pages work with, from the container: the
// cookie source, the extraction cache, the store and dialogs of the data
// block (with the decoding and fallback values `pages` already holds), the
// update check and the desktop's link opener.
SettingsAdvancedSources settingsAdvancedSources(ProviderContainer& container, const SettingsPageSources& pages,
                                                std::shared_ptr<SelfUpdatePort> selfUpdate);

} // namespace korvel
