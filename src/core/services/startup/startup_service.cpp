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
#include "core/utils/async/lifetime.h"
#include "core/utils/async/detach.h"

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr auto kSmokeDelay = std::chrono::seconds(3);
constexpr auto kIncidentFeedDelay = std::chrono::seconds(30);

} // namespace

StartupService::StartupService(StartupServices services, StartupHooks hooks, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_hooks(std::move(hooks))
{
}

StartupService::~StartupService() = default;

QCoro::Task<> StartupService::initialize()
{
    const Lifetime life(this);
    auto cleaning = cleanLegacyCookies();
    co_await std::move(cleaning);
    if (!life)
        co_return;
    if (!m_urlSchemeRegistered && m_hooks.registerUrlScheme) {
        m_urlSchemeRegistered = true;
        runSoft(u"URL scheme registration skipped: "_s, [this] { detach(m_hooks.registerUrlScheme(), this); });
    }
    if (m_services.analytics)
        runSoft(u"Analytics start failed: "_s, [this] { m_services.analytics->start(); });
    runSoft(u"SQLite fault reports not tracked: "_s, m_hooks.attachSqliteFaultSink);
    runSoft(u"Pending update install not reconciled: "_s, m_hooks.reconcilePendingUpdateInstall);
    runSoft(u"Update smoke run not scheduled: "_s, [this] {
        if (m_hooks.hasUpdateSmokeRequest && m_hooks.runUpdateSmoke && m_hooks.hasUpdateSmokeRequest())
            m_smokeTimer = m_services.timers->singleShot(kSmokeDelay, m_hooks.runUpdateSmoke);
    });
    runSoft(u"Update checks not started: "_s, m_hooks.startUpdateChecks);

    const Caught<void> backend = co_await caught(initializeBackend());
    const std::exception_ptr backendFailure = backend.exceptionOrNull();
    if (!life)
        co_return;
    if (backendFailure) {
        runSoft(u"Backend startup failure not captured: "_s, [this, backendFailure] {
            if (m_hooks.captureBackendFailure)
                m_hooks.captureBackendFailure(backendFailure);
        });
        appLogger().warning(u"Backend startup failed (non-critical): "_s + errorText(backendFailure));
    }
    runSoft(u"Subscription polling start failed (non-critical): "_s, m_hooks.startFollowingPoller);
}

void StartupService::runSoft(const QString& failureText, const std::function<void()>& step)
{
    if (!step)
        return;
    try {
        step();
    } catch (...) {
        appLogger().debug(failureText + errorText(std::current_exception()));
    }
}

QCoro::Task<> StartupService::cleanLegacyCookies()
{
    const Lifetime life(this);
    auto records = cleanLegacyCookieStep(m_hooks.cleanLegacyCookiePreferences, u" obsolete plaintext cookie records"_s);
    co_await std::move(records);
    if (!life)
        co_return;
    auto files = cleanLegacyCookieStep(m_hooks.cleanLegacyCookieFiles, u" obsolete unmanaged cookie files"_s);
    co_await std::move(files);
}

QCoro::Task<> StartupService::cleanLegacyCookieStep(std::function<QCoro::Task<int>()> step, QString what)
{
    if (!step)
        co_return;
    // A failing clean-up is logged and skipped: old cookie data must never
    // keep the rest of the application from starting.
    try {
        auto cleaning = step();
        const int removed = co_await std::move(cleaning);
        if (removed > 0)
            appLogger().info(u"Removed "_s + QString::number(removed) + what);
    } catch (...) {
        appLogger().warning(u"Legacy cookie clean-up failed: "_s + errorText(std::current_exception()));
    }
}

QCoro::Task<> StartupService::initializeBackend()
{
    const Lifetime life(this);
    if (m_hooks.migrateCredentials) {
        auto migrating = m_hooks.migrateCredentials();
        co_await std::move(migrating);
        if (!life)
            co_return;
    }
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
            wireCrashReportingOnReRegistration();
            co_return;
        }
    }
    m_lastHeartbeatAt = m_services.clock->now();
    detach(heartbeatThenAnnouncements(), this);
    wireCrashReporting();
    startTicketPolling();
    detach(fetchFeatureFlags(), this);
    if (m_featureFlagRefresher)
        m_featureFlagRefresher->stop();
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

