/*
 * Builds a provider container whose backend, clock, timers, preferences, credentials and consent
 * are fakes, runs the application's start-up service in it, and judges the wiring from outside: by
 * the requests the backend saw, the files left in the support folder and the events queued. A test
 * plants its crashes, panics or switches first and then calls start(). Timers move when a test
 * advances them, while requests arrive on their own, so results are mostly awaited. The crash
 * outbox and the SQLite fault signal belong to the process, so the fixture sets up the one and
 * detaches the other.
 */
#include "app/app_startup_service.h"
#include "core/auth/cookie_lease_file.h"
#include "core/config/brand_config.h"
#include "core/database/sqlite_fault_signal.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/backend_fixture.h"
#include "core/services/diagnostics/backend_error_reporter.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/engine_panic_recovery.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/startup/startup_service.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/crash_signals/wiring/crash_signals_providers.h"
#include "features/media_output/wiring/engine_kill_switch_providers.h"
#include "features/support/domain/support_providers.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The app's start-up service over a container whose backend is a local
// HTTPS server, with a support folder of its own.
struct AppStartupFixture {
    // Members are initialised in the order they are declared, and the timers take backend.clock,
    // so the backend has to stay above them.
    FakeBackend backend;
    QTemporaryDir support;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(backend.clock);
    MemoryStore memory = makeMemoryStore({{QStringLiteral("platform_cookies_list"), text("[]")},
                                          {QStringLiteral("platform_cookie_youtube"), text("SID=1")}});
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::shared_ptr<FixedTelemetryConsent> consent = std::make_shared<FixedTelemetryConsent>();
    bool crashSignalsFail = false;
    // Three cases: empty leaves the provider as the application builds it, true or false replaces
    // it with a cell holding that value. start() reads it, so it has to be set before.
    std::optional<bool> messagesFlagOn;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<StartupService> startup;

    explicit AppStartupFixture(bool registered)
    {
        // A stored key is what makes the device count as registered. Without one start-up has to
        // register, and the 500 makes that attempt fail.
        if (registered)
            credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        else
            backend.answer("POST", "/devices/register", {500, Json{{"success", false}}, {}});
        backend.answerData("GET", "/tickets", Json::array());
        backend.answerData("POST", "/crashes", Json{{"id", "c1"}});
        // The outbox is one object for the whole process. The callback copies the consent pointer
        // instead of capturing this, so it stays valid after the fixture is gone, and it reads the
        // consent at the time it is asked.
        CrashOutbox::instance().configure(support.filePath(QStringLiteral("pending_crashes")),
                                          [consent = consent] { return consent->crashReportsEnabled(); });
    }
    ~AppStartupFixture()
    {
        // The service was made from the container, so it goes first. The container is null when a
        // test never reached start().
        startup.reset();
        if (container)
            container->dispose();
        // The signal outlives this container, so a sink left in place would carry later faults to
        // services that are already disposed.
        SqliteFaultSignal::instance().setSink({});
    }

