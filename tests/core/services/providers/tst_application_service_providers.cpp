/*
 * Checks the provider container that wires the application's services, by replacing a few
 * providers with fakes and reading real services out of it. A test gives one end an input, such as
 * an update answer, a clock step or a canned reply, and checks the service at the other end.
 * Coroutine calls go through waitTask, which blocks until the task ends, so the lines after it see
 * the finished result. The tests create their own containers, so no cached service passes from one
 * test to the next.
 */
#include "backend_fixture.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/device_auth_service.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/services/backend/telemetry_policy.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/remote_config/remote_config_cache_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// A null installed string stands for an unknown installed version, which the table below uses as a
// case of its own.
UpdateCheckResponse update(bool available, bool mandatory, QString installed = QStringLiteral("1.0.0")) {
    UpdateCheckResponse response;
    response.updateAvailable = available;
    response.isMandatory = mandatory;
    response.currentVersion = std::move(installed);
    return response;
}

// The application services over a fake backend, with the start-up seams filled.
struct Services {
    // Members are initialised in declaration order, and the container's initialiser reads both
    // facade and preferences, so it has to stay last. Destruction runs in reverse, so the
    // container goes before its fakes.
    FacadeFixture facade;
    std::shared_ptr<PreferenceStore> preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    // The timer source is built on the same manual clock that clockProvider hands out, so timers
    // and time readings in the container move together.
    ProviderContainer container{{
        clockProvider.overrideWithShared(facade.backend.clock),
        timerSourceProvider.overrideWithShared(std::make_shared<ManualTimerSource>(facade.backend.clock)),
        backendClientProvider.overrideWithShared(facade.client),
        secureCredentialStoreProvider.overrideWithShared(facade.credentials),
        telemetryConsentProvider.overrideWithShared(facade.consent),
        sharedPreferencesProvider.overrideWithShared(preferences),
    }};
};

} // namespace

