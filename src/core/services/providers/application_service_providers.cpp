/*
 * Builds the core's services and joins them through the provider container. A builder watches a
 * dependency whose replacement must rebuild the service, and reads one that it takes once or
 * follows by other means. The backend facade feeds the analytics and the remote configuration
 * cache, and the refresh function carries the cache's values on to the published state cell.
 * Callbacks stored inside services reach other services through weak pointers, so they have to
 * cope with a target that is gone. The two functions at the end collect the core's share of the
 * ticket poll and of the kill switch holders.
 */
#include "core/services/providers/application_service_providers.h"

#include "core/binaries/engine_kill_switches.h"
#include "core/config/test_brand_switch.h"
#include "core/binaries/tool_providers.h"
#include "core/network/backend_providers.h"
#include "core/platform/monotonic_clock.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/analytics/usage_events.h"
#include "core/services/backend/backend_service.h"
#include "core/services/backend/device_auth_service.h"
#include "core/services/backend/policy_telemetry_consent.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/services/backend/telemetry_policy.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/remote_config/remote_config_cache_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <stdexcept>

namespace korvel {
namespace {

// No answer yet, or an answer with a blank current version, never counts as pending. For example,
// a currentVersion of two spaces with updateAvailable and isMandatory both true still gives false,
// because the trimmed text is empty.
bool mandatoryUpdatePending(const std::optional<UpdateCheckResponse>& update) {
    return update && !update->currentVersion.trimmed().isEmpty() && update->updateAvailable &&
           update->isMandatory;
}

// The usage events of the parts the analytics' own providers are built on
// (the tools): the analytics is looked up at each event, so it is built
// only once something is reported and a rebuilt one is followed. While it
// cannot be built (its backend failed at start-up) the events are dropped,
// as every other reporter's are then.
class CurrentAnalyticsUsageEvents final : public UsageEvents {
public:
    explicit CurrentAnalyticsUsageEvents(CurrentValue<AnalyticsService> analytics)
        : m_analytics(analytics) {}

    void track(const QString& name, const QVariantMap& properties) override {
        try {
            // The lookup stands inside the try together with the call, because building the
            // analytics can throw as well. An exception that does not derive from std::exception
            // still reaches the reporter.
            m_analytics()->track(name, properties);
        } catch (const std::exception&) {
        }
    }

private:
    CurrentValue<AnalyticsService> m_analytics;
};

class AnalyticsUsageEventsPart final : public LinkedPart<UsageEvents> {
public:
    // The part hands over the container's lookup and not a built service, so building this object
    // does not itself ask for the analytics, whose own providers depend on the tools that report
    // here.
    std::shared_ptr<UsageEvents> build(ProviderRef& ref) const override {
        return std::make_shared<CurrentAnalyticsUsageEvents>(CurrentValue(ref.container(), analyticsServiceProvider));
    }
};

const AnalyticsUsageEventsPart analyticsUsageEventsPart;

} // namespace

const Provider<MonotonicClock>
    monotonicClockProvider(QStringLiteral("monotonicClockProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<MonotonicClock>(
            std::make_shared<ForwardOnlyClock>(ref.watchShared(clockProvider)));
    });

const Provider<ProcessWorkAdmissionGate> processWorkAdmissionGateProvider(
    QStringLiteral("processWorkAdmissionGateProvider"), [](ProviderRef& ref) {
        auto gate = std::make_shared<ProcessWorkAdmissionGate>();
        // idealThreadCount gives 1 when the number of processors cannot be detected, so the
        // capacity is at least one.
        gate->setOutputCapacity(QThread::idealThreadCount());
        // Read, not watched: the gate must outlive every answer of the update check.
        const auto update = ref.readShared(appUpdateProvider);
        // The signal reports later changes only, so the answer already in the cell is applied once
        // by hand.
        gate->setUpdateRequired(mandatoryUpdatePending(update->state()));
        // The gate is the connection's context and the cell its sender. Qt drops the connection
        // when either is destroyed, which is why the lambda can hold both as raw pointers and does
        // not keep the gate alive.
        QObject::connect(update.get(), &StateNotifierBase::stateChanged, gate.get(),
                         [gate = gate.get(), cell = update.get()] {
                             gate->setUpdateRequired(mandatoryUpdatePending(cell->state()));
                         });
        // The callback owns a reference, so the gate still exists when the container disposes of
        // the provider.
        ref.onDispose([gate] { gate->dispose(); });
        return gate;
    });

const Provider<CircuitBreakerService>
    circuitBreakerProvider(QStringLiteral("circuitBreakerProvider"), [](ProviderRef& ref) {
        return std::make_shared<CircuitBreakerService>(ref.watchShared(monotonicClockProvider));
    });

const Provider<TelemetryPolicy> telemetryPolicyProvider(QStringLiteral("telemetryPolicyProvider"),
                                                        [](ProviderRef&) { return std::make_shared<TelemetryPolicy>(); });

const Provider<TelemetryConsent> telemetryConsentProvider(
    QStringLiteral("telemetryConsentProvider"), [](ProviderRef& ref) -> std::shared_ptr<TelemetryConsent> {
        // The consent wraps the watched policy object and is rebuilt with it, so both providers
        // speak for the same switches.
        return std::make_shared<PolicyTelemetryConsent>(ref.watchShared(telemetryPolicyProvider));
    });

const Provider<BackendService>
    backendServiceProvider(QStringLiteral("backendServiceProvider"), [](ProviderRef& ref) {
        BackendFacts facts = BackendFacts::current();
        // The facts take the container's clock, the same one the analytics and the remote
        // configuration cache are given, so a replaced clock reaches all three.
        facts.clock = ref.watchShared(clockProvider);
        return std::make_shared<BackendService>(ref.watchShared(backendClientProvider),
                                                ref.watchShared(telemetryConsentProvider), std::move(facts));
    });

