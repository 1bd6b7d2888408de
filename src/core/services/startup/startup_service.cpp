/*
 * Runs start-up in a fixed order: clean-up steps one by one, then analytics and the local steps,
 * then device registration and the work that depends on it, then the last steps. Steps begun
 * through startEach() are detached, so later phases do not wait for them to finish. Failures are
 * logged rather than passed on, in runLogged() for a single step and in initialize() for the
 * backend phase as a whole. The service can be destroyed while a coroutine is suspended, so code
 * that goes on to use its members checks a Lifetime after each await.
 */
#include "core/services/startup/startup_service.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/network/backend_client.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/backend_service.h"
#include "core/services/backend/device_auth_service.h"
#include "core/services/remote_config/announcements.h"
#include "core/services/remote_config/feature_flag_refresher.h"
#include "core/services/remote_config/remote_config_cache_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <stdexcept>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr auto kDelayedStepsDelay = std::chrono::seconds(3);
constexpr auto kAfterBackendDelay = std::chrono::seconds(30);

// The message names the group at fault, as in "a missing step among local".
void requireStartupSteps(const StartupStepList& steps, const char* moment)
{
    for (const auto& step : steps)
        if (!step)
            throw std::invalid_argument(std::string("StartupService: a missing step among ") + moment);
}

// A failed read of the flags is never fatal at start-up: it is logged after
// `failurePrefix` and the caller carries on without them.
QCoro::Task<std::optional<QList<FeatureFlagResponse>>> flagsOrLogged(std::shared_ptr<BackendService> backend,
                                                                    QString failurePrefix)
{
    // The coroutine holds its own shared pointer, so the backend stays alive during the await even
    // if the service is gone.
    auto fetching = backend->getFlags();
    const Result<QList<FeatureFlagResponse>> flags = co_await std::move(fetching);
    if (flags.isFailure()) {
        appLogger().debug(failurePrefix + errorText(flags.exceptionOrNull()));
        co_return std::nullopt;
    }
    co_return flags.dataOrThrow();
}

// Runs while the service is being constructed, so a null step is refused there and the code that
// runs the steps can call them unchecked.
StartupSteps requiredStartupSteps(StartupSteps steps)
{
    requireStartupSteps(steps.cleanUp, "cleanUp");
    requireStartupSteps(steps.local, "local");
    requireStartupSteps(steps.delayed, "delayed");
    requireStartupSteps(steps.beforeRegistration, "beforeRegistration");
    requireStartupSteps(steps.backendWired, "backendWired");
    requireStartupSteps(steps.afterBackend, "afterBackend");
    requireStartupSteps(steps.afterBackendDelayed, "afterBackendDelayed");
    requireStartupSteps(steps.last, "last");
    return steps;
}

} // namespace

