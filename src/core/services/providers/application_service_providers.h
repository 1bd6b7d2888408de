#pragma once

#include "core/providers/provider.h"
#include "core/services/notifications/notification_center_provider.h"
#include "core/services/remote_config/engine_kill_switch_values.h"
#include "core/services/tickets/ticket_poll_service.h"

namespace korvel {

class AnalyticsService;
class BackendService;
class CircuitBreakerService;
class DeviceAuthService;
class MonotonicClock;
class NotificationCenterService;
class ProcessWorkAdmissionGate;
class RemoteConfigCacheService;
class TelemetryConsent;
class TelemetryPolicy;

// Elapsed time for durations, read from the injected clock so that a clock
// jumping backwards never lengthens a wait.
extern const Provider<MonotonicClock> monotonicClockProvider;

// The one gate of the process; it holds new work back while a mandatory
// update of the installed version is pending.
extern const Provider<ProcessWorkAdmissionGate> processWorkAdmissionGateProvider;

// The per-site breaker that extraction and downloads share.
extern const Provider<CircuitBreakerService> circuitBreakerProvider;

// The user's consent switches in memory; start-up gives the ones it read
// from the settings.
extern const Provider<TelemetryPolicy> telemetryPolicyProvider;
// The consent switches as the diagnostics and usage paths read them: the
// policy's, at each call.
extern const Provider<TelemetryConsent> telemetryConsentProvider;

// The facade of the maker's API, device registration, usage events and the
// cached remote configuration, all over the one backend client.
extern const Provider<BackendService> backendServiceProvider;
extern const Provider<DeviceAuthService> deviceAuthServiceProvider;
extern const Provider<AnalyticsService> analyticsServiceProvider;
extern const Provider<RemoteConfigCacheService> remoteConfigCacheServiceProvider;
// Refreshes the cached remote configuration when it is stale and publishes
// it to remoteConfigProvider; a failed refresh reaches the caller.
extern const Provider<std::function<QCoro::Task<>()>> remoteConfigRefreshProvider;

// The core's parts of the support ticket poll: the backend, the notification
// centre, the preferences and the timers.
TicketPollService::Dependencies coreTicketPollDependencies(ProviderRef& ref);

// The core's holders of the engine kill switches: the tools and their
// signature check. The provider of all the holders lives with the media
// output, which adds its encoder's and the device probe's.
EngineKillSwitches::Holders coreKillSwitchHolders(ProviderRef& ref);

} // namespace korvel
