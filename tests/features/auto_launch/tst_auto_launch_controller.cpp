/*
 * Drives an AutoLaunchController against a registration kept in memory, and checks the states it
 * shows while answers are slow, refused or failing. A test sets flags on the fake service, may
 * call hold() so that queries and switches park on a latch, then calls create(), which also sets
 * off the controller's first refresh. Flags meant for that refresh therefore have to be set before
 * create(). release() lets parked calls finish, and waitTask() or QTRY_COMPARE waits for the
 * outcome. The fake's counters show which service calls the controller really made.
 */
#include "core/utils/process/latch.h"
#include "features/auto_launch/domain/auto_launch_service.h"
#include "features/auto_launch/presentation/auto_launch_controller.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// A registration whose answers the test holds back until it opens `gate`.
class FakeAutoLaunch final : public AutoLaunchService {
public:
    // What a read reports. A switch that answers true writes it, so the controller's read back
    // after a change sees the new value.
    bool registered = false;
    // Counts down with every failing initialize(): with 1, the first call throws and the second
    // succeeds.
    int initializeFailures = 0;
    bool readFails = false;
    // False models a refusal without an error: the switch returns false and leaves registered as
    // it was.
    bool switchAnswers = true;
    bool switchFails = false;
    int initializations = 0;
    int reads = 0;
    int switches = 0;
    QStringList initializedWith;
    // Null means answers come at once. A call looks at it on entry, so replacing it later does not
    // free a call that is already parked.
    std::shared_ptr<Latch> gate;

    // The throw happens inside a coroutine, so the caller meets it when awaiting the task and not
    // at the call itself. The arguments are recorded on success, leaving initializedWith empty
    // after a failed attempt.
    QCoro::Task<> initialize(QString appIdentifier, QString appName, QString appPath, QStringList args) override
    {
        ++initializations;
        if (initializeFailures > 0) {
            --initializeFailures;
            throw std::runtime_error("the registry could not be opened");
        }
        initializedWith = QStringList{appIdentifier, appName, appPath} + args;
        co_return;
    }
    // The call is counted before the wait, so a test can see that a read has begun while its
    // answer is still held back. readFails and registered are looked at after the wait, so they
    // may still be changed while the read is parked.
    QCoro::Task<bool> isEnabled() override
    {
        ++reads;
        auto waiting = held();
        co_await std::move(waiting);
        if (readFails)
            throw std::runtime_error("the registry could not be opened");
        co_return registered;
    }
    QCoro::Task<bool> enable() override
    {
        auto switching = switchTo(true);
        co_return co_await std::move(switching);
    }
    QCoro::Task<bool> disable() override
    {
        auto switching = switchTo(false);
        co_return co_await std::move(switching);
    }

private:
    QCoro::Task<> held()
    {
        // The local copy keeps the latch alive while this coroutine is suspended, because
        // release() clears gate before opening it.
        if (const std::shared_ptr<Latch> latch = gate) {
            auto waiting = latch->wait();
            co_await std::move(waiting);
        }
    }
    // Shared by enable() and disable(). A failure is thrown before switchAnswers is considered, so
    // switchFails wins when both are set, and registered stays untouched in either case.
    QCoro::Task<bool> switchTo(bool on)
    {
        ++switches;
        auto waiting = held();
        co_await std::move(waiting);
        if (switchFails)
            throw std::runtime_error("access denied");
        if (switchAnswers)
            registered = on;
        co_return switchAnswers;
    }
};

// The fields run name, path, identifier, while initialize() takes identifier, name, path. An
// unsupported target has an empty executable path.
AutoLaunchController::Target korvelTarget(bool supported = true)
{
    return {supported, QStringLiteral("Korvel"), supported ? QStringLiteral("/opt/korvel/korvel") : QString(),
            QStringLiteral("com.korvel.app")};
}

struct ControllerFixture {
    std::shared_ptr<FakeAutoLaunch> service = std::make_shared<FakeAutoLaunch>();
    std::unique_ptr<AutoLaunchController> controller;
    QList<AutoLaunchState> published;

