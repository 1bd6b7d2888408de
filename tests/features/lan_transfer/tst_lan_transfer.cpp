/*
 * Drives the LAN transfer controller, its dialog and its providers against a scripted service and
 * timers that the test moves by hand. LanFixture wires one service and one timer source into a
 * controller. A test sets the service's flags, starts the controller or the dialog, and then reads
 * back the state, the number of status calls and the ids of ended sessions. The service looks at
 * its flags while it runs, so a flag has to be set before the start or tick it is meant to affect.
 */
#include "core/providers/provider_container.h"
#include "features/lan_transfer/presentation/lan_transfer_controller.h"
#include "features/lan_transfer/presentation/lan_transfer_dialog.h"
#include "features/lan_transfer/wiring/lan_transfer_providers.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include "core/l10n/app_localizations.h"

#include <QTest>
#include <qcorotimer.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// A service whose answers the test sets, one report at a time.
class ScriptedLanService final : public LanTransferService {
public:
    // The two failures differ in type: noNetwork throws the typed error that has its own text,
    // broken a plain runtime_error that ends in the general one.
    enum class Start { ok, noNetwork, broken };
    Start startAs = Start::ok;
    bool statusFails = false;
    bool finished = false;
    int statusCalls = 0;
    // Ids in the order they were ended, repeats included, so comparing with a list of one also
    // proves that a session was not ended twice.
    QStringList ended;

    QCoro::Task<LanTransferSessionHandle> start(QList<qint64>) override {
        // Both failures come before the hold, so a failing start does not wait for held to be
        // cleared.
        if (startAs == Start::noNetwork)
            throw LanTransferNoSingleNetwork();
        if (startAs == Start::broken)
            throw std::runtime_error("socket");
        // Sleeping instead of blocking gives control back to the event loop, so the test can close
        // the dialog or dispose the controller while the start is still pending. The flag is read
        // again after each sleep.
        while (held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return LanTransferSessionHandle{QStringLiteral("s1")};
    }
    QCoro::Task<LanTransferState> status(LanTransferSessionHandle) override {
        // Counted before the failure check, so a status that throws is counted too.
        ++statusCalls;
        if (statusFails)
            throw std::runtime_error("gone");
        co_return LanTransferState{finished};
    }
    QCoro::Task<> end(LanTransferSessionHandle session) override {
        ended << session.id;
        co_return;
    }
    // Anything but 0 would do: it lets the provider test tell the service's answer from the count
    // given without a service.
    int activeSessionCount() const override { return 2; }

    // Holds `start` until cleared, like a slow network.
    bool held = false;
};

// The members are built in the order they stand, and the later ones use the earlier: timers takes
// the clock, controller takes the service and the timers. Destruction runs the other way, so the
// controller goes first.
struct LanFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<ScriptedLanService> service = std::make_shared<ScriptedLanService>();
    std::unique_ptr<LanTransferController> controller =
        std::make_unique<LanTransferController>(service, QList<qint64>{4, 7}, timers);
    // Moves time by exactly one poll interval and then lets waiting events run, so that a poll
    // that came due has reported before the test looks.
    void tick() {
        timers->advance(LanTransferController::kPollInterval);
        QCoreApplication::processEvents();
    }
};

} // namespace

class TstLanTransfer : public QObject {
    Q_OBJECT
    EnglishTranslations m_english;

private Q_SLOTS:
    void reportsArriveUntilAStatusFails() {
        LanFixture f;
        QVERIFY(f.controller->state().kind == LanTransferUiState::Kind::preparing);
        waitTask(f.controller->start());
        QVERIFY(f.controller->state().kind == LanTransferUiState::Kind::running);
        // The first status is asked as part of the start, without waiting for an interval. The two
        // ticks below then bring the count to 3.
        QCOMPARE(f.service->statusCalls, 1);
        f.tick();
        f.tick();
        QCOMPARE(f.service->statusCalls, 3);

        f.service->statusFails = true;
        f.tick();
        QVERIFY(f.controller->state().kind == LanTransferUiState::Kind::failed);
        QVERIFY(!f.controller->isPolling());
        // The failing status was call 4. With polling stopped, another interval adds no fifth.
        f.tick();
        QCOMPARE(f.service->statusCalls, 4);

        // A failed status does not end the session on the service; that is left to dispose, which
        // has to hand back the id the start returned.
        f.controller->dispose();
        QCOMPARE(f.service->ended, QStringList{QStringLiteral("s1")});
    }

    void startFailures_data() {
        // The enum travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("startAs");
        QTest::addColumn<QString>("message");
        QTest::newRow("no single network") << int(ScriptedLanService::Start::noNetwork)
                                           << LanTransferController::kNoSingleNetworkText;
        QTest::newRow("anything else") << int(ScriptedLanService::Start::broken)
                                       << AppLocalizations::tr(QStringLiteral("deviceTransfer.failed"));
    }
    void startFailures() {
        QFETCH(int, startAs);
        QFETCH(QString, message);
        LanFixture f;
        f.service->startAs = ScriptedLanService::Start(startAs);
        waitTask(f.controller->start());
        QVERIFY(f.controller->state().kind == LanTransferUiState::Kind::failed);
        QCOMPARE(f.controller->state().message, message);
        QVERIFY(!f.controller->isPolling());
        // No session came of the start, so there is nothing to ask a status of.
        QCOMPARE(f.service->statusCalls, 0);
    }

