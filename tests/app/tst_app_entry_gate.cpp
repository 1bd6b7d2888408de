/*
 * Checks which screen the entry gate picks and what it asks of its tools, reports and window, with
 * no real window or process exit involved. One recording object fills all three roles and writes
 * into a Recorder owned by the test slot, which the slot reads after driving the gate. Delays run
 * on a manual clock, so they pass only when a test advances it. One data-driven test covers the
 * update offer, which follows a shared cell instead of the gate.
 */
#include "app/app_entry_gate.h"
#include "app/app_update_offer.h"
#include "core/config/brand_config.h"
#include "core/logging/app_logger.h"
#include "core/services/startup/startup_profiler.h"
#include "core/utils/process/latch.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <qcorotask.h>

using namespace korvel;

namespace {

// Each slot declares it before its gate, so it outlives the ports that hold a reference to it. Two
// gates may share one, and then their counts add up.
struct Recorder {
    int versionReports = 0;
    int updateLaunches = 0;
    int playbackRefreshes = 0;
    int exits = 0;
    QStringList sessionEnds;
    QStringList firstScreens;
    QStringList captured;
    QList<QUrl> opened;
    // A hanging window hide answers only once the test says so, so that it
    // still ends before the test does.
    std::shared_ptr<Latch> hideAnswer = std::make_shared<Latch>();
    // Raised just before a hide suspends on the latch and lowered after it: 1 means the window was
    // asked to hide and has not answered, 0 after opening the latch means the coroutine ran to its
    // end.
    int hidesWaiting = 0;
    // The session stamp fails, as with no running session.
    bool stampFails = false;
};

// Every role of the gate at once, recording into `r`; without `toolsPresent`
// the tool check fails.
class RecordedGatePorts final : public EntryGateTools, public EntryGateReports, public EntryGateWindow {
public:
    RecordedGatePorts(Recorder& r, std::optional<bool> toolsPresent, bool hideHangs)
        : m_r(r)
        , m_toolsPresent(toolsPresent)
        , m_hideHangs(hideHangs)
    {
    }

    // Being a coroutine, it keeps the exception in its task, so the gate meets it when it awaits
    // the result and not at the call.
    QCoro::Task<bool> allToolsPresent() override
    {
        if (!m_toolsPresent)
            throw std::runtime_error("no tool manager is available");
        co_return *m_toolsPresent;
    }
    QCoro::Task<> reportInstalledVersions() override
    {
        ++m_r.versionReports;
        co_return;
    }
    QCoro::Task<> launchUpdateWatch() override
    {
        ++m_r.updateLaunches;
        co_return;
    }
    QCoro::Task<> refreshDevicePlayback() override
    {
        ++m_r.playbackRefreshes;
        co_return;
    }
    QCoro::Task<> closeSetupTelemetry() override { co_return; }
    // A plain function, unlike the coroutines around it, so its exception goes straight to the
    // caller; a failed stamp adds nothing to sessionEnds.
    void stampSessionEnded(const QString& reason) override
    {
        if (m_r.stampFails)
            throw std::runtime_error("no running session");
        m_r.sessionEnds << reason;
    }
    void trackFirstScreen(const QString& screen, qint64) override { m_r.firstScreens << screen; }
    void captureError(const QString& error, const QString& context) override { m_r.captured << context + ":" + error; }
    QCoro::Task<> hideWindow() override
    {
        if (!m_hideHangs)
            co_return;
        // The recorder reference and the latch are taken into the coroutine's own frame, so
        // nothing after the wait goes through the ports object, which may be gone by then. The
        // Recorder itself must still be alive for the decrement.
        Recorder& r = m_r;
        const std::shared_ptr<Latch> answer = r.hideAnswer;
        ++r.hidesWaiting;
        co_await answer->wait();
        --r.hidesWaiting;
    }
    void hardExit() override { ++m_r.exits; }
    void openExternalUrl(const QUrl& url) override { m_r.opened << url; }

private:
    Recorder& m_r;
    std::optional<bool> m_toolsPresent;
    bool m_hideHangs;
};

// The three roles share ownership of a single object, so a test can drop one of them without
// losing the others.
EntryGatePorts services(Recorder& r, std::optional<bool> toolsPresent, bool hideHangs = false)
{
    const auto ports = std::make_shared<RecordedGatePorts>(r, toolsPresent, hideHangs);
    return {ports, ports, ports};
}

} // namespace

