/*
 * Runs a StartupService over a fake backend and manual timers, and checks which steps run, in what
 * order, and which requests go out. StartupFixture wires it all: its steps append their names to
 * one shared StepLog, which also tells them whether to throw. A test sets credentials, answers and
 * failing steps first, then calls initialize(), since the service is built there, and then reads
 * the log, the failure count and the request counts. Delayed steps are reached by advancing the
 * timers; requests that may still be under way are waited for with the QTRY macros.
 */
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/device_auth_service.h"
#include "core/services/remote_config/remote_config_cache_service.h"
#include "core/services/startup/startup_service.h"
#include "core/services/startup/startup_step.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "core/services/backend/backend_fixture.h"
#include "support/app_log_capture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// What the fixture's steps did, and which of them throw.
struct StepLog {
    // Names in the order the steps began to run. A step that throws is listed too.
    QStringList order;
    // Every step but the credentials' migration throws when it runs.
    bool softStepsFail = false;
    // Steps that throw whatever their softness. This is the way to make the credentials' migration
    // fail, which softStepsFail leaves alone.
    QSet<QString> failing;
};

// A step whose whole effect is an entry in the log. It keeps a reference to the log, so the log
// has to outlive each step built over it.
class RecordingStep final : public StartupStep {
public:
    RecordingStep(QString name, StepLog& log, bool soft)
        : m_name(std::move(name))
        , m_log(log)
        , m_soft(soft)
    {
    }
    QString name() const override { return m_name; }
    QCoro::Task<> run() override
    {
        // Logged before the check below, so the order of a run reads the same whether its steps
        // succeed or throw.
        m_log.order << m_name;
        // Both switches are read when the step runs, not when it is built.
        if (m_log.failing.contains(m_name) || (m_soft && m_log.softStepsFail))
            throw std::runtime_error("step failed");
        // Makes the body a coroutine, so the exception above is kept in the returned task and
        // comes out where that is awaited, not at the call of run().
        co_return;
    }

private:
    QString m_name;
    StepLog& m_log;
    bool m_soft;
};

// Counts the captures and drops the exception, so a test can tell a failure that was captured from
// one that was merely logged.
class CountingFailureCapture final : public StartupFailureCapture {
public:
    void capture(std::exception_ptr) override { ++captured; }
    int captured = 0;
};

// A start-up over a fake backend, recording the steps it ran in order.
struct StartupFixture {
    // Stands first because the timers below are built from its clock, and members are initialised
    // in the order of their declaration.
    FacadeFixture f;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(f.backend.clock);
    std::shared_ptr<PreferenceStore> preferences =
        std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
    // The steps refer to this object. It is declared before the service, so it is destroyed after
    // it.
    StepLog log;
    std::shared_ptr<CountingFailureCapture> failures = std::make_shared<CountingFailureCapture>();
    // Read by steps(), so it has to be set before initialize().
    bool smokeRequested = false;
    // The service gets these same cells, so a test can put a state in before start-up and read
    // what start-up made of it afterwards.
    std::shared_ptr<StateCell<QList<FeatureFlagResponse>>> flags =
        std::make_shared<StateCell<QList<FeatureFlagResponse>>>();
    std::shared_ptr<StateCell<QList<RemoteConfigResponse>>> remoteConfig =
        std::make_shared<StateCell<QList<RemoteConfigResponse>>>();
    std::shared_ptr<StateCell<QList<AnnouncementResponse>>> announcements =
        std::make_shared<StateCell<QList<AnnouncementResponse>>>();
    // Null until initialize(). Declared last so that it goes first, while the log and the backend
    // it uses still exist.
    std::unique_ptr<StartupService> startup;

