#include "core/network/backend_providers.h"

#include "core/config/brand_config.h"
#include "core/network/connectivity_service.h"
#include "core/network/network_monitor_service.h"
#include "core/network/platform_network_monitor.h"
#include "core/network/standard_device_identity.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/secret_storage/credential_store.h"
#include "core/services/secret_storage/preference_credential_preferences.h"
#include "core/services/secret_storage/secret_file_store.h"
#include "core/services/secret_storage/secure_credential_store.h"
#include "core/storage/preferences/preference_providers.h"

namespace korvel {

const Provider<SecureCredentialStore> sealedCredentialStoreProvider(
    QStringLiteral("sealedCredentialStoreProvider"), [](ProviderRef& ref) {
        return std::make_shared<SecureCredentialStore>(
            std::make_shared<PreferenceCredentialPreferences>(ref.readShared(sharedPreferencesProvider)),
            SecretFileStore::forCurrentUser(ref.readShared(pathServiceProvider),
                                            BrandConfig::current().applicationId(), {}));
    });

const Provider<CredentialStore> secureCredentialStoreProvider(QStringLiteral("secureCredentialStoreProvider"),
                                                              [](ProviderRef& ref) -> std::shared_ptr<CredentialStore> {
                                                                  return ref.readShared(sealedCredentialStoreProvider);
                                                              });

const Provider<NetworkMonitorService> networkMonitorServiceProvider(
    QStringLiteral("networkMonitorServiceProvider"), [](ProviderRef&) -> std::shared_ptr<NetworkMonitorService> {
        return std::make_shared<PlatformNetworkMonitor>(std::make_shared<QtConnectivityService>());
    });

const Provider<DeviceIdentity> deviceIdentityProvider(QStringLiteral("deviceIdentityProvider"), [](ProviderRef&) {
    return std::make_shared<DeviceIdentity>(standardDeviceIdentity());
});

const Provider<BackendEndpoint> backendEndpointProvider(QStringLiteral("backendEndpointProvider"),
                                                        [](ProviderRef&) { return BackendEndpoint(); });

const Provider<StateCell<std::optional<UpdateCheckResponse>>> appUpdateProvider(
    QStringLiteral("appUpdateProvider"),
    [](ProviderRef&) { return std::make_unique<StateCell<std::optional<UpdateCheckResponse>>>(); });

const Provider<StateCell<QList<FeatureFlagResponse>>> featureFlagsProvider(
    QStringLiteral("featureFlagsProvider"),
    [](ProviderRef&) { return std::make_unique<StateCell<QList<FeatureFlagResponse>>>(); });

const Provider<StateCell<QList<AnnouncementResponse>>> announcementsProvider(
    QStringLiteral("announcementsProvider"),
    [](ProviderRef&) { return std::make_unique<StateCell<QList<AnnouncementResponse>>>(); });

const Provider<StateCell<QSet<QString>>> dismissedAnnouncementIdsProvider(
    QStringLiteral("dismissedAnnouncementIdsProvider"),
    [](ProviderRef&) { return std::make_unique<StateCell<QSet<QString>>>(); });

const Provider<StateCell<QList<RemoteConfigResponse>>> remoteConfigProvider(
    QStringLiteral("remoteConfigProvider"),
    [](ProviderRef&) { return std::make_unique<StateCell<QList<RemoteConfigResponse>>>(); });

} // namespace korvel