const Provider<DeviceAuthService>
    deviceAuthServiceProvider(QStringLiteral("deviceAuthServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<DeviceAuthService>(ref.watchShared(backendClientProvider),
                                                   ref.watchShared(secureCredentialStoreProvider),
                                                   ref.watchShared(telemetryConsentProvider));
    });

const Provider<AnalyticsService>
    analyticsServiceProvider(QStringLiteral("analyticsServiceProvider"), [](ProviderRef& ref) {
        const BackendFacts facts = BackendFacts::current();
        AnalyticsService::Environment environment;
        environment.clock = ref.watchShared(clockProvider);
        environment.elapsed = ref.watchShared(monotonicClockProvider);
        environment.timers = ref.watchShared(timerSourceProvider);
        environment.appVersion = facts.appVersion;
        environment.buildNumber = facts.buildNumber;
        environment.flushDelay = testPeriodOr("KORVEL_TEST_USAGE_FLUSH_SECONDS", AnalyticsService::kFlushDelay);
        // The analytics stores the callback below, and a weak pointer there does not prolong the
        // life of a replaced registration service. Once that service is gone the callback answers
        // false, the same as for a device that is not registered.
        std::weak_ptr<DeviceAuthService> deviceAuth = ref.watchShared(deviceAuthServiceProvider);
        auto identityReady = [deviceAuth]() -> QCoro::Task<bool> {
            const auto registration = deviceAuth.lock();
            if (!registration)
                co_return false;
            // The locked pointer stays in the coroutine frame, so the service lives until its
            // check has ended even if the container lets go of it meanwhile.
            auto checking = registration->isRegistered();
            co_return co_await std::move(checking);
        };
        auto service = std::make_shared<AnalyticsService>(
            ref.watchShared(backendServiceProvider), std::move(identityReady),
            ref.watchShared(telemetryConsentProvider), std::move(environment));
        // What is still queued goes out when the service is replaced or the process ends.
        ref.onDispose([service] { detach(service->dispose(), QCoreApplication::instance()); });
        return service;
    });

const Provider<RemoteConfigCacheService> remoteConfigCacheServiceProvider(
    QStringLiteral("remoteConfigCacheServiceProvider"), [](ProviderRef& ref) {
        // The cache keeps only this fetch function, not the backend itself. A backend that is gone
        // comes back as a failed Result and not as a thrown exception, so the cache meets it in
        // the same form as other failures that Result carries.
        std::weak_ptr<BackendService> backend = ref.watchShared(backendServiceProvider);
        auto fetch = [backend]() -> QCoro::Task<Result<QList<RemoteConfigResponse>>> {
            const auto facade = backend.lock();
            if (!facade)
                co_return Result<QList<RemoteConfigResponse>>::failure(
                    std::make_exception_ptr(std::runtime_error("The backend was shut down")));
            auto fetching = facade->getRemoteConfig();
            co_return co_await std::move(fetching);
        };
        return std::make_shared<RemoteConfigCacheService>(ref.watchShared(sharedPreferencesProvider),
                                                          std::move(fetch), ref.watchShared(clockProvider),
                                                          ref.watchShared(monotonicClockProvider));
    });

const Provider<std::function<QCoro::Task<>()>> remoteConfigRefreshProvider(
    QStringLiteral("remoteConfigRefreshProvider"), [](ProviderRef& ref) {
        const std::weak_ptr<RemoteConfigCacheService> cache = ref.watchShared(remoteConfigCacheServiceProvider);
        // The cell is read, not watched: this function writes to it, and watching would tie the
        // function's own rebuild to the state it publishes.
        const std::weak_ptr<StateCell<QList<RemoteConfigResponse>>> published = ref.readShared(remoteConfigProvider);
        // The captures live in the function object, and the cell is locked after the wait. A
        // caller therefore has to keep its copy of the function until the task has ended.
        return std::function<QCoro::Task<>()>([cache, published]() -> QCoro::Task<> {
            const auto service = cache.lock();
            if (!service)
                co_return;
            auto loading = service->loadIfStale();
            // An exception from the load leaves here before the cell is touched, so the values
            // published earlier stay in place.
            QList<RemoteConfigResponse> values = co_await std::move(loading);
            if (const auto cell = published.lock())
                cell->set(std::move(values));
        });
    });

// All four parts are watched, so the provider that calls this is tied to each of them and not just
// to the backend.
TicketPollService::Dependencies coreTicketPollDependencies(ProviderRef& ref) {
    TicketPollService::Dependencies dependencies;
    dependencies.backend = ref.watchShared(backendServiceProvider);
    dependencies.notificationCenter = ref.watchShared(notificationCenterServiceProvider);
    dependencies.preferences = ref.watchShared(sharedPreferencesProvider);
    dependencies.timers = ref.watchShared(timerSourceProvider);
    return dependencies;
}

EngineKillSwitches::Holders coreKillSwitchHolders(ProviderRef& ref) {
    // Only the tools holder is filled here. The two codec and encoder holders stay empty until the
    // caller sets them, and applying the flags skips a holder that is empty.
    EngineKillSwitches::Holders holders;
    const std::shared_ptr<BinaryManager> tools = ref.watchShared(binaryManagerProvider);
    const std::shared_ptr<WindowsSignatureCheck> signatures = ref.watchShared(windowsSignatureCheckProvider);
    // The lambda shares ownership of both objects, so they exist for as long as the holders are
    // kept.
    holders.tools = [tools, signatures](const QStringList& enabledKeys) {
        EngineKillSwitches::apply(enabledKeys, *tools, *signatures);
    };
    return holders;
}

} // namespace korvel
