/*
 * Puts the background start-up together from the provider container. The services it works with
 * are read once, at the moment the start-up service is made, whereas several of the steps look
 * theirs up only when they run. The application's steps are built first, the desktop session's are
 * added behind them, and the whole set goes to the service along with the capture for backend
 * failures.
 */
#include "app/app_startup_service.h"
#include "app/app_startup_steps.h"

#include "core/network/backend_client.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/backend_service.h"
#include "core/services/backend/device_auth_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/startup/startup_service.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "features/media_output/wiring/engine_kill_switch_providers.h"

namespace korvel {
namespace {

using namespace Qt::Literals::StringLiterals;

// A provider overridden or replaced after this call does not change the returned set, so overrides
// have to be in place before the start-up service is made.
StartupServices startupServices(ProviderContainer& container)
{
    StartupServices services;
    services.analytics = container.readShared(analyticsServiceProvider);
    services.client = container.readShared(backendClientProvider);
    services.backend = container.readShared(backendServiceProvider);
    services.deviceAuth = container.readShared(deviceAuthServiceProvider);
    services.remoteConfig = container.readShared(remoteConfigCacheServiceProvider);
    services.preferences = container.readShared(sharedPreferencesProvider);
    services.featureFlags = container.readShared(featureFlagsProvider);
    services.remoteConfigValues = container.readShared(remoteConfigProvider);
    services.announcements = container.readShared(announcementsProvider);
    services.dismissedAnnouncementIds = container.readShared(dismissedAnnouncementIdsProvider);
    services.killSwitchHolders = container.read(engineKillSwitchHoldersProvider);
    services.timers = container.readShared(timerSourceProvider);
    services.clock = container.readShared(clockProvider);
    return services;
}

} // namespace

std::vector<ProviderOverride> appBackendOverrides(const BackendEndpoint& endpoint)
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(backendEndpointProvider.overrideWithValue(endpoint));
    return overrides;
}

std::unique_ptr<StartupService> makeAppStartupService(ProviderContainer& container, AppStartupPorts ports)
{
    StartupSteps steps = appStartupSteps(container, ports.supportFolder);
    // Appending keeps the order inside each list: if the application has A and B at one moment and
    // the desktop has C, they are stored as A, B, C. An empty desktop set changes nothing.
    appendStartupSteps(steps, std::move(ports.desktop));
    return std::make_unique<StartupService>(startupServices(container), std::move(steps),
                                            appBackendFailureCapture(container));
}

} // namespace korvel