    StartupFixture()
    {
        f.consent->set(false, false); // keeps bootstrap and analytics traffic out of the counts
        // Default answers, each a list with one well-formed entry. A test that needs another
        // answer sets it for the same path before initialize().
        f.backend.answerData("GET", "/config/flags", Json::array({{{"key", "engine_link_delivery_off"}, {"enabled", true}}}));
        f.backend.answerData("GET", "/config/remote", Json::array({{{"key", "k"}, {"value", "v"}}}));
        f.backend.answerData("GET", "/announcements", Json::array({{{"id", "a1"}}}));
        f.backend.answerData("POST", "/devices/heartbeat", Json{{"server_time", "now"}});
    }

    // Counts the name in the log. A name that never ran gives 0, and so does a misspelt one, so a
    // check for 0 depends on the spelling matching steps().
    int runs(const char* step) const { return int(log.order.count(QString::fromLatin1(step))); }
    // Soft steps obey softStepsFail. The name is what the tests look for in the log and in the
    // logged failure lines.
    std::shared_ptr<StartupStep> step(const char* name, bool soft = true)
    {
        return std::make_shared<RecordingStep>(QString::fromLatin1(name), log, soft);
    }
    // Builds a new set of steps at each call, all writing to the same log. The groups are filled
    // here in the order they start, apart from the two delayed ones, which wait for the timers.
    StartupSteps steps()
    {
        StartupSteps steps;
        steps.cleanUp = {step("cookieRecords"), step("cookieFiles")};
        steps.local = {step("urlScheme"), step("sqliteSink"), step("reconcileUpdate"), step("updateChecks")};
        if (smokeRequested)
            steps.delayed = {step("smoke")};
        // The one step that is not soft: when it throws, the backend's part of start-up ends,
        // where a soft step's failure is logged and passed over.
        steps.beforeRegistration = {step("migrateCredentials", false)};
        steps.backendWired = {step("crashReporting")};
        steps.afterBackend = {step("tickets"), step("incidentWatcher")};
        steps.afterBackendDelayed = {step("incidentFeed")};
        steps.last = {step("following")};
        return steps;
    }
    // Builds new services at each call over the fixture's own cells, timers, preferences and
    // clock, so a test can watch those from outside.
    StartupServices services()
    {
        auto backend = f.service();
        auto deviceAuth = std::make_shared<DeviceAuthService>(
            f.client, f.credentials, f.consent,
            DeviceAuthSources{[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                              [] { return QStringLiteral("legacy"); }, QStringLiteral("os"), QStringLiteral("1"),
                              QStringLiteral("korvel"), [] { return QStringLiteral("id"); }});
        // One clock for both the analytics and the configuration cache, so they measure elapsed
        // time alike over the backend's clock.
        auto elapsed = std::make_shared<ForwardOnlyClock>(f.backend.clock);
        AnalyticsService::Environment env{f.backend.clock, elapsed, timers, {}, QStringLiteral("1"), QStringLiteral("1")};
        return StartupServices{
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
    }
    // Builds the start-up over the fixture's steps as its switches stand, and runs it.
    void initialize()
    {
        startup = std::make_unique<StartupService>(services(), steps(), failures);
        // Waits for the task of initialize() itself. Fetches it set off may still be running,
        // which is why tests wait for most request counts instead of comparing them at once.
        waitTask(startup->initialize());
    }
};

} // namespace

// Each test builds its own fixture, so logs, counts and timers do not carry over. The engine kill
// switches are reached through static calls instead, and the test that reads them resets them
// first.
class StartupServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registeredDeviceStartsEverything()
    {
        StartupFixture s;
        // With a key already stored, start-up does not register the device again; the zero count
        // for /devices/register below checks this.
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        s.initialize();
        // The time of the fetch is waited for first, as it tells that the announcements were
        // fetched.
        QTRY_VERIFY(s.startup->lastAnnouncementsFetchAt().has_value());
        QTRY_COMPARE(s.f.backend.count("/announcements"), size_t(1));
        QCOMPARE(s.f.backend.count("/devices/heartbeat"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/config/remote"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/config/flags"), size_t(1));
        QCOMPARE(s.f.backend.count("/devices/register"), size_t(0));
        for (const char* step : {"urlScheme", "updateChecks", "crashReporting", "tickets", "incidentWatcher", "following"})
            QCOMPARE(s.runs(step), 1);
        // 10,800 s are three hours. Moving the timers that far brings a second request for the
        // flags, from 1 to 2.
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
        // Has to exist before initialize(), or the lines logged during start-up would be missed.
        const AppLogCapture logged;
        StartupFixture s;
        s.log.softStepsFail = stepsFail;
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        s.initialize();
        // The groups of steps() laid end to end. The incident feed is absent because its timer has
        // not moved, and the smoke step because it was not requested.
        const QStringList expected{"cookieRecords", "cookieFiles", "urlScheme", "sqliteSink", "reconcileUpdate",
                                   "updateChecks", "migrateCredentials", "crashReporting", "tickets", "incidentWatcher", "following"};
        QCOMPARE(s.log.order, expected);
        // Holds in both rows: a soft step's failure goes to the log and not to the failure
        // capture.
        QCOMPARE(s.failures->captured, 0);
        // Each failing step is logged with its name.
        for (const QString& step : expected) {
            const QString line = QStringLiteral("[Boot] Start-up step \"") + step
                                 + QStringLiteral("\" failed: step failed; start-up goes on");
            // Checks both directions. When steps throw, ten of the eleven names must have their
            // line and the migration must not; when they succeed, no name may have one.
            QCOMPARE(logged.text().contains(line), stepsFail && step != QStringLiteral("migrateCredentials"));
        }
        // The three fetches go out in both rows, so failing steps do not hold back the backend's
        // own work either.
        QTRY_COMPARE(s.f.backend.count("/config/flags"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/config/remote"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/announcements"), size_t(1));
    }