    void start()
    {
        BackendEndpoint endpoint;
        endpoint.origin = backend.origin();
        // The local server brings its own certificate, which is handed over as extra trusted so
        // that the HTTPS connection to it is accepted.
        endpoint.extraTrusted = QSslCertificate::fromPath(backend.certificatePath());
        std::vector<ProviderOverride> overrides = appBackendOverrides(endpoint);
        overrides.push_back(clockProvider.overrideWithShared(std::shared_ptr<Clock>(backend.clock)));
        overrides.push_back(timerSourceProvider.overrideWithShared(std::shared_ptr<TimerSource>(timers)));
        overrides.push_back(sharedPreferencesProvider.overrideWithShared(memory.store));
        overrides.push_back(
            secureCredentialStoreProvider.overrideWithShared(std::shared_ptr<CredentialStore>(credentials)));
        overrides.push_back(telemetryConsentProvider.overrideWithShared(std::shared_ptr<TelemetryConsent>(consent)));
        overrides.push_back(engineKillSwitchHoldersProvider.overrideWithValue(EngineKillSwitches::Holders{}));
        // Copied into a local so the factory below holds the clock itself and not the fixture. The
        // reporter gets the same outbox queueCrash() writes to, which is how a crash queued before
        // start() can be sent.
        auto clock = backend.clock;
        overrides.push_back(errorReporterServiceProvider.overrideWith([clock](ProviderRef&) {
            return std::shared_ptr<ErrorReporterService>(std::make_shared<BackendErrorReporter>(
                BackendErrorReporter::Options{clock, &CrashOutbox::instance(),
                                              []() -> QCoro::Task<QString> { co_return QString(); }}));
        }));
        // The factory throws when the provider is read, not here, so the failure happens inside
        // start-up.
        if (crashSignalsFail)
            overrides.push_back(crashSignalsControllerProvider.overrideWith(
                [](ProviderRef&) -> std::shared_ptr<CrashSignalsController> { throw std::runtime_error("no store"); }));
        if (messagesFlagOn)
            overrides.push_back(messagesFlagOnProvider.overrideWithShared(
                std::make_shared<StateCell<bool>>(*messagesFlagOn)));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        startup = makeAppStartupService(*container, {support.path(), {}});
        waitTask(startup->initialize());
    }

