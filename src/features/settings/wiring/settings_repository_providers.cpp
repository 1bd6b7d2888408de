#include "features/settings/wiring/settings_repository_providers.h"

#include "core/config/brand_config.h"
#include "core/network/backend_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/refusal_safe_preferences.h"
#include "features/settings/data/sealed_secret_store.h"
#include "features/settings/data/settings_local_datasource.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/settings/data/stored_presets.h"

namespace korvel {

const Provider<SecretStore>
    settingsSecretStoreProvider(QStringLiteral("settingsSecretStoreProvider"), [](ProviderRef& ref) {
        // Settings keep their secrets in the process's one sealed credential store.
        return std::shared_ptr<SecretStore>(
            std::make_shared<SealedSecretStore>(ref.readShared(sealedCredentialStoreProvider)));
    });

const Provider<SettingsLocalDatasource>
    settingsLocalDatasourceProvider(QStringLiteral("settingsLocalDatasourceProvider"), [](ProviderRef& ref) {
        return std::make_shared<SettingsLocalDatasource>(
            std::make_shared<RefusalSafePreferences>(ref.watchShared(sharedPreferencesProvider)),
            ref.watchShared(settingsSecretStoreProvider));
    });

const Provider<SettingsRepository>
    settingsRepositoryProvider(QStringLiteral("settingsRepositoryProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<SettingsRepository>(std::make_shared<SettingsRepositoryImpl>(
            ref.watchShared(settingsLocalDatasourceProvider), BrandConfig::current()));
    });

const Provider<QList<FormatPresetExtended>> availableExtendedPresetsProvider(
    QStringLiteral("availableExtendedPresetsProvider"),
    [](ProviderRef& ref) { return readAvailablePresets(ref.watch(sharedPreferencesProvider)); });

} // namespace korvel