class AppEntryGateTest : public QObject {
    Q_OBJECT
private:
    // Declared first because the timers and the profiler are built from it. Qt Test runs all slots
    // on one object, so time advanced in one slot stays advanced in the next; the tests count on
    // spans, not on absolute times.
    std::shared_ptr<test::ManualClock> m_clock = std::make_shared<test::ManualClock>();
    test::ManualTimerSource m_timers{m_clock};
    StartupProfiler m_profiler{m_clock, [](const QString&) {}};

private Q_SLOTS:
    void allToolsPresentOpensShell()
    {
        Recorder r;
        AppEntryGate gate(std::nullopt, services(r, true), m_profiler, m_timers);
        QCOMPARE(gate.screen(), AppEntryGate::Screen::Splash);
        gate.reportFirstScreen(); // the splash is never reported
        QCoro::waitFor(gate.checkBinaries());
        QCOMPARE(gate.screen(), AppEntryGate::Screen::Shell);
        QCOMPARE(r.versionReports, 1);
        QCOMPARE(r.updateLaunches, 1);
        // The refresh falls at the 20 second mark: after 19 seconds there is none, and one more
        // second brings exactly one.
        m_timers.advance(std::chrono::seconds(19));
        QCOMPARE(r.playbackRefreshes, 0);
        m_timers.advance(std::chrono::seconds(1));
        QCOMPARE(r.playbackRefreshes, 1);
        gate.reportFirstScreen();
        gate.reportFirstScreen();
        QTRY_COMPARE(r.firstScreens, QStringList{"home"});
    }