void StartupService::startTicketPolling()
{
    const QString failureText = u"Ticket polling start failed (non-critical): "_s;
    runSoft(failureText, m_hooks.startTicketPolling);
    runSoft(failureText, [this] {
        if (!m_hooks.refreshIncidentFeed)
            return;
        const auto flagOn = m_hooks.messagesFlagOn;
        const auto refresh = m_hooks.refreshIncidentFeed;
        m_incidentFeedTimer = m_services.timers->singleShot(kIncidentFeedDelay, [flagOn, refresh] {
            runSoft(u"Incident feed refresh failed (non-critical): "_s, [flagOn, refresh] {
                if (flagOn && flagOn())
                    refresh();
            });
        });
    });
    runSoft(failureText, m_hooks.startIncidentWatcher);
}

QCoro::Task<> StartupService::heartbeatThenAnnouncements()
{
    const Lifetime life(this);
    auto deviceAuth = m_services.deviceAuth;
    auto beating = deviceAuth->heartbeat();
    co_await std::move(beating);
    if (life)
        detach(fetchAnnouncements(), this);
}

void StartupService::wireCrashReporting()
{
    runSoft(u"Crash reporting not wired: "_s, m_hooks.wireCrashReporting);
    wireCrashReportingOnReRegistration();
}

void StartupService::wireCrashReportingOnReRegistration()
{
    if (m_reRegistrationSubscription || !m_services.client)
        return;
    // Each re-registration (a new API key) re-wires crash reporting once.
    m_reRegistrationSubscription = connect(m_services.client.get(), &BackendClient::reRegistered, this, [this] {
        disconnect(std::exchange(m_reRegistrationSubscription, {}));
        wireCrashReporting();
    });
}

QCoro::Task<> StartupService::fetchFeatureFlags()
{
    const Lifetime life(this);
    auto backend = m_services.backend;
    auto fetching = backend->getFlags();
    const Result<QList<FeatureFlagResponse>> flags = co_await std::move(fetching);
    if (!life)
        co_return;
    if (flags.isFailure()) {
        appLogger().debug(u"Feature flags fetch failed (non-critical): "_s + errorText(flags.exceptionOrNull()));
        co_return;
    }
    if (m_services.featureFlags)
        m_services.featureFlags->set(flags.dataOrThrow());
    EngineKillSwitches::apply(flags.dataOrThrow(), m_services.preferences, m_services.killSwitchHolders);
    appLogger().debug(u"Loaded "_s + QString::number(flags.dataOrThrow().size()) + u" feature flag(s)"_s);
}

QCoro::Task<> StartupService::refreshEngineKillSwitches()
{
    const Lifetime life(this);
    auto backend = m_services.backend;
    auto fetching = backend->getFlags();
    const Result<QList<FeatureFlagResponse>> flags = co_await std::move(fetching);
    if (!life)
        co_return;
    if (flags.isFailure()) {
        appLogger().debug(u"Kill switch refresh failed: "_s + errorText(flags.exceptionOrNull()));
        co_return;
    }
    EngineKillSwitches::apply(flags.dataOrThrow(), m_services.preferences, m_services.killSwitchHolders);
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
    if (!life || !values)
        co_return;
    if (m_services.remoteConfigValues)
        m_services.remoteConfigValues->set(*values);
    appLogger().debug(u"Loaded "_s + QString::number(values->size()) + u" remote config(s)"_s);
}

QCoro::Task<> StartupService::fetchAnnouncements()
{
    const Lifetime life(this);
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
    const QSet<QString> remembered =
        m_services.preferences ? rememberedAnnouncementDismissals(*m_services.preferences) : QSet<QString>();
    const QSet<QString> runDismissed =
        m_services.dismissedAnnouncementIds ? m_services.dismissedAnnouncementIds->state() : QSet<QString>();
    const QList<AnnouncementResponse> visible = visibleAnnouncements(
        announcements.dataOrThrow(), runDismissed, toUtcDateTime(m_services.clock->now()), remembered);
    if (m_services.announcements)
        m_services.announcements->set(visible);
    if (!visible.isEmpty())
        appLogger().info(u"Loaded "_s + QString::number(visible.size()) + u" active announcement(s)"_s);
}

} // namespace korvel
