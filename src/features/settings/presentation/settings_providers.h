#pragma once

#include "core/providers/provider.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/settings/domain/format_preset.h"
#include "features/media_types/domain/media_preferences.h"
#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

class ActivePresetController;
class BrowserCookieSource;
class PlatformPreferencesNotifier;
class PreferenceStore;
class ProviderContainer;
class ProviderInvalidator;
class ProxySource;
class SettingsBackupFile;
class SettingsSectionRequest;
class TelemetrySwitchesNotifier;
struct FormatPreset;

// The settings' values in the container, as the screens read them; the
// settings' wiring defines them over the stored settings.

// The first-launch download folder and the application proxy hook.
extern const Provider<SettingsNotifier::FolderResolver> firstLaunchFolderProvider;
extern const Provider<SettingsNotifier::ProxyApplier> appProxyApplierProvider;

extern const Provider<SettingsNotifier> settingsProvider;
// The proxy every extraction, listing, search and download of the process
// goes through: the rotation list in turn when it has entries, else the
// single proxy address, read from the settings at each call. One source for
// the whole process, so a change in Settings reaches every tool run the same
// way and the rotation is one rotation.
extern const Provider<ProxySource> proxySnapshotResolverProvider;
extern const Provider<QString> downloadPathProvider;
extern const Provider<bool> usePlatformSubfoldersProvider;
extern const Provider<ThemeMode> themeModeProvider;
extern const Provider<SettingsSectionRequest> settingsInitialSectionProvider;

extern const Provider<QList<FormatPreset>> formatPresetsProvider;
extern const Provider<ActivePresetController> activePresetProvider;
// After a settings import that brought presets or an active preset id: the
// stored presets, the presets offered and the active preset are read anew.
void rereadImportedPresets(const ProviderInvalidator& invalidate);
extern const Provider<PlatformPreferencesNotifier> platformPreferencesProvider;
extern const Provider<BrowserCookieSource> browserCookieSourceProvider;
// The stored settings as a backup file.
extern const Provider<SettingsBackupFile> settingsBackupFileProvider;

extern const Provider<TelemetrySwitchesNotifier> telemetrySwitchesProvider;

} // namespace korvel
