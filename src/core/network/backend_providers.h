#pragma once

#include "core/network/backend_client.h"
#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"
#include "core/providers/provider.h"

#include <QSet>

namespace korvel {

class CredentialStore;
class NetworkMonitorService;
class SecureCredentialStore;

// The process's credential store: its flags in the preference store, its
// secrets sealed under the support folder's "secrets".
extern const Provider<SecureCredentialStore> sealedCredentialStoreProvider;
// The credential store every reader shares; the sealed one unless a test
// gives its own.
extern const Provider<CredentialStore> secureCredentialStoreProvider;
// What the operating system says about the network.
extern const Provider<NetworkMonitorService> networkMonitorServiceProvider;
// This machine's facts for the backend client's own re-registration.
extern const Provider<DeviceIdentity> deviceIdentityProvider;
// The API origin and trusted certificate from the settings.
extern const Provider<BackendEndpoint> backendEndpointProvider;

// Backend state that the start-up service fetches and the screens show.
extern const Provider<StateCell<std::optional<UpdateCheckResponse>>> appUpdateProvider;
extern const Provider<StateCell<QList<FeatureFlagResponse>>> featureFlagsProvider;
extern const Provider<StateCell<QList<AnnouncementResponse>>> announcementsProvider;
extern const Provider<StateCell<QSet<QString>>> dismissedAnnouncementIdsProvider;
extern const Provider<StateCell<QList<RemoteConfigResponse>>> remoteConfigProvider;

} // namespace korvel