    // The state is recorded once by hand because the signal can be connected only after the
    // constructor has run; later entries come from stateChanged. The lambda holds this, so the
    // fixture must not move while the controller lives.
    void create(bool supported = true)
    {
        controller = std::make_unique<AutoLaunchController>(service, korvelTarget(supported));
        published << controller->state();
        QObject::connect(controller.get(), &StateNotifierBase::stateChanged, controller.get(),
                         [this] { published << controller->state(); });
    }
    void hold() { service->gate = std::make_shared<Latch>(); }
    // Needs an earlier hold(), since the latch is dereferenced. The gate is cleared before it
    // opens, so a call made by a resumed coroutine, such as the read back after a switch, finds no
    // gate and runs straight through.
    void release()
    {
        const std::shared_ptr<Latch> gate = std::exchange(service->gate, nullptr);
        gate->open();
    }
    AutoLaunchStatus status() const { return controller->state().status; }
};

} // namespace

class AutoLaunchControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot to fill the table, then the slot of the same name without _data once
    // per row. The status travels as an int and is cast where it is used.
    void theFirstRefreshPublishesTheRegistrationAfterLoading_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("status");
        QTest::newRow("registered") << true << int(AutoLaunchStatus::enabled);
        QTest::newRow("not registered") << false << int(AutoLaunchStatus::disabled);
    }
    void theFirstRefreshPublishesTheRegistrationAfterLoading()
    {
        QFETCH(bool, registered);
        QFETCH(int, status);
        ControllerFixture f;
        f.service->registered = registered;
        f.hold();
        f.create();
        QCOMPARE(toString(f.status()), toString(AutoLaunchStatus::loading));
        f.release();
        QTRY_COMPARE(int(f.status()), status);
        // The background argument is not part of the target: the controller adds it itself.
        QCOMPARE(f.service->initializedWith,
                 (QStringList{"com.korvel.app", "Korvel", "/opt/korvel/korvel", "--background-live-watch"}));
        QCOMPARE(toString(f.status()), registered ? QStringLiteral("AutoLaunchStatus.enabled")
                                                  : QStringLiteral("AutoLaunchStatus.disabled"));
    }

    // The refresh started by create() is parked on its read when the two explicit ones arrive.
    // Both join it, so three requests cost one initialization and one read.
    void refreshesInARowShareOneRead()
    {
        ControllerFixture f;
        f.hold();
        f.create();
        auto second = f.controller->refresh();
        auto third = f.controller->refresh();
        f.release();
        QCOMPARE(toString(waitTask(std::move(second))), toString(AutoLaunchStatus::disabled));
        QCOMPARE(toString(waitTask(std::move(third))), toString(AutoLaunchStatus::disabled));
        QCOMPARE(f.service->reads, 1);
        QCOMPARE(f.service->initializations, 1);
    }

    void anUnsupportedPlatformIsUnavailableWithoutTheService()
    {
        ControllerFixture f;
        f.create(false);
        QCOMPARE(toString(waitTask(f.controller->refresh())), toString(AutoLaunchStatus::unavailable));
        QVERIFY(!waitTask(f.controller->setEnabled(true)));
        // Summing the three counters proves that neither refresh() nor setEnabled() reached the
        // service.
        QCOMPARE(f.service->initializations + f.service->reads + f.service->switches, 0);
        QCOMPARE(f.controller->state(), (AutoLaunchState{AutoLaunchStatus::unavailable, false}));
    }

    // A failed set-up is tried again by the next refresh.
    void aFailedInitializationIsRetried()
    {
        ControllerFixture f;
        f.service->initializeFailures = 1;
        f.service->registered = true;
        f.create();
        QTRY_COMPARE(toString(f.status()), toString(AutoLaunchStatus::unavailable));
        QCOMPARE(toString(waitTask(f.controller->refresh())), toString(AutoLaunchStatus::enabled));
        // One failed attempt plus one successful retry make 2. The count stays at 2 after another
        // refresh, since a successful set-up is not repeated.
        QCOMPARE(f.service->initializations, 2);
        QCOMPARE(toString(waitTask(f.controller->refresh())), toString(AutoLaunchStatus::enabled));
        QCOMPARE(f.service->initializations, 2);
    }

    void aFailedReadIsUnavailable()
    {
        ControllerFixture f;
        f.service->readFails = true;
        f.create();
        QTRY_COMPARE(toString(f.status()), toString(AutoLaunchStatus::unavailable));
        f.service->readFails = false;
        QCOMPARE(toString(waitTask(f.controller->refresh())), toString(AutoLaunchStatus::disabled));
    }

    void aChangeShowsChangingThenTheReadBack()
    {
        ControllerFixture f;
        f.create();
        // The first refresh has to settle before hold(), or its own read could park on the new
        // latch.
        QTRY_COMPARE(toString(f.status()), toString(AutoLaunchStatus::disabled));
        f.hold();
        auto enabling = f.controller->setEnabled(true);
        QCOMPARE(f.controller->state(), (AutoLaunchState{AutoLaunchStatus::disabled, true}));
        // A second change while one runs is refused and touches nothing.
        QVERIFY(!waitTask(f.controller->setEnabled(false)));
        // The count stands at 1 although the switch is still parked: it belongs to the first
        // change, and the refused one added nothing.
        QCOMPARE(f.service->switches, 1);
        f.release();
        QVERIFY(waitTask(std::move(enabling)));
        QCOMPARE(f.controller->state(), (AutoLaunchState{AutoLaunchStatus::enabled, false}));
        QVERIFY(waitTask(f.controller->setEnabled(false)));
        QCOMPARE(f.controller->state(), (AutoLaunchState{AutoLaunchStatus::disabled, false}));
    }

    // The refresh is requested while the switch is parked. Had it read at once it would have
    // answered disabled, so enabled shows that it waited for the change.
    void aRefreshDuringAChangeRunsAfterIt()
    {
        ControllerFixture f;
        f.create();
        QTRY_COMPARE(toString(f.status()), toString(AutoLaunchStatus::disabled));
        const int readsBefore = f.service->reads;
        f.hold();
        auto enabling = f.controller->setEnabled(true);
        auto refreshing = f.controller->refresh();
        f.release();
        QCOMPARE(toString(waitTask(std::move(refreshing))), toString(AutoLaunchStatus::enabled));
        QVERIFY(waitTask(std::move(enabling)));
        // The change's own read back, then the refresh's.
        QCOMPARE(f.service->reads - readsBefore, 2);
    }

    void aChangeWaitsForTheRunningRefresh()
    {
        ControllerFixture f;
        f.hold();
        f.create();
        auto enabling = f.controller->setEnabled(true);
        // The first refresh is still parked in its read, so the change is queued and has not
        // reached the service.
        QCOMPARE(f.service->switches, 0);
        f.release();
        QVERIFY(waitTask(std::move(enabling)));
        QCOMPARE(f.controller->state(), (AutoLaunchState{AutoLaunchStatus::enabled, false}));
        QCOMPARE(f.service->initializations, 1);
    }

    // A refusal is followed by a read that still finds no registration, hence disabled. In the
    // failed row a read would also say disabled, so unavailable comes from the thrown error.
    void aRefusedOrFailedChangeSettles_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("status");
        QTest::newRow("refused") << false << int(AutoLaunchStatus::disabled);
        QTest::newRow("failed") << true << int(AutoLaunchStatus::unavailable);
    }
    void aRefusedOrFailedChangeSettles()
    {
        QFETCH(bool, fails);
        QFETCH(int, status);
        ControllerFixture f;
        f.create();
        QTRY_COMPARE(toString(f.status()), toString(AutoLaunchStatus::disabled));
        f.service->switchAnswers = false;
        f.service->switchFails = fails;
        QVERIFY(!waitTask(f.controller->setEnabled(true)));
        QCOMPARE(f.controller->state(), (AutoLaunchState{AutoLaunchStatus(status), false}));
        // Settled: the next change is accepted.
        f.service->switchAnswers = true;
        f.service->switchFails = false;
        QVERIFY(waitTask(f.controller->setEnabled(true)));
    }

    void afterDisposalResultsArriveButNothingIsPublished()
    {
        ControllerFixture f;
        f.create();
        QTRY_COMPARE(toString(f.status()), toString(AutoLaunchStatus::disabled));
        f.controller->dispose();
        // Counted after dispose(), so that states published before it do not matter. The later
        // calls still change and read the registration, but the list must not grow.
        const int published = f.published.size();
        QVERIFY(waitTask(f.controller->setEnabled(true)));
        QCOMPARE(toString(waitTask(f.controller->refresh())), toString(AutoLaunchStatus::enabled));
        QCOMPARE(f.published.size(), published);
    }
};

KORVEL_TEST_CLASS(AutoLaunchControllerTest);
#include "tst_auto_launch_controller.moc"