StartupService::StartupService(StartupServices services, StartupSteps steps,
                               std::shared_ptr<StartupFailureCapture> backendFailure, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_steps(requiredStartupSteps(std::move(steps)))
    , m_backendFailure(requiredPort(std::move(backendFailure), "StartupService", "backend failure capture"))
{
}

StartupService::~StartupService() = default;

QCoro::Task<> StartupService::initialize()
{
    const Lifetime life(this);
    auto cleaning = awaitEach(m_steps.cleanUp);
    co_await std::move(cleaning);
    if (!life)
        co_return;
    startLocalSteps();

    // An exception from the backend phase becomes a value here, so the last steps still start
    // after a failure.
    const Caught<void> backend = co_await caught(initializeBackend());
    const std::exception_ptr backendFailure = backend.exceptionOrNull();
    if (!life)
        co_return;
    if (backendFailure) {
        // The capture may throw as well; its own try block lets the original failure still be
        // logged and start-up go on.
        try {
            m_backendFailure->capture(backendFailure);
        } catch (...) {
            appLogger().warning(u"Backend startup failure not captured: "_s + errorText(std::current_exception()));
        }
        appLogger().warning(u"Backend startup failed (non-critical): "_s + errorText(backendFailure));
    }
    startEach(m_steps.last);
}

// Takes the step by value, which keeps it alive for a detached run that outlasts the service.
QCoro::Task<> StartupService::runLogged(std::shared_ptr<StartupStep> step)
{
    // A failing step is logged and skipped: no step of its own may keep the
    // rest of the application from starting.
    auto running = runCatching<void>([step] { return step->run(); });
    const Caught<void> ran = co_await std::move(running);
    if (ran.isFailure())
        appLogger().warning(u"[Boot] Start-up step \""_s + step->name() + u"\" failed: "_s
                            + errorText(ran.exceptionOrNull()) + u"; start-up goes on"_s);
}

void StartupService::startEach(const StartupStepList& steps)
{
    for (const auto& step : steps)
        detach(runLogged(step), this);
}

// Works on its own copy of the list, since the service's list may disappear during an await. Each
// step ends, well or badly, before the next begins.
QCoro::Task<> StartupService::awaitEach(StartupStepList steps)
{
    const Lifetime life(this);
    for (const auto& step : steps) {
        auto running = runLogged(step);
        co_await std::move(running);
        if (!life)
            co_return;
    }
}

void StartupService::startLocalSteps()
{
    // Sets the flag and tests its old value in one go, so a second initialize() does not start
    // analytics or the local steps again.
    if (std::exchange(m_localStepsStarted, true))
        return;
    if (m_services.analytics) {
        try {
            m_services.analytics->start();
        } catch (...) {
            appLogger().warning(u"Analytics start failed: "_s + errorText(std::current_exception()));
        }
    }
    startEach(m_steps.local);
    if (!m_steps.delayed.empty())
        m_delayedTimer = m_services.timers->singleShot(kDelayedStepsDelay, [this] { startEach(m_steps.delayed); });
}

QCoro::Task<> StartupService::initializeBackend()
{
    const Lifetime life(this);
    for (const auto& step : m_steps.beforeRegistration) {
        // Not wrapped in runLogged(): a failure here leaves the whole backend phase, skipping
        // registration and all that follows it, and is logged by initialize().
        auto running = step->run();
        co_await std::move(running);
        if (!life)
            co_return;
    }
    // The local copy keeps the object alive across the awaits.
    auto deviceAuth = m_services.deviceAuth;
    auto checking = deviceAuth->isRegistered();
    const bool registered = co_await std::move(checking);
    if (!life)
        co_return;
    if (!registered) {
        appLogger().info(u"First launch: registering device with backend..."_s);
        auto registering = deviceAuth->registerDevice();
        const bool succeeded = co_await std::move(registering);
        if (!life)
            co_return;
        if (!succeeded) {
            appLogger().warning(u"Device registration failed, will retry next launch"_s);
            // Without registration the heartbeat, the flags, the remote config and the steps after
            // the backend are skipped. Crash reporting is still wired if the client reports a
            // re-registration later in this run.
            wireCrashReportingOnReRegistration();
            co_return;
        }
    }
    // The time of the attempt, noted before the heartbeat has been answered.
    m_lastHeartbeatAt = m_services.clock->now();
    detach(heartbeatThenAnnouncements(), this);
    wireCrashReporting();
    startAfterBackend();
    detach(fetchFeatureFlags(), this);
    // A repeated initialize() finds a refresher from before, which is stopped before it is
    // replaced.
    if (m_featureFlagRefresher)
        m_featureFlagRefresher->stop();
    // Becomes null when the service is destroyed, so a refresh that fires afterwards ends at once.
    QPointer<StartupService> guard(this);
    m_featureFlagRefresher = std::make_unique<FeatureFlagRefresher>(
        [guard]() -> QCoro::Task<> {
            if (!guard)
                co_return;
            auto refreshing = guard->refreshEngineKillSwitches();
            co_await std::move(refreshing);
        },
        m_services.timers);
    m_featureFlagRefresher->start();
    detach(fetchRemoteConfig(), this);
    appLogger().info(u"Go backend startup tasks completed"_s);
}

void StartupService::startAfterBackend()
{
    startEach(m_steps.afterBackend);
    if (!m_steps.afterBackendDelayed.empty())
        m_afterBackendTimer = m_services.timers->singleShot(kAfterBackendDelay,
                                                            [this] { startEach(m_steps.afterBackendDelayed); });
}

QCoro::Task<> StartupService::heartbeatThenAnnouncements()
{
    const Lifetime life(this);
    auto deviceAuth = m_services.deviceAuth;
    auto beating = deviceAuth->heartbeat();
    // The announcements wait for the heartbeat to finish, but its result is not looked at. If it
    // throws, they are not fetched.
    co_await std::move(beating);
    if (life)
        detach(fetchAnnouncements(), this);
}

void StartupService::wireCrashReporting()
{
    startEach(m_steps.backendWired);
    wireCrashReportingOnReRegistration();
}

void StartupService::wireCrashReportingOnReRegistration()
{
    // Reached after a failed registration as well as after a successful one; an existing
    // connection is kept, so one signal does not wire crash reporting twice.
    if (m_reRegistrationSubscription || !m_services.client)
        return;
    // Each re-registration (a new API key) re-wires crash reporting once.
    m_reRegistrationSubscription = connect(m_services.client.get(), &BackendClient::reRegistered, this, [this] {
        // Clearing the member first lets wireCrashReporting() pass the check above and connect
        // again for the next re-registration. Left set, it would make this the last one noticed.
        disconnect(std::exchange(m_reRegistrationSubscription, {}));
        wireCrashReporting();
    });
}

QCoro::Task<> StartupService::fetchFeatureFlags()
{
    const Lifetime life(this);
    auto fetching = flagsOrLogged(m_services.backend, u"Feature flags fetch failed (non-critical): "_s);
    const std::optional<QList<FeatureFlagResponse>> flags = co_await std::move(fetching);
    // After a failed fetch the flags and kill switches stay as they were.
    if (!life || !flags)
        co_return;
    if (m_services.featureFlags)
        m_services.featureFlags->set(*flags);
    EngineKillSwitches::apply(*flags, m_services.preferences, m_services.killSwitchHolders);
    appLogger().debug(u"Loaded "_s + QString::number(flags->size()) + u" feature flag(s)"_s);
}

// The periodic counterpart of fetchFeatureFlags(): it applies the kill switches but leaves the
// published flags as they were loaded at start-up.
QCoro::Task<> StartupService::refreshEngineKillSwitches()
{
    const Lifetime life(this);
    auto fetching = flagsOrLogged(m_services.backend, u"Kill switch refresh failed: "_s);
    const std::optional<QList<FeatureFlagResponse>> flags = co_await std::move(fetching);
    if (!life || !flags)
        co_return;
    EngineKillSwitches::apply(*flags, m_services.preferences, m_services.killSwitchHolders);
}

QCoro::Task<> StartupService::fetchRemoteConfig()
{
    const Lifetime life(this);
    auto cache = m_services.remoteConfig;
    std::optional<QList<RemoteConfigResponse>> values;
    try {
        auto loading = cache->loadIfStale();
        values = co_await std::move(loading);
    } catch (...) {
        appLogger().debug(u"Remote config error: "_s + errorText(std::current_exception()));
    }
    // No values, whether from an error or because the cache gave none, leaves the published ones
    // untouched.
    if (!life || !values)
        co_return;
    if (m_services.remoteConfigValues)
        m_services.remoteConfigValues->set(*values);
    appLogger().debug(u"Loaded "_s + QString::number(values->size()) + u" remote config(s)"_s);
}

QCoro::Task<> StartupService::fetchAnnouncements()
{
    const Lifetime life(this);
    // Set before the request, so a failed fetch also moves this time.
    m_lastAnnouncementsFetchAt = m_services.clock->now();
    auto backend = m_services.backend;
    auto fetching = backend->getAnnouncements();
    const Result<QList<AnnouncementResponse>> announcements = co_await std::move(fetching);
    if (!life)
        co_return;
    if (announcements.isFailure()) {
        appLogger().debug(u"Announcements fetch failed (non-critical): "_s + errorText(announcements.exceptionOrNull()));
        co_return;
    }
    // Both sets of dismissals are read after the await, so one made while the request was under
    // way still counts. A source that is not provided hides nothing.
    const QSet<QString> remembered =
        m_services.preferences ? rememberedAnnouncementDismissals(*m_services.preferences) : QSet<QString>();
    const QSet<QString> runDismissed =
        m_services.dismissedAnnouncementIds ? m_services.dismissedAnnouncementIds->state() : QSet<QString>();
    const QList<AnnouncementResponse> visible = visibleAnnouncements(
        announcements.dataOrThrow(), runDismissed, toUtcDateTime(m_services.clock->now()), remembered);
    // Set even when nothing is visible, so that an earlier list is cleared.
    if (m_services.announcements)
        m_services.announcements->set(visible);
    if (!visible.isEmpty())
        appLogger().info(u"Loaded "_s + QString::number(visible.size()) + u" active announcement(s)"_s);
}

} // namespace korvel
