#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/device_auth_service.h"
#include "core/services/remote_config/remote_config_cache_service.h"
#include "core/services/startup/startup_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "core/services/backend/backend_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// A start-up over a fake backend, counting what each hook was asked to do.
struct StartupFixture {
    FacadeFixture f;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(f.backend.clock);
    std::shared_ptr<PreferenceStore> preferences =
        std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
    QMap<QString, int> calls;
    QStringList order;
    // Every step throws when it runs.
    bool stepsFail = false;
    bool cookieCleanupFails = false;
    bool credentialMigrationFails = false;
    int capturedFailures = 0;
    bool smokeRequested = false;
    bool messagesFlagOn = true;
    std::shared_ptr<StateCell<QList<FeatureFlagResponse>>> flags =
        std::make_shared<StateCell<QList<FeatureFlagResponse>>>();
    std::shared_ptr<StateCell<QList<RemoteConfigResponse>>> remoteConfig =
        std::make_shared<StateCell<QList<RemoteConfigResponse>>>();
    std::shared_ptr<StateCell<QList<AnnouncementResponse>>> announcements =
        std::make_shared<StateCell<QList<AnnouncementResponse>>>();
    std::unique_ptr<StartupService> startup;

    StartupFixture()
    {
        f.consent->set(false, false); // keeps bootstrap and analytics traffic out of the counts
        auto backend = f.service();
        auto deviceAuth = std::make_shared<DeviceAuthService>(
            f.client, f.credentials, f.consent,
            DeviceAuthSources{[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                              [] { return QStringLiteral("legacy"); }, QStringLiteral("os"), QStringLiteral("1"),
                              QStringLiteral("korvel"), [] { return QStringLiteral("id"); }});
        auto elapsed = std::make_shared<ForwardOnlyClock>(f.backend.clock);
        AnalyticsService::Environment env{f.backend.clock, elapsed, timers, {}, QStringLiteral("1"), QStringLiteral("1")};
        StartupServices services{
            std::make_shared<AnalyticsService>(backend, [] () -> QCoro::Task<bool> { co_return true; }, f.consent, env),
            f.client,
            backend,
            deviceAuth,
            std::make_shared<RemoteConfigCacheService>(
                preferences, [backend] { return backend->getRemoteConfig(); }, f.backend.clock, elapsed),
            preferences,
            flags,
            remoteConfig,
            announcements,
            std::make_shared<StateCell<QSet<QString>>>(),
            {},
            timers,
            f.backend.clock};
        auto count = [this](const char* name) {
            return [this, name] {
                ++calls[QString::fromLatin1(name)];
                order << QString::fromLatin1(name);
                if (stepsFail)
                    throw std::runtime_error("step failed");
            };
        };
        StartupHooks hooks;
        hooks.cleanLegacyCookiePreferences = [this]() -> QCoro::Task<int> {
            order << QStringLiteral("cookieRecords");
            if (cookieCleanupFails || stepsFail)
                throw std::runtime_error("locked");
            co_return 2;
        };
        hooks.cleanLegacyCookieFiles = [this]() -> QCoro::Task<int> {
            order << QStringLiteral("cookieFiles");
            if (stepsFail)
                throw std::runtime_error("unreadable");
            co_return 1;
        };
        hooks.registerUrlScheme = [this]() -> QCoro::Task<> {
            ++calls[QStringLiteral("urlScheme")];
            order << QStringLiteral("urlScheme");
            if (stepsFail)
                throw std::runtime_error("no desktop entry");
            co_return;
        };
        hooks.attachSqliteFaultSink = count("sqliteSink");
        hooks.reconcilePendingUpdateInstall = count("reconcileUpdate");
        hooks.migrateCredentials = [this]() -> QCoro::Task<> {
            order << QStringLiteral("migrateCredentials");
            if (credentialMigrationFails)
                throw std::runtime_error("sealed store unreadable");
            co_return;
        };
        hooks.captureBackendFailure = [this](std::exception_ptr) { ++capturedFailures; };
        hooks.hasUpdateSmokeRequest = [this] { return smokeRequested; };
        hooks.runUpdateSmoke = count("smoke");
        hooks.startUpdateChecks = count("updateChecks");
        hooks.wireCrashReporting = count("crashReporting");
        hooks.startTicketPolling = count("tickets");
        hooks.messagesFlagOn = [this] { return messagesFlagOn; };
        hooks.refreshIncidentFeed = count("incidentFeed");
        hooks.startIncidentWatcher = count("incidentWatcher");
        hooks.startFollowingPoller = count("following");
        startup = std::make_unique<StartupService>(services, hooks);
        f.backend.answerData("GET", "/config/flags", Json::array({{{"key", "engine_link_delivery_off"}, {"enabled", true}}}));
        f.backend.answerData("GET", "/config/remote", Json::array({{{"key", "k"}, {"value", "v"}}}));
        f.backend.answerData("GET", "/announcements", Json::array({{{"id", "a1"}}}));
        f.backend.answerData("POST", "/devices/heartbeat", Json{{"server_time", "now"}});
    }
};

} // namespace

class StartupServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registeredDeviceStartsEverything()
    {
        StartupFixture s;
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        waitTask(s.startup->initialize());
        QTRY_VERIFY(s.startup->lastAnnouncementsFetchAt().has_value());
        QTRY_COMPARE(s.f.backend.count("/announcements"), size_t(1));
        QCOMPARE(s.f.backend.count("/devices/heartbeat"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/config/remote"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/config/flags"), size_t(1));
        QCOMPARE(s.f.backend.count("/devices/register"), size_t(0));
        for (const char* step : {"urlScheme", "updateChecks", "crashReporting", "tickets", "incidentWatcher", "following"})
            QCOMPARE(s.calls.value(QString::fromLatin1(step)), 1);
        s.timers->advance(std::chrono::seconds(10'800));
        QTRY_COMPARE(s.f.backend.count("/config/flags"), size_t(2)); // the kill switch refresh
    }

    // Steps start in their fixed order, and a step that throws never keeps
    // the later ones from starting.
    void stepsStartInOrderAndFailSoft_data()
    {
        QTest::addColumn<bool>("stepsFail");
        QTest::newRow("every step succeeds") << false;
        QTest::newRow("every step throws") << true;
    }
    void stepsStartInOrderAndFailSoft()
    {
        QFETCH(bool, stepsFail);
        StartupFixture s;
        s.stepsFail = stepsFail;
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        waitTask(s.startup->initialize());
        const QStringList expected{"cookieRecords", "cookieFiles", "urlScheme", "sqliteSink", "reconcileUpdate",
                                   "updateChecks", "migrateCredentials", "crashReporting", "tickets", "incidentWatcher", "following"};
        QCOMPARE(s.order, expected);
        QCOMPARE(s.capturedFailures, 0);
        QTRY_COMPARE(s.f.backend.count("/config/flags"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/config/remote"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/announcements"), size_t(1));
    }

    // The incident feed is refreshed once, 30 s after ticket polling starts,
    // and only when the messages flag is on at that moment.
    void incidentFeedRefreshesOnce30sLaterWhenTheFlagIsOn_data()
    {
        QTest::addColumn<bool>("flagOn");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("flag on") << true << 1;
        QTest::newRow("flag off") << false << 0;
    }
    void incidentFeedRefreshesOnce30sLaterWhenTheFlagIsOn()
    {
        QFETCH(bool, flagOn);
        QFETCH(int, refreshes);
        StartupFixture s;
        s.messagesFlagOn = flagOn;
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        waitTask(s.startup->initialize());
        QCOMPARE(s.calls.value(QStringLiteral("incidentWatcher")), 1);
        s.timers->advance(std::chrono::seconds(29));
        QCOMPARE(s.calls.value(QStringLiteral("incidentFeed")), 0);
        s.timers->advance(std::chrono::seconds(1));
        QCOMPARE(s.calls.value(QStringLiteral("incidentFeed")), refreshes);
        s.timers->advance(std::chrono::seconds(3'600));
        QCOMPARE(s.calls.value(QStringLiteral("incidentFeed")), refreshes);
    }

    // A backend start-up that fails is captured once; the Following poller
    // still starts, and nothing of the backend's later steps runs.
    void failedBackendStartUpIsCapturedAndStartUpGoesOn()
    {
        StartupFixture s;
        s.credentialMigrationFails = true;
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        waitTask(s.startup->initialize());
        QCOMPARE(s.capturedFailures, 1);
        QCOMPARE(s.calls.value(QStringLiteral("following")), 1);
        QCOMPARE(s.calls.value(QStringLiteral("crashReporting")), 0);
        QCOMPARE(s.f.backend.count("/devices/heartbeat"), size_t(0));
    }

    // Answers of the wrong shape leave the earlier flags and kill switches in
    // place; a huge configuration list with unknown keys is taken as it is.
    void badFlagsKeepTheEarlierStateAndHugeConfigurationIsTaken()
    {
        StartupFixture s;
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        EngineKillSwitches::resetForTesting();
        const QList<FeatureFlagResponse> earlier{{QStringLiteral("messages"), true}};
        s.flags->set(earlier);
        s.f.backend.answerData("GET", "/config/flags",
                               Json::array({{{"key", "engine_link_delivery_off"}, {"enabled", "yes"}}}));
        Json huge = Json::array();
        for (int i = 0; i < 5000; ++i)
            huge.push_back({{"key", "k" + std::to_string(i)}, {"value", "v"}, {"unknown", {1, 2}}});
        s.f.backend.answerData("GET", "/config/remote", huge);
        s.f.backend.answerData("GET", "/announcements", Json{{"not", "a list"}});
        waitTask(s.startup->initialize());
        QTRY_COMPARE(s.f.backend.count("/config/flags"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/announcements"), size_t(1));
        QTRY_COMPARE(s.remoteConfig->state().size(), 5000);
        QCOMPARE(s.flags->state().size(), 1);
        QCOMPARE(s.flags->state().first().key, QStringLiteral("messages"));
        QVERIFY(!EngineKillSwitches::isOn(EngineKillSwitches::kLinkDeliveryOff));
        QVERIFY(s.announcements->state().isEmpty());
    }

    void failedRegistrationStartsOnlyTheHook()
    {
        StartupFixture s;
        s.cookieCleanupFails = true; // logged and skipped
        s.f.backend.answer("POST", "/devices/register", {500, Json{{"success", false}}, {}});
        waitTask(s.startup->initialize());
        QCOMPARE(s.calls.value(QStringLiteral("updateChecks")), 1);
        QCOMPARE(s.calls.value(QStringLiteral("following")), 1);
        QCOMPARE(s.calls.value(QStringLiteral("crashReporting")), 0);
        QCOMPARE(s.calls.value(QStringLiteral("tickets")), 0);
        QCOMPARE(s.f.backend.count("/devices/heartbeat"), size_t(0));
        QCOMPARE(s.f.backend.count("/config/flags"), size_t(0));
        QCOMPARE(s.f.backend.count("/config/remote"), size_t(0));
        QCOMPARE(s.f.backend.count("/announcements"), size_t(0));

        Q_EMIT s.f.client->reRegistered();
        QCOMPARE(s.calls.value(QStringLiteral("crashReporting")), 1);
        Q_EMIT s.f.client->reRegistered();
        QCOMPARE(s.calls.value(QStringLiteral("crashReporting")), 2); // once per event
    }

    void smokeRunsThreeSecondsLater()
    {
        StartupFixture s;
        s.smokeRequested = true;
        s.f.backend.answer("POST", "/devices/register", {500, Json{{"success", false}}, {}});
        waitTask(s.startup->initialize());
        s.timers->advance(2s);
        QCOMPARE(s.calls.value(QStringLiteral("smoke")), 0);
        s.timers->advance(1s);
        QCOMPARE(s.calls.value(QStringLiteral("smoke")), 1);
    }
};

KORVEL_TEST_CLASS(StartupServiceTest);
#include "tst_startup_service.moc"