    // A gate left without one of its roles fails where it is built, naming the role.
    void aMissingRoleFailsTheConstruction()
    {
        Recorder r;
        EntryGatePorts ports = services(r, true);
        ports.window.reset();
        try {
            AppEntryGate gate(std::nullopt, std::move(ports), m_profiler, m_timers);
            QFAIL("built without its window");
        } catch (const std::invalid_argument& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(u"EntryGateWindow"));
        }
    }

    void missingToolsShowSetupUntilComplete()
    {
        Recorder r;
        AppEntryGate gate(std::nullopt, services(r, false), m_profiler, m_timers);
        QCoro::waitFor(gate.checkBinaries());
        QCOMPARE(gate.screen(), AppEntryGate::Screen::ToolSetup);
        QVERIFY(gate.ownsWindowClose());
        QCOMPARE(r.updateLaunches, 0);
        // The repeated call must not report the versions again: that count ends at 1, while the
        // update watch is launched by both calls and goes from 0 to 2.
        gate.onSetupComplete();
        gate.onSetupComplete();
        QCOMPARE(gate.screen(), AppEntryGate::Screen::Shell);
        QVERIFY(!gate.ownsWindowClose());
        QCOMPARE(r.versionReports, 1);
        QCOMPARE(r.updateLaunches, 2);
        QVERIFY(!gate.onWindowClose());
    }

    void failedCheckStillOpensShellWithoutWarmUp()
    {
        Recorder r;
        AppEntryGate gate(std::nullopt, services(r, std::nullopt), m_profiler, m_timers);
        // The empty optional makes the check throw. The gate has to absorb that, as waitFor would
        // otherwise rethrow it here and fail the test.
        QCoro::waitFor(gate.checkBinaries());
        QCOMPARE(gate.screen(), AppEntryGate::Screen::Shell);
        QCOMPARE(r.updateLaunches, 1);
        // A minute is three times the 20 seconds after which a successful check refreshes
        // playback, so a zero here means no refresh was scheduled.
        m_timers.advance(std::chrono::minutes(1));
        QCOMPARE(r.playbackRefreshes, 0);
    }

    void bridgeFailureWinsOverSetup()
    {
        Recorder r;
        AppEntryGate gate(QStringLiteral("library missing"), services(r, false), m_profiler, m_timers);
        QCOMPARE(r.captured, QStringList{"native_bridge_init:library missing"});
        QCOMPARE(gate.screen(), AppEntryGate::Screen::BridgeFailure);
        // The tools are reported as missing, which would lead to ToolSetup without the bridge
        // failure; the failure screen has to stay.
        QCoro::waitFor(gate.checkBinaries());
        QCOMPARE(gate.screen(), AppEntryGate::Screen::BridgeFailure);
        gate.reportFirstScreen();
        QTRY_COMPARE(r.firstScreens, QStringList{"bridge_failure"});
    }

    void bridgeFailureActionsOpenTheWebsiteOrEndTheSession()
    {
        Recorder r;
        AppEntryGate gate(QStringLiteral("library missing"), services(r, false), m_profiler, m_timers);
        gate.openDownloadPage();
        QCOMPARE(r.opened, QList<QUrl>{QUrl(BrandConfig::current().websiteUrl())});
        QCOMPARE(r.exits, 0);
        gate.quitFromBridgeFailure();
        QCOMPARE(r.sessionEnds, QStringList{"bridge"});
        QCOMPARE(r.exits, 1);

        // Without a session to stamp the process still ends.
        r.stampFails = true;
        // The recorder is the same one, so this gate's exit raises the count from 1 to 2.
        AppEntryGate unstamped(QStringLiteral("library missing"), services(r, false), m_profiler, m_timers);
        unstamped.quitFromBridgeFailure();
        QCOMPARE(r.exits, 2);
    }

    void updateOfferShowsOnlyAnOptionalAvailableUpdate_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("offered");
        QTest::newRow("optional") << true << false << true;
        QTest::newRow("mandatory") << true << true << false;
        QTest::newRow("up to date") << false << false << false;
    }

    void updateOfferShowsOnlyAnOptionalAvailableUpdate()
    {
        QFETCH(bool, available);
        QFETCH(bool, mandatory);
        QFETCH(bool, offered);
        auto latest = std::make_shared<StateCell<std::optional<UpdateCheckResponse>>>();
        AppUpdateOffer offer(latest);
        QVERIFY(!offer.available());
        QSignalSpy changes(&offer, &AppUpdateOffer::availableChanged);
        UpdateCheckResponse answer;
        answer.updateAvailable = available;
        answer.isMandatory = mandatory;
        latest->set(answer);
        // One signal for the answer even in the "up to date" row, where available() is false both
        // before and after.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(offer.available(), offered);
    }

    void closingDuringSetupEndsTheProcessEvenWhenHidingHangs()
    {
        Recorder r;
        AppEntryGate gate(std::nullopt, services(r, false, /*hideHangs=*/true), m_profiler, m_timers);
        QCoro::waitFor(gate.checkBinaries());
        QVERIFY(gate.onWindowClose());
        QCOMPARE(r.exits, 0);
        // The exit has to come by half a second although hidesWaiting is still 1, so the gate may
        // not wait for the hide without a limit.
        m_timers.advance(std::chrono::milliseconds(500));
        QCOMPARE(r.sessionEnds, QStringList{"setup"});
        QCOMPARE(r.exits, 1);
        QCOMPARE(r.hidesWaiting, 1);
        // Lets the suspended hide finish while r still exists, since its last step writes to r.
        r.hideAnswer->open();
        QTRY_COMPARE(r.hidesWaiting, 0);
    }
};

KORVEL_TEST_CLASS(AppEntryGateTest);
#include "tst_app_entry_gate.moc"