    void aFinishedSessionIsNotAskedAgain() {
        LanFixture f;
        f.service->finished = true;
        waitTask(f.controller->start());
        // The first report already says finished, so the controller keeps that report and sets up
        // no poll at all.
        QVERIFY(f.controller->state().report.finished);
        QVERIFY(!f.controller->isPolling());
    }

    // Closed (disposed) or gone altogether while the session starts: the
    // start that lands afterwards touches no controller and ends its session.
    void closingWhileStartingLeavesNoTimerAndEndsTheSession_data() {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("disposed") << false;
        QTest::newRow("destroyed") << true;
    }
    void closingWhileStartingLeavesNoTimerAndEndsTheSession() {
        QFETCH(bool, destroyed);
        LanFixture f;
        // Has to be set before the start, which would otherwise run through before the controller
        // could be closed.
        f.service->held = true;
        // The task is kept in a local, not in the fixture's controller, so it can still be awaited
        // after the controller is destroyed.
        auto starting = f.controller->start();
        if (destroyed)
            f.controller.reset();
        else
            f.controller->dispose();
        f.service->held = false;
        waitTask(std::move(starting));
        // After reset the pointer is null, so the controller is asked only in the row where it
        // still exists. The timer source belongs to the fixture and can be asked in both rows.
        QVERIFY(destroyed || !f.controller->isPolling());
        QCOMPARE(f.timers->pendingCount(), size_t(0));
        QCOMPARE(f.service->statusCalls, 0);
        // The session came into being only after the close, so the start itself has to end it:
        // nobody else ever learns its id.
        QCOMPARE(f.service->ended, QStringList{QStringLiteral("s1")});
    }

    void theDialogShowsTheSessionAndEndsItWhenClosed() {
        LanFixture f;
        // Keeps the dialog in its preparing state until the text has been checked and the picture
        // taken.
        f.service->held = true;
        const auto view = makeView(kThemedHostScene, {{QStringLiteral("dark"), false}}, QSize(900, 700));
        QVERIFY(view);
        bool closed = false;
        // The lambda is a coroutine that reaches its captures through the closure object, so it
        // needs a name and must outlive the run. Calling a temporary lambda would leave the
        // coroutine with dangling captures.
        auto showing = [&]() -> QCoro::Task<> {
            // The dialog gets the service and the timers, not f.controller, which stays unstarted
            // in this test.
            auto dialog = showLanTransferDialog(view->rootObject(), {4, 7}, f.service, f.timers);
            co_await std::move(dialog);
            closed = true;
        };
        auto running = showing();
        QObject* dialog = openedDialog(*view, QStringLiteral("lan-transfer-dialog"));
        QVERIFY(dialog);
        QObject* text = findAnywhere(*view, QStringLiteral("lan-transfer-text"));
        QCOMPARE(text->property("text").toString(), QStringLiteral("Preparing to send…"));
        QVERIFY(findAnywhere(*view, QStringLiteral("lan-transfer-preparing"))->property("visible").toBool());
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/lan_transfer/preparing.png")));

        // A click outside leaves it open.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(dialog->property("visible").toBool());

        f.service->held = false;
        // The held start notices the cleared flag only after its current sleep, so the text is
        // retried until it changes.
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Sending to the device…"));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/lan_transfer/running.png")));
        click(findAnywhere(*view, QStringLiteral("lan-transfer-close")));
        QTRY_VERIFY(closed);
        // Closing the dialog must do what dispose does for a bare controller: end the session once
        // and leave no timer waiting.
        QCOMPARE(f.service->ended, QStringList{QStringLiteral("s1")});
        QCOMPARE(f.timers->pendingCount(), size_t(0));
    }

    void theDialogShowsWhyItFailed() {
        LanFixture f;
        f.service->startAs = ScriptedLanService::Start::noNetwork;
        const auto view = makeView(kThemedHostScene, {{QStringLiteral("dark"), true}}, QSize(900, 700));
        QVERIFY(view);
        auto running = showLanTransferDialog(view->rootObject(), {4}, f.service, f.timers);
        QVERIFY(openedDialog(*view, QStringLiteral("lan-transfer-dialog")));
        QObject* text = findAnywhere(*view, QStringLiteral("lan-transfer-text"));
        QTRY_COMPARE(text->property("text").toString(), LanTransferController::kNoSingleNetworkText);
        QVERIFY(findAnywhere(*view, QStringLiteral("lan-transfer-icon"))->property("visible").toBool());
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/lan_transfer/failed-dark.png")));
        click(findAnywhere(*view, QStringLiteral("lan-transfer-close")));
        waitTask(std::move(running));
        // The start threw before there was a session, so closing has nothing to end.
        QVERIFY(f.service->ended.isEmpty());
    }

    // The default service slot is empty, and the count has to cope with that by giving 0. With the
    // slot overridden, the same provider passes on the service's own 2.
    void withoutAServiceNoSessionRuns() {
        ProviderContainer container;
        QVERIFY(!container.read(lanTransferServiceProvider).service);
        QCOMPARE(container.read(lanActiveSessionCountProvider), 0);
        ProviderContainer withService(
            {lanTransferServiceProvider.overrideWith([](ProviderRef&) {
                return LanTransferServiceSlot{std::make_shared<ScriptedLanService>()};
            })});
        QCOMPARE(withService.read(lanActiveSessionCountProvider), 2);
    }
};

KORVEL_TEST_CLASS(TstLanTransfer);
#include "tst_lan_transfer.moc"
