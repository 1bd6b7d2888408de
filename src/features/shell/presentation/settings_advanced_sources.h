#pragma once

#include "core/providers/current_value.h"
#include "core/providers/provider_invalidator.h"
#include "features/settings/presentation/settings_screen_services.h"

#include <memory>

namespace korvel {

class AppFilePicker;
class BrowserCookieSource;
class ExtractionCachePort;
class PreferenceStore;
class SelfUpdatePort;
class SettingsBackupFile;
class UpdateDialogRequests;

// The application's values the advanced and About pages are made from, as
// they are when the settings screen first opens.
struct SettingsAdvancedStores {
    CurrentValue<BrowserCookieSource> cookies;
    CurrentValue<ExtractionCachePort> cache;
    CurrentValue<AppFilePicker> files;
    CurrentValue<PreferenceStore> preferences;
    CurrentValue<SettingsBackupFile> backup;
    CurrentValue<UpdateDialogRequests> updateDialogs;
    // Makes the imported presets read again.
    ProviderInvalidator invalidate;

    static SettingsAdvancedStores of(ProviderContainer& container);
};

// What the advanced and About pages work with: the cookie source, the
// extraction cache, the store and dialogs of the data block (with the
// decoding and fallback values `pages` already holds), the update check and
// the desktop's link opener.
SettingsAdvancedSources settingsAdvancedSources(const SettingsAdvancedStores& stores, const SettingsPageSources& pages,
                                                std::shared_ptr<SelfUpdatePort> selfUpdate);

} // namespace korvel
