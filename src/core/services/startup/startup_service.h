#pragma once

#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"
#include "core/platform/timer_source.h"
#include "core/services/remote_config/engine_kill_switch_values.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <exception>
#include <functional>
#include <memory>

namespace korvel {

class AnalyticsService;
class BackendClient;
class BackendService;
class DeviceAuthService;
class FeatureFlagRefresher;
class PreferenceStore;
class RemoteConfigCacheService;

// The start-up steps whose services live elsewhere; a step left empty is
// skipped. Each step handles and logs its own failures unless said otherwise.
struct StartupHooks {
    // Counts of removed legacy cookie records and files.
    std::function<QCoro::Task<int>()> cleanLegacyCookiePreferences;
    std::function<QCoro::Task<int>()> cleanLegacyCookieFiles;
    std::function<QCoro::Task<>()> registerUrlScheme;
    std::function<void()> attachSqliteFaultSink;
    std::function<void()> reconcilePendingUpdateInstall;
    // Started 3 s after start-up when the arguments ask for it.
    std::function<bool()> hasUpdateSmokeRequest;
    std::function<void()> runUpdateSmoke;
    std::function<void()> startUpdateChecks;
    std::function<QCoro::Task<>()> migrateCredentials;
    // Hands the backend to crash reporting, recovers engine panics and tells
    // the crash signals the backend is wired.
    std::function<void()> wireCrashReporting;
    std::function<void()> startTicketPolling;
    // The incident feed is refreshed once, 30 s after ticket polling starts,
    // when this brand's messages flag is on then.
    std::function<bool()> messagesFlagOn;
    std::function<void()> refreshIncidentFeed;
    std::function<void()> startIncidentWatcher;
    std::function<void()> startFollowingPoller;
    // Captures a failure of the backend start-up with its attributes.
    std::function<void(std::exception_ptr)> captureBackendFailure;
};

struct StartupServices {
    std::shared_ptr<AnalyticsService> analytics;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<BackendService> backend;
    std::shared_ptr<DeviceAuthService> deviceAuth;
    std::shared_ptr<RemoteConfigCacheService> remoteConfig;
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<StateCell<QList<FeatureFlagResponse>>> featureFlags;
    std::shared_ptr<StateCell<QList<RemoteConfigResponse>>> remoteConfigValues;
    std::shared_ptr<StateCell<QList<AnnouncementResponse>>> announcements;
    std::shared_ptr<StateCell<QSet<QString>>> dismissedAnnouncementIds;
    EngineKillSwitches::Holders killSwitchHolders;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<const Clock> clock;
};

// The background start-up after the first frame: cookie clean-up, URL
// scheme, analytics, update checks, device registration with heartbeat,
// crash reporting, flags, kill switches, remote configuration, announcements,
// ticket polling with the incident feed and watcher, and the Following
// poller. Only the start of each step is
// ordered; started steps run on their own.
class StartupService final : public QObject {
    Q_OBJECT
public:
    StartupService(StartupServices services, StartupHooks hooks, QObject* parent = nullptr);
    ~StartupService() override;

    QCoro::Task<> initialize();

    QCoro::Task<> fetchFeatureFlags();
    QCoro::Task<> refreshEngineKillSwitches();
    QCoro::Task<> fetchRemoteConfig();
    QCoro::Task<> fetchAnnouncements();

    std::optional<Instant> lastAnnouncementsFetchAt() const { return m_lastAnnouncementsFetchAt; }
    std::optional<Instant> lastHeartbeatAt() const { return m_lastHeartbeatAt; }

private:
    // Runs a step that must not stop start-up; a failure is logged at debug level.
    static void runSoft(const QString& failureText, const std::function<void()>& step);
    QCoro::Task<> cleanLegacyCookies();
    static QCoro::Task<> cleanLegacyCookieStep(std::function<QCoro::Task<int>()> step, QString what);
    QCoro::Task<> initializeBackend();
    QCoro::Task<> heartbeatThenAnnouncements();
    void wireCrashReporting();
    void wireCrashReportingOnReRegistration();
    void startTicketPolling();

    StartupServices m_services;
    StartupHooks m_hooks;
    std::optional<Instant> m_lastAnnouncementsFetchAt;
    std::optional<Instant> m_lastHeartbeatAt;
    QMetaObject::Connection m_reRegistrationSubscription;
    std::unique_ptr<FeatureFlagRefresher> m_featureFlagRefresher;
    std::unique_ptr<TimerSource::Handle> m_smokeTimer;
    std::unique_ptr<TimerSource::Handle> m_incidentFeedTimer;
    bool m_urlSchemeRegistered = false;
};

} // namespace korvel