    // The incident feed's step runs once, 30 s after ticket polling starts.
    void incidentFeedRunsOnce30sLater()
    {
        StartupFixture s;
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        s.initialize();
        QCOMPARE(s.runs("incidentWatcher"), 1);
        // 29 s and then 1 s meet the 30 s limit exactly: nothing one second early, one run on
        // time.
        s.timers->advance(std::chrono::seconds(29));
        QCOMPARE(s.runs("incidentFeed"), 0);
        s.timers->advance(std::chrono::seconds(1));
        QCOMPARE(s.runs("incidentFeed"), 1);
        // Another hour passes without a second run, so the timer does not repeat.
        s.timers->advance(std::chrono::seconds(3'600));
        QCOMPARE(s.runs("incidentFeed"), 1);
    }

    // A backend start-up that fails is captured once; the Following poller
    // still starts, and nothing of the backend's later steps runs.
    void failedBackendStartUpIsCapturedAndStartUpGoesOn()
    {
        StartupFixture s;
        // Named here because softStepsFail does not reach this step.
        s.log.failing << QStringLiteral("migrateCredentials");
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        s.initialize();
        QCOMPARE(s.failures->captured, 1);
        QCOMPARE(s.runs("following"), 1);
        QCOMPARE(s.runs("crashReporting"), 0);
        // The migration comes before the backend is wired, so its failure must leave even the
        // heartbeat unsent.
        QCOMPARE(s.f.backend.count("/devices/heartbeat"), size_t(0));
    }

    // Answers of the wrong shape leave the earlier flags and kill switches in
    // place; a huge configuration list with unknown keys is taken as it is.
    void badFlagsKeepTheEarlierStateAndHugeConfigurationIsTaken()
    {
        StartupFixture s;
        s.f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        // An earlier test in the same process may have turned a switch on, as the fixture's
        // default answer enables one. Without the reset the last check on the switch could fail
        // for that reason.
        EngineKillSwitches::resetForTesting();
        const QList<FeatureFlagResponse> earlier{{QStringLiteral("messages"), true}};
        // Set before start-up, so the test can see that this entry survives the bad answer.
        s.flags->set(earlier);
        // "enabled" is a string where a boolean belongs. One such entry is enough for the answer
        // to be refused.
        s.f.backend.answerData("GET", "/config/flags",
                               Json::array({{{"key", "engine_link_delivery_off"}, {"enabled", "yes"}}}));
        Json huge = Json::array();
        // Gives the keys k0 to k4999, each entry with one extra member that must not get it
        // refused.
        for (int i = 0; i < 5000; ++i)
            huge.push_back({{"key", "k" + std::to_string(i)}, {"value", "v"}, {"unknown", {1, 2}}});
        s.f.backend.answerData("GET", "/config/remote", huge);
        // An object in place of the list; the announcements must stay empty.
        s.f.backend.answerData("GET", "/announcements", Json{{"not", "a list"}});
        s.initialize();
        QTRY_COMPARE(s.f.backend.count("/config/flags"), size_t(1));
        QTRY_COMPARE(s.f.backend.count("/announcements"), size_t(1));
        QTRY_COMPARE(s.remoteConfig->state().size(), 5000);
        // One entry alone does not prove much, as the bad answer had one too; the key checked next
        // shows it is the earlier one.
        QCOMPARE(s.flags->state().size(), 1);
        QCOMPARE(s.flags->state().first().key, QStringLiteral("messages"));
        QVERIFY(!EngineKillSwitches::isOn(EngineKillSwitches::kLinkDeliveryOff));
        QVERIFY(s.announcements->state().isEmpty());
    }

    // A hole in the steps fails at construction instead of doing nothing at start-up.
    void missingStepOrCaptureIsRefused()
    {
        StartupFixture s;
        StartupSteps withHole = s.steps();
        // The null goes in behind valid steps, so the check has to look through a whole group and
        // not just at its start.
        withHole.afterBackend.push_back(nullptr);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, StartupService(s.services(), withHole, s.failures));
        // The reverse case: complete steps and no capture, so the missing capture is the sole
        // reason to throw.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, StartupService(s.services(), s.steps(), nullptr));
    }

    // Without a registered device the local steps and the last one still run, while the backend's
    // steps and requests stay out. What remains is the hook on reRegistered(), which runs the
    // crash reporting step.
    void failedRegistrationStartsOnlyTheHook()
    {
        StartupFixture s;
        s.log.failing << QStringLiteral("cookieRecords"); // logged and skipped
        // No key is stored in this test, so start-up has to register, and this answer makes that
        // fail.
        s.f.backend.answer("POST", "/devices/register", {500, Json{{"success", false}}, {}});
        s.initialize();
        QCOMPARE(s.runs("updateChecks"), 1);
        QCOMPARE(s.runs("following"), 1);
        QCOMPARE(s.runs("crashReporting"), 0);
        QCOMPARE(s.runs("tickets"), 0);
        QCOMPARE(s.f.backend.count("/devices/heartbeat"), size_t(0));
        QCOMPARE(s.f.backend.count("/config/flags"), size_t(0));
        QCOMPARE(s.f.backend.count("/config/remote"), size_t(0));
        QCOMPARE(s.f.backend.count("/announcements"), size_t(0));

        // The step has run by the time the emit returns, so the count is compared without waiting.
        Q_EMIT s.f.client->reRegistered();
        QCOMPARE(s.runs("crashReporting"), 1);
        Q_EMIT s.f.client->reRegistered();
        QCOMPARE(s.runs("crashReporting"), 2); // once per event
    }

    // The registration fails here on purpose: the delayed smoke step must come all the same, after
    // 2 s and 1 s more, and not at 2 s.
    void smokeRunsThreeSecondsLater()
    {
        StartupFixture s;
        // Must come before initialize(), which builds the list of steps.
        s.smokeRequested = true;
        s.f.backend.answer("POST", "/devices/register", {500, Json{{"success", false}}, {}});
        s.initialize();
        s.timers->advance(2s);
        QCOMPARE(s.runs("smoke"), 0);
        s.timers->advance(1s);
        QCOMPARE(s.runs("smoke"), 1);
    }
};

KORVEL_TEST_CLASS(StartupServiceTest);
#include "tst_startup_service.moc"
