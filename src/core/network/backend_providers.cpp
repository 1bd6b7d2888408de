#include "core/network/backend_providers.h"

#include "core/services/secret_storage/credential_store.h"
#include "core/network/error_reporter_service.h"
#include "core/network/network_monitor_service.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"

#include <stdexcept>

namespace korvel {

namespace {
template <class T>
std::shared_ptr<T> notConfigured(ProviderRef& ref)
{
    throw std::logic_error(ref.self().name().toStdString() + " must be overridden by the process entry");
}
} // namespace

const Provider<CredentialStore> secureCredentialStoreProvider(QStringLiteral("secureCredentialStoreProvider"),
                                                              notConfigured<CredentialStore>);

const Provider<NetworkMonitorService> networkMonitorServiceProvider(QStringLiteral("networkMonitorServiceProvider"),
                                                                    notConfigured<NetworkMonitorService>);

const Provider<DeviceIdentity> deviceIdentityProvider(QStringLiteral("deviceIdentityProvider"),
                                                      notConfigured<DeviceIdentity>);

const Provider<ErrorReporterService> errorReporterServiceProvider(
    QStringLiteral("errorReporterServiceProvider"),
    [](ProviderRef&) -> std::shared_ptr<ErrorReporterService> { return std::make_shared<NoOpErrorReporter>(); });

const Provider<BackendEndpoint> backendEndpointProvider(QStringLiteral("backendEndpointProvider"),
                                                        [](ProviderRef&) { return BackendEndpoint(); });

const Provider<BackendClient> backendClientProvider(QStringLiteral("backendClientProvider"), [](ProviderRef& ref) {
    auto& credentials = ref.watch(secureCredentialStoreProvider);
    auto& reporter = ref.read(errorReporterServiceProvider);
    auto& monitor = ref.read(networkMonitorServiceProvider);
    // The container keeps these alive longer than the client that borrows them.
    auto client = std::make_shared<BackendClient>(
        std::shared_ptr<CredentialStore>(std::shared_ptr<CredentialStore>(), &credentials),
        std::shared_ptr<ErrorReporterService>(std::shared_ptr<ErrorReporterService>(), &reporter), &monitor,
        ref.read(backendEndpointProvider), ref.read(deviceIdentityProvider), std::make_shared<SystemClock>());
    ref.onDispose([client] { client->dispose(); });
    return client;
});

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
