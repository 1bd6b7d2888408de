#pragma once

#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"
#include "core/platform/timer_source.h"
#include "core/services/remote_config/engine_kill_switch_values.h"
#include "core/services/startup/startup_step.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>
#include <vector>

namespace korvel {

class AnalyticsService;
class BackendClient;
class BackendService;
class DeviceAuthService;
class FeatureFlagRefresher;
class PreferenceStore;
class RemoteConfigCacheService;

using StartupStepList = std::vector<std::shared_ptr<StartupStep>>;

// The start-up steps whose services live elsewhere, by the moment they
// start; a moment may have none. A step that fails is logged with its name
// and start-up goes on, unless said otherwise.
struct StartupSteps {
    // Awaited one after the other before anything else (old cookie data).
    StartupStepList cleanUp;
    // Started in turn after analytics, each running on its own (the link
    // scheme, the SQLite fault sink, the pending install, the update checks).
    StartupStepList local;
    // Started 3 s after the local steps (a requested update smoke run).
    StartupStepList delayed;
    // Awaited one after the other before the device registration; a failure
    // ends the backend start-up (the credentials' migration).
    StartupStepList beforeRegistration;
    // Run each time the backend is wired: once registered, and on each
    // re-registration (crash reporting).
    StartupStepList backendWired;
    // Started once the backend is wired (ticket polling, the incident
    // watcher).
    StartupStepList afterBackend;
    // Started 30 s after the backend is wired (the incident feed).
    StartupStepList afterBackendDelayed;
    // Started last, whatever became of the backend (the Following poller).
    StartupStepList last;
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
    // Throws std::invalid_argument when `backendFailure` or a step is missing.
    StartupService(StartupServices services, StartupSteps steps, std::shared_ptr<StartupFailureCapture> backendFailure,
                   QObject* parent = nullptr);
    ~StartupService() override;

    QCoro::Task<> initialize();

    QCoro::Task<> fetchFeatureFlags();
    QCoro::Task<> refreshEngineKillSwitches();
    QCoro::Task<> fetchRemoteConfig();
    QCoro::Task<> fetchAnnouncements();

    std::optional<Instant> lastAnnouncementsFetchAt() const { return m_lastAnnouncementsFetchAt; }
    std::optional<Instant> lastHeartbeatAt() const { return m_lastHeartbeatAt; }

private:
    // Runs a step that must not stop start-up: its failure is logged with its name.
    static QCoro::Task<> runLogged(std::shared_ptr<StartupStep> step);
    // Starts each step on its own.
    void startEach(const StartupStepList& steps);
    // Awaits each step in turn.
    QCoro::Task<> awaitEach(StartupStepList steps);
    void startLocalSteps();
    QCoro::Task<> initializeBackend();
    QCoro::Task<> heartbeatThenAnnouncements();
    void wireCrashReporting();
    void wireCrashReportingOnReRegistration();
    void startAfterBackend();

    StartupServices m_services;
    StartupSteps m_steps;
    std::shared_ptr<StartupFailureCapture> m_backendFailure;
    std::optional<Instant> m_lastAnnouncementsFetchAt;
    std::optional<Instant> m_lastHeartbeatAt;
    QMetaObject::Connection m_reRegistrationSubscription;
    std::unique_ptr<FeatureFlagRefresher> m_featureFlagRefresher;
    std::unique_ptr<TimerSource::Handle> m_delayedTimer;
    std::unique_ptr<TimerSource::Handle> m_afterBackendTimer;
    bool m_localStepsStarted = false;
};

} // namespace korvel
