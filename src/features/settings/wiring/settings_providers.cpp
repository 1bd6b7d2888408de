#include "features/settings/presentation/settings_providers.h"

#include "core/config/brand_config.h"
#include "core/network/shared_http_client.h"
#include "core/platform/path_service.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_invalidator.h"
#include "core/services/backend/telemetry_policy.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/brand_download_path_resolver.h"
#include "core/storage/preferences/preference_store.h"
#include "features/settings/data/browser_cookie_import_service.h"
#include "features/settings/data/settings_local_datasource.h"
#include "features/settings/data/stored_active_preset.h"
#include "features/settings/data/stored_presets.h"
#include "features/settings/data/stored_settings_backup_file.h"
#include "features/settings/data/telemetry_consent_store.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/platform_preferences_notifier.h"
#include "features/settings/presentation/settings_section.h"
#include "features/settings/presentation/telemetry_switches_notifier.h"
#include "features/settings/wiring/settings_repository_providers.h"
#include "features/settings/wiring/settings_store_providers.h"

#include <stdexcept>

namespace korvel {

namespace {
// Where the sharing switches keep the user's consents.
const Provider<TelemetryConsentStore>
    telemetryConsentStoreProvider(QStringLiteral("telemetryConsentStoreProvider"), [](ProviderRef& ref) {
        return std::make_unique<TelemetryConsentStore>(ref.watchShared(sharedPreferencesProvider));
    });

// A value picked out of the settings state. A new state rebuilds it, and so
// everything watching it, only when the picked value changed.
template <class T>
std::shared_ptr<T> selectFromSettings(ProviderRef& ref, T (*select)(const SettingsState&)) {
    SettingsNotifier& notifier = ref.watch(settingsProvider);
    const ProviderInvalidator invalidate(ref.container());
    const ProviderBase* self = &ref.self();
    auto selected = std::make_shared<T>(select(notifier.state()));
    const auto connection =
        QObject::connect(&notifier, &StateNotifierBase::stateChanged, &notifier,
                         [invalidate, self, select, raw = &notifier, picked = std::weak_ptr<T>(selected)] {
                             const std::shared_ptr<T> last = picked.lock();
                             if (!last || *last != select(raw->state()))
                                 invalidate(*self);
                         });
    ref.onDispose([connection] { QObject::disconnect(connection); });
    return selected;
}
} // namespace

const Provider<SettingsNotifier::FolderResolver>
    firstLaunchFolderProvider(QStringLiteral("firstLaunchFolderProvider"), [](ProviderRef&) {
        return SettingsNotifier::FolderResolver([] {
            static const PlatformPathService paths;
            return BrandDownloadPathResolver(BrandConfig::current(), paths).resolveFirstLaunchDefault();
        });
    });

const Provider<SettingsNotifier::ProxyApplier>
    appProxyApplierProvider(QStringLiteral("appProxyApplierProvider"), [](ProviderRef&) {
        return SettingsNotifier::ProxyApplier(
            [](const std::optional<QString>& proxyUrl) { SharedHttpClient::useAppProxy(proxyUrl); });
    });

const Provider<SettingsNotifier> settingsProvider(QStringLiteral("settingsProvider"), [](ProviderRef& ref) {
    auto notifier = std::make_shared<SettingsNotifier>(
        ref.readShared(settingsStoreProvider), ref.watchShared(settingsRepositoryProvider),
        ref.read(firstLaunchFolderProvider), ref.read(appProxyApplierProvider));
    return endedAtDispose(ref, std::move(notifier), &SettingsNotifier::dispose);
});

const Provider<QString> downloadPathProvider(QStringLiteral("downloadPathProvider"), [](ProviderRef& ref) {
    return selectFromSettings<QString>(ref, [](const SettingsState& s) { return s.downloadPath; });
});

const Provider<bool>
    usePlatformSubfoldersProvider(QStringLiteral("usePlatformSubfoldersProvider"), [](ProviderRef& ref) {
        return selectFromSettings<bool>(ref, [](const SettingsState& s) { return s.usePlatformSubfolders; });
    });

const Provider<ThemeMode> themeModeProvider(QStringLiteral("themeModeProvider"), [](ProviderRef& ref) {
    return selectFromSettings<ThemeMode>(ref, [](const SettingsState& s) { return s.themeMode; });
});

const Provider<SettingsSectionRequest>
    settingsInitialSectionProvider(QStringLiteral("settingsInitialSectionProvider"),
                                   [](ProviderRef&) { return std::make_unique<SettingsSectionRequest>(); });

const Provider<QList<FormatPreset>>
    formatPresetsProvider(QStringLiteral("formatPresetsProvider"), [](ProviderRef& ref) {
        return readFormatPresets(ref.watch(sharedPreferencesProvider));
    });

const Provider<ActivePresetController>
    activePresetProvider(QStringLiteral("activePresetProvider"), [](ProviderRef& ref) {
        std::unique_ptr<ActivePresetController> controller = ActivePresetController::restore(
            ref.readShared(settingsStoreProvider),
            std::make_shared<StoredActivePresetKeys>(ref.watchShared(sharedPreferencesProvider)),
            ref.read(availableExtendedPresetsProvider));
        const CurrentValue<QList<FormatPresetExtended>> presets(ref.container(), availableExtendedPresetsProvider);
        ActivePresetController* raw = controller.get();
        // A new preset list reaches the controller, which falls back when its
        // preset was deleted.
        const int listener = presets.listen([presets, raw] { raw->onPresetListChanged(*presets()); });
        ref.onDispose([presets, listener, raw] {
            presets.unlisten(listener);
            raw->retire();
        });
        return controller;
    });

void rereadImportedPresets(const ProviderInvalidator& invalidate) {
    // One change: the controller in place goes with the lists, so it never
    // takes the imported list for a deletion of its preset and writes the
    // default over the imported active preset.
    invalidate({&formatPresetsProvider, &availableExtendedPresetsProvider, &activePresetProvider});
}

const Provider<PlatformPreferencesNotifier>
    platformPreferencesProvider(QStringLiteral("platformPreferencesProvider"), [](ProviderRef& ref) {
        return std::make_unique<PlatformPreferencesNotifier>(
            ref.watchShared(settingsLocalDatasourceProvider));
    });

const Provider<BrowserCookieSource>
    browserCookieSourceProvider(QStringLiteral("browserCookieSourceProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<BrowserCookieSource>(
            std::make_shared<BrowserCookieImportService>(ref.watchShared(sharedPreferencesProvider)));
    });

const Provider<SettingsBackupFile>
    settingsBackupFileProvider(QStringLiteral("settingsBackupFileProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<SettingsBackupFile>(
            std::make_shared<StoredSettingsBackupFile>(ref.watchShared(sharedPreferencesProvider)));
    });

const Provider<TelemetrySwitchesNotifier>
    telemetrySwitchesProvider(QStringLiteral("telemetrySwitchesProvider"), [](ProviderRef& ref) {
        return std::make_unique<TelemetrySwitchesNotifier>(ref.watchShared(telemetryPolicyProvider),
                                                           ref.watchShared(telemetryConsentStoreProvider));
    });

} // namespace korvel
