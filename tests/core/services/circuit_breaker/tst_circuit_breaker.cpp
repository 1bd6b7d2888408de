/*
 * Drives the circuit breaker through its closed, open and half-open states on a clock moved by
 * hand. Each test makes its own Breaker, advances wall and reads the effect through service, so no
 * real time passes. Three failures open a key for 60 seconds; after that one probe is let through,
 * and its outcome closes the breaker or opens it again.
 */
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {
const QString site = QStringLiteral("youtube");

// The service takes its clock from wall when it is built, and members are built in the order
// declared, so wall has to stay above service.
struct Breaker {
    std::shared_ptr<ManualClock> wall = std::make_shared<ManualClock>();
    CircuitBreakerService service{std::make_shared<ForwardOnlyClock>(wall)};

    void fail(int times)
    {
        for (int i = 0; i < times; ++i)
            service.recordFailure(site);
    }
};
} // namespace

class CircuitBreakerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAfterThreeFailuresAndCountsDown()
    {
        Breaker b;
        b.fail(2);
        QVERIFY(b.service.isRequestAllowed(site));
        b.fail(1);
        QCOMPARE(toString(b.service.getState(site)), toString(CircuitBreakerState::open));
        QVERIFY(!b.service.isRequestAllowed(site));
        QCOMPARE(b.service.getRemainingCooldownSeconds(site), 60);
        b.wall->advance(500ms);
        // 59.5 seconds are left, and the answer is in whole seconds, rounded down.
        QCOMPARE(b.service.getRemainingCooldownSeconds(site), 59);
        b.wall->advance(30s);
        b.fail(1); // ignored while open: the cool-down is not extended
        // 0.5 + 30 + 29.5 seconds make exactly 60 since the breaker opened. Had the failure at
        // 30.5 seconds restarted the cool-down, 30 would be reported here.
        b.wall->advance(29500ms);
        QCOMPARE(b.service.getRemainingCooldownSeconds(site), 0);
    }

    void windowRestartsAfterFiveMinutes()
    {
        Breaker b;
        b.fail(2);
        // One second past the window, the two earlier failures no longer count, so it takes three
        // new ones to open the breaker.
        b.wall->advance(301s);
        b.fail(1);
        QCOMPARE(toString(b.service.getState(site)), toString(CircuitBreakerState::closed));
        b.fail(1);
        QCOMPARE(toString(b.service.getState(site)), toString(CircuitBreakerState::closed));
        b.fail(1);
        QCOMPARE(toString(b.service.getState(site)), toString(CircuitBreakerState::open));
    }

    void halfOpenLetsOneProbeThrough()
    {
        Breaker b;
        b.fail(3);
        b.wall->advance(60s);
        QCOMPARE(b.service.getRemainingCooldownSeconds(site), 0); // still open in storage
        // Asking is not a plain query: the first call after the cool-down takes the only probe, so
        // the second is refused until the probe is released, reports or times out.
        QVERIFY(b.service.isRequestAllowed(site));
        QVERIFY(!b.service.isRequestAllowed(site));
        QVERIFY(b.service.hasHalfOpenProbeInFlight(site));
        b.service.releaseProbe(site);
        QVERIFY(b.service.isRequestAllowed(site));
        b.wall->advance(120s); // a probe that never reports
        QVERIFY(!b.service.hasHalfOpenProbeInFlight(site));
        QVERIFY(b.service.isRequestAllowed(site));
    }

    void probeOutcome_data()
    {
        QTest::addColumn<int>("outcome"); // 0 failure, 1 success, 2 parser failure
        QTest::addColumn<QString>("state");
        QTest::newRow("failed probe reopens") << 0 << QStringLiteral("open");
        QTest::newRow("success closes") << 1 << QStringLiteral("closed");
        QTest::newRow("parser failure closes") << 2 << QStringLiteral("closed");
    }
    void probeOutcome()
    {
        QFETCH(int, outcome);
        QFETCH(QString, state);
        Breaker b;
        b.fail(3);
        b.wall->advance(60s);
        // Takes the probe, so that the outcome recorded next is the answer to it.
        QVERIFY(b.service.isRequestAllowed(site));
        if (outcome == 0)
            b.service.recordFailure(site);
        else if (outcome == 1)
            b.service.recordSuccess(site);
        else
            b.service.recordParserFailure(site, QStringLiteral("sign-in required"));
        QCOMPARE(toString(b.service.getState(site)), state);
        // A failed probe starts a whole new cool-down.
        if (state == QStringLiteral("open"))
            QCOMPARE(b.service.getRemainingCooldownSeconds(site), 60);
    }

    void unknownKeys()
    {
        Breaker b;
        b.service.recordSuccess(QStringLiteral("never"));
        b.service.recordParserFailure(QStringLiteral("never"), QStringLiteral("x"));
        QCOMPARE(toString(b.service.getState(QStringLiteral("never"))), toString(CircuitBreakerState::closed));
        b.fail(1);
        b.fail(1);
        // Between failures a parser failure does not clear the count. If it did, the next failure
        // would be the first of three and the breaker would stay closed.
        b.service.recordParserFailure(site, QStringLiteral("not counted"));
        b.fail(1);
        QCOMPARE(toString(b.service.getState(site)), toString(CircuitBreakerState::open));
    }

    void wallClockJumpingBackwardsDoesNotStretchTheCoolDown()
    {
        Breaker b;
        b.fail(3);
        b.wall->advance(30s);
        QCOMPARE(b.service.getRemainingCooldownSeconds(site), 30);
        // The service sees time through ForwardOnlyClock, so the step back of two hours leaves 30
        // seconds to wait instead of adding to them. The next 30 seconds forward then complete the
        // cool-down, and getState reports halfOpen without a request being made.
        b.wall->advance(-std::chrono::duration_cast<Microseconds>(2h));
        QCOMPARE(b.service.getRemainingCooldownSeconds(site), 30);
        b.wall->advance(30s);
        QCOMPARE(toString(b.service.getState(site)), toString(CircuitBreakerState::halfOpen));
    }
};

KORVEL_TEST_CLASS(CircuitBreakerTest);
#include "tst_circuit_breaker.moc"