    QString panicFolder() const
    {
        return EnginePanicRecoveryService::resolvePanicDirectory(support.path(), BrandConfig::current().id());
    }
    void plantEnginePanic() const
    {
        QVERIFY(QDir().mkpath(panicFolder()));
        QFile file(QDir(panicFolder()).filePath(QStringLiteral("panic_1.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The tests find this report again by its message. The file is closed, and so flushed,
        // when it goes out of scope, before start() can read it.
        file.write(R"({"message": "engine panicked", "backtrace": "at engine::run", "release": "korvel@1.0.0"})");
    }
    int pendingEnginePanics() const
    {
        return QDir(panicFolder()).entryList({QStringLiteral("*.json")}, QDir::Files).size();
    }
    void queueCrash() const
    {
        CrashOutbox::instance().enqueue(CrashSubmission::current(backend.clock->now(), std::nullopt,
                                                                 QStringLiteral("queued before wiring"), std::nullopt,
                                                                 QStringLiteral("error"), QStringLiteral("at f()")));
    }
    // Counts the matches instead of looking for one, so a crash sent twice gives 2 and fails a
    // comparison with 1. A body that is no object is skipped before value() is called on it.
    size_t crashesWith(const std::string& message) const
    {
        size_t found = 0;
        for (const auto& seen : backend.requests("/crashes"))
            found += seen.body.is_object() && seen.body.value("error_message", std::string()) == message;
        return found;
    }
};

} // namespace

class AppStartupServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A registered device: old cookie data goes, SQLite faults become
    // diagnostics events, crash reporting sends what waited (outbox and
    // engine panics) and the ticket poll runs.
    void registeredDeviceWiresEveryHook()
    {
        AppStartupFixture s(true);
        const QString cookies = cookieFolderUnder(s.support.path());
        QVERIFY(QDir().mkpath(cookies));
        QFile legacy(QDir(cookies).filePath(QStringLiteral("ytdlp_cookies_youtube.txt")));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.close();
        s.plantEnginePanic();
        s.queueCrash();
        // A watched ticket is what the poll looks after.
        waitTask(TicketPollService::watchThread(s.memory.store, QStringLiteral("t1"), QStringLiteral("m1")));

        s.start();
        // Checked at once, without retrying: the cookie clean-up has to be done by the time
        // initialize() returns.
        QVERIFY(!s.memory.store->containsKey(QStringLiteral("platform_cookies_list")));
        QVERIFY(!s.memory.store->containsKey(QStringLiteral("platform_cookie_youtube")));
        QVERIFY(!QFile::exists(legacy.fileName()));
        QTRY_COMPARE(s.crashesWith("queued before wiring"), size_t(1));
        QTRY_COMPARE(s.crashesWith("engine panicked"), size_t(1));
        QTRY_COMPARE(s.pendingEnginePanics(), 0);
        QTRY_COMPARE(s.backend.count("/config/flags"), size_t(1));

        // Start-up may have queued events of its own, so the fault is measured as one more than
        // the count before it.
        AnalyticsService& analytics = s.container->read(analyticsServiceProvider);
        const int queued = analytics.queuedCount();
        SqliteFaultSignal::instance().startSession(false);
        SqliteFaultSignal::instance().report(QStringLiteral("app.db"), QStringLiteral("startup_test"), 10, 522);
        QCOMPARE(analytics.queuedCount(), queued + 1);

        s.timers->advance(30s);
        QTRY_COMPARE(s.backend.count("/tickets"), size_t(1));
    }

    // Without crash-report consent the engine's panic reports are deleted
    // unread and nothing is sent.
    void panicsWithoutConsentAreDiscarded()
    {
        AppStartupFixture s(true);
        s.consent->set(false, true);
        s.plantEnginePanic();
        s.start();
        QTRY_COMPARE(s.pendingEnginePanics(), 0);
        // Read after the panic file is gone; straight after start() a count of 0 could just mean
        // that nothing had been handled yet.
        QCOMPARE(s.backend.count("/crashes"), size_t(0));
    }

    // Crash signals that cannot start leave the outbox to be drained directly.
    void failingCrashSignalsDrainTheOutboxDirectly()
    {
        AppStartupFixture s(true);
        s.crashSignalsFail = true;
        s.queueCrash();
        s.start();
        QTRY_COMPARE(s.crashesWith("queued before wiring"), size_t(1));
        QTRY_COMPARE(s.backend.count("/config/remote"), size_t(1));
    }

    // The incident feed is asked for 30 s after the backend is wired, and only
    // when this brand's messages flag is on then.
    void incidentFeedFollowsTheMessagesFlag_data()
    {
        QTest::addColumn<bool>("flagOn");
        QTest::addColumn<size_t>("requests");
        QTest::newRow("flag on") << true << size_t(1);
        QTest::newRow("flag off") << false << size_t(0);
    }
    void incidentFeedFollowsTheMessagesFlag()
    {
        QFETCH(bool, flagOn);
        QFETCH(size_t, requests);
        AppStartupFixture s(true);
        s.backend.answerData("GET", "/incidents/feed", Json::object());
        s.messagesFlagOn = flagOn;
        // A watched ticket makes the poll ask at the same moment as the feed.
        waitTask(TicketPollService::watchThread(s.memory.store, QStringLiteral("t1"), QStringLiteral("m1")));
        s.start();
        // 29 s is one short of the delay, so nothing may have been asked; the next second reaches
        // 30 s, when both the feed and the ticket poll are due.
        s.timers->advance(29s);
        QCOMPARE(s.backend.count("/incidents/feed"), size_t(0));
        s.timers->advance(1s);
        // With the flag off this passes immediately, as the count is already 0. The comparison
        // after the ticket request is the one that shows the feed stayed silent.
        QTRY_COMPARE(s.backend.count("/incidents/feed"), requests);
        // Once the poll has asked, the feed had its chance.
        QTRY_COMPARE(s.backend.count("/tickets"), size_t(1));
        QCOMPARE(s.backend.count("/incidents/feed"), requests);
    }

    // A failed registration wires crash reporting only when the device
    // registers again; the panic waits until then.
    void failedRegistrationWiresCrashReportingOnReRegistration()
    {
        AppStartupFixture s(false);
        s.plantEnginePanic();
        s.start();
        QCOMPARE(s.backend.count("/devices/heartbeat"), size_t(0));
        QCOMPARE(s.pendingEnginePanics(), 1);
        // The signal is emitted by hand in place of a real second registration; the planted panic,
        // still counted as 1 above, is sent in answer to it.
        Q_EMIT s.container->read(backendClientProvider).reRegistered();
        QTRY_COMPARE(s.crashesWith("engine panicked"), size_t(1));
        s.timers->advance(30s);
        QCOMPARE(s.backend.count("/tickets"), size_t(0));
    }
};

KORVEL_TEST_CLASS(AppStartupServiceTest);
#include "tst_app_startup_service.moc"
