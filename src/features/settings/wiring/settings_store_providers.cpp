#include "features/settings/wiring/settings_store_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/settings/data/stored_active_preset.h"
#include "features/settings/data/stored_download_settings.h"
#include "features/settings/domain/settings_repository.h"
#include "features/settings/domain/settings_store.h"
#include "features/settings/domain/stored_proxy_snapshot.h"
#include "features/settings/presentation/notifier_screen_writes.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_repository_providers.h"

#include <stdexcept>

namespace korvel {

const Provider<SettingsStore> settingsStoreProvider(QStringLiteral("settingsStoreProvider"), [](ProviderRef& ref) {
    auto store = std::make_shared<SettingsStore>();
    std::shared_ptr<PreferenceStore> preferences;
    try {
        preferences = ref.readShared(sharedPreferencesProvider);
    } catch (const std::logic_error&) {
        // No preference store was ever set up: the defaults stand.
        return store;
    }
    // Read, not watched: the store outlives the writers rebuilt over a new
    // repository, which take over what it holds.
    store->setSettings(ref.read(settingsRepositoryProvider).storedSettings().value_or(SettingsState{}));
    store->setActivePreset(storedActivePreset(*preferences, ref.read(availableExtendedPresetsProvider)));
    // New presets (a settings import brings them with its active preset id)
    // are taken from the keys, also when no controller is built to read
    // them. The store hears of them once the change is through, when the
    // watchers of the dropped controller have moved to its successor: told
    // while they still hold the old one, they would build the new one from
    // inside its own construction. Reading the list again keeps it built, so
    // the next change is heard too.
    const CurrentValue<QList<FormatPresetExtended>> presets(ref.container(), availableExtendedPresetsProvider);
    SettingsStore* raw = store.get();
    // The container may be gone by then, while someone still holds the store.
    const auto listening = std::make_shared<bool>(true);
    const int listener = presets.listen([raw, preferences, presets, listening] {
        const auto refill = [raw, preferences, presets, listening] {
            if (*listening)
                raw->setActivePreset(storedActivePreset(*preferences, *presets()));
        };
        QMetaObject::invokeMethod(raw, refill, Qt::QueuedConnection);
    });
    ref.onDispose([presets, listener, listening] {
        *listening = false;
        presets.unlisten(listener);
    });
    return store;
});

const Provider<ProxySource> proxySnapshotResolverProvider(QStringLiteral("proxySnapshotResolverProvider"),
                                                          [](ProviderRef& ref) {
                                                              return storedProxySnapshot(ref.readShared(settingsStoreProvider));
                                                          });

DownloadSettingsStorage downloadSettingsStorage(ProviderContainer& container) {
    return DownloadSettingsStorage{container.readShared(settingsStoreProvider),
                                   CurrentValue(container, settingsLocalDatasourceProvider),
                                   CurrentValue(container, sharedPreferencesProvider),
                                   container.readShared(clockProvider)};
}

std::shared_ptr<SettingsScreenWrites> settingsScreenWrites(ProviderContainer& container) {
    return std::make_shared<NotifierScreenWrites>(CurrentValue(container, settingsProvider),
                                                  container.readShared(platformPreferencesProvider));
}

} // namespace korvel
