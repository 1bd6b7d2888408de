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
    bool cookieCleanupFails = false;
    bool smokeRequested = false;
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
            std::make_shared<StateCell<QList<FeatureFlagResponse>>>(),
            std::make_shared<StateCell<QList<RemoteConfigResponse>>>(),
            std::make_shared<StateCell<QList<AnnouncementResponse>>>(),
            std::make_shared<StateCell<QSet<QString>>>(),
            {},
            timers,
            f.backend.clock};
        auto count = [this](const char* name) { return [this, name] { ++calls[QString::fromLatin1(name)]; }; };
        StartupHooks hooks;
        hooks.cleanLegacyCookiePreferences = [this]() -> QCoro::Task<int> {
            if (cookieCleanupFails)
                throw std::runtime_error("locked");
            co_return 2;
        };
        hooks.registerUrlScheme = [this]() -> QCoro::Task<> {
            ++calls[QStringLiteral("urlScheme")];
            co_return;
        };
        hooks.hasUpdateSmokeRequest = [this] { return smokeRequested; };
        hooks.runUpdateSmoke = count("smoke");
        hooks.startUpdateChecks = count("updateChecks");
        hooks.wireCrashReporting = count("crashReporting");
        hooks.startTicketPolling = count("tickets");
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
        for (const char* step : {"urlScheme", "updateChecks", "crashReporting", "tickets", "following"})
            QCOMPARE(s.calls.value(QString::fromLatin1(step)), 1);
        s.timers->advance(std::chrono::seconds(10'800));
        QTRY_COMPARE(s.f.backend.count("/config/flags"), size_t(2)); // the kill switch refresh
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