// QtTest runs the private slots as tests; a slot with the suffix _data fills the table for the
// slot of the same name.
class ApplicationServiceProvidersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The gate is held only when an update is available, it is mandatory and the installed version
    // is known. The last three rows each break one of these conditions, and the first has no
    // answer at all.
    void gateFollowsTheUpdateCheck_data() {
        QTest::addColumn<std::optional<UpdateCheckResponse>>("answer");
        QTest::addColumn<bool>("held");
        QTest::newRow("no answer") << std::optional<UpdateCheckResponse>() << false;
        QTest::newRow("mandatory") << std::optional(update(true, true)) << true;
        QTest::newRow("optional") << std::optional(update(true, false)) << false;
        QTest::newRow("mandatory, nothing new") << std::optional(update(false, true)) << false;
        QTest::newRow("installed version unknown") << std::optional(update(true, true, QString())) << false;
    }
    // Covers both orders: the first container reads the gate before the answer arrives, so the
    // gate must react to a change; the second sets the answer first, so the gate must pick it up
    // when it is created.
    void gateFollowsTheUpdateCheck() {
        QFETCH(std::optional<UpdateCheckResponse>, answer);
        QFETCH(bool, held);
        ProviderContainer container;
        auto& gate = container.read(processWorkAdmissionGateProvider);
        QVERIFY(gate.outputCapacity() >= 1 && gate.outputCapacity() <= 4);
        QCOMPARE(gate.updateRequired(), false);
        container.read(appUpdateProvider).set(answer);
        QCOMPARE(gate.updateRequired(), held);
        // In the "mandatory" row held is true, so the attempt to get work must be refused; in the
        // other rows it must succeed.
        QCOMPARE(bool(gate.tryAcquireWork()), !held);
        // A gate created after the answer starts from it.
        ProviderContainer later;
        later.read(appUpdateProvider).set(answer);
        QCOMPARE(later.read(processWorkAdmissionGateProvider).updateRequired(), held);
    }

    // The breaker's cool-down runs on the injected clock and ignores a jump back.
    void breakerRunsOnTheInjectedClock() {
        auto clock = std::make_shared<ManualClock>();
        ProviderContainer container{{clockProvider.overrideWithShared(clock)}};
        auto& breaker = container.read(circuitBreakerProvider);
        // Three failures in a row are enough to open the circuit for this key.
        for (int i = 0; i < 3; ++i)
            breaker.recordFailure(QStringLiteral("youtube"));
        QVERIFY(!breaker.isRequestAllowed(QStringLiteral("youtube")));
        clock->set(clock->now() - 1h);
        QVERIFY(!breaker.isRequestAllowed(QStringLiteral("youtube")));
        // The wall clock now stands at -3600 + 61 = -3539 s from the moment the circuit opened,
        // yet requests pass again. The cool-down therefore counts forward steps only and is over
        // after these 61 s.
        clock->advance(61s);
        QVERIFY(breaker.isRequestAllowed(QStringLiteral("youtube")));
    }

    // The consent reads the policy the start-up gives the container, and
    // tells its listeners when a switch of that policy changes.
    void theConsentFollowsTheGivenPolicy() {
        const auto policy = std::make_shared<TelemetryPolicy>(true, false);
        ProviderContainer container{{telemetryPolicyProvider.overrideWithShared(policy)}};
        const auto consent = container.readShared(telemetryConsentProvider);
        QVERIFY(consent->crashReportsEnabled());
        QVERIFY(!consent->usageEnabled());
        int heard = 0;
        consent->addListener([&heard] { ++heard; });
        // One call to set must give exactly one notification. The consent object was obtained
        // before the change, so it has to read the policy live.
        policy->set(false, std::nullopt);
        QVERIFY(!consent->crashReportsEnabled());
        QCOMPARE(heard, 1);
    }

    // The cached remote configuration is fetched through the facade and kept
    // in the preferences.
    void remoteConfigComesThroughTheBackend() {
        Services s;
        // The entry carries no value type, only a key and a value, and must still be accepted.
        s.facade.backend.answerData("GET", "/config/remote", Json::array({{{"key", "k"}, {"value", "v"}}}));
        auto cache = s.container.readShared(remoteConfigCacheServiceProvider);
        // The memory preferences start empty, so there is no cached copy to return and this call
        // has to fetch.
        const auto values = waitTask(cache->loadIfStale());
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.first().value, QStringLiteral("v"));
        QCOMPARE(s.facade.backend.count("/config/remote"), size_t(1));
        QVERIFY(s.preferences->getString(RemoteConfigCacheService::kCacheKey).has_value());
    }

    // The sign-in dialog's refresh publishes what it loaded to the screens.
    void theRefreshPublishesTheRemoteConfig() {
        Services s;
        s.facade.backend.answerData("GET", "/config/remote", Json::array({{{"key", "k"}, {"value", "v"}}}));
        // The provider yields a function, and calling it returns the refresh task. The state is
        // read only after that task has ended.
        waitTask(s.container.read(remoteConfigRefreshProvider)());
        const QList<RemoteConfigResponse>& published = s.container.read(remoteConfigProvider).state();
        QCOMPARE(published.size(), 1);
        QCOMPARE(published.first().value, QStringLiteral("v"));
    }

    // Usage events wait for the device's registration, then go out through the
    // facade; the consent the start-up bound is obeyed.
    void analyticsSendsOnceRegistered() {
        Services s;
        auto analytics = s.container.readShared(analyticsServiceProvider);
        analytics->track(QStringLiteral("app_open"));
        // Before registration flush reports false and sends no request, but the event stays
        // queued: nothing is tracked before the second flush, which does send it.
        QCOMPARE(waitTask(analytics->flush()), false);
        QCOMPARE(s.facade.backend.count("/analytics/events"), size_t(0));

        // The key goes straight into the fake credential store, so no registration request is
        // needed for isRegistered to turn true.
        s.facade.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("key-1"));
        QVERIFY(waitTask(s.container.read(deviceAuthServiceProvider).isRegistered()));
        QCOMPARE(waitTask(analytics->flush()), true);
        QCOMPARE(s.facade.backend.count("/analytics/events"), size_t(1));

        s.facade.consent->set(true, false);
        analytics->track(QStringLiteral("app_open"));
        // The successful flush had emptied the queue, so a count of 0 here means that track itself
        // dropped the event.
        QCOMPARE(analytics->queuedCount(), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc file must be included
// below it, or its meta-object code would be missing.
KORVEL_TEST_CLASS(ApplicationServiceProvidersTest);
#include "tst_application_service_providers.moc"
