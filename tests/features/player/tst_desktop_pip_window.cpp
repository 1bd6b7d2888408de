#include "core/errors/app_exception.h"
#include "core/platform/timer_source.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/pip_child_window.h"
#include "player_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

DesktopPipLaunchRequest requestFor(DesktopPipWindowService& service, const QString& path)
{
    DesktopPipLaunchRequest request;
    request.sessionId = service.createSessionId();
    request.sourcePath = path;
    request.fileName = QFileInfo(path).fileName();
    request.positionMs = 1000;
    request.playing = true;
    request.volume = 50;
    request.rate = 1.25;
    request.labels = desktopPipLabels();
    return request;
}

// The window service with silent players, and what it hands the shell.
struct PipFixture {
    std::shared_ptr<QtTimerSource> timers = std::make_shared<QtTimerSource>();
    // The window reports its state every 50 ms, so the first report comes without waiting out the 500 ms period.
    DesktopPipWindowService service{{[](bool) { return silentPlayer(); }, timers, std::chrono::milliseconds(50)}};
    QList<DesktopPipPlaybackState> states;
    QList<DesktopPipEvent> events;
    // Whether the child window was gone when the shell's hand-off began.
    bool childGoneAtEvent = false;

    PipFixture()
    {
        service.onState = [this](const DesktopPipPlaybackState& state) { states.append(state); };
        service.onEvent = [this](DesktopPipEvent event) -> QCoro::Task<> {
            childGoneAtEvent = service.child() == nullptr;
            events.append(event);
            co_return;
        };
    }
};

} // namespace

class TstDesktopPipWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(!playerClip().isEmpty(), "ffmpeg could not make the clip"); }

    void theWindowPlaysReportsAndHandsBack_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("back to app") << int(DesktopPipExitAction::restoreOverlay);
        QTest::newRow("open player") << int(DesktopPipExitAction::openPlayer);
        QTest::newRow("close") << int(DesktopPipExitAction::close);
    }
    void theWindowPlaysReportsAndHandsBack()
    {
        QFETCH(int, action);
        PipFixture pip;
        const DesktopPipLaunchRequest request = requestFor(pip.service, playerClip());
        waitTask(pip.service.open(request));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::active);
        QVERIFY(pip.service.blocksHostSurface(false));
        PipChildWindow* child = pip.service.child();
        QVERIFY(child);
        QQuickWindow* window = child->window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->size(), QSize(400, 225));
        QVERIFY(window->flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(child->hostReady());
        // The window started where the host stood, at its volume and speed.
        QCOMPARE(child->player()->volume(), 50.0);
        QCOMPARE(child->player()->rate(), 1.25);
        QTRY_VERIFY(!pip.states.isEmpty());
        QCOMPARE(pip.states.last().sessionId, request.sessionId);
        QVERIFY(pip.states.last().positionMs >= 1000);
        QVERIFY(pip.states.last().playing);
        if (action == int(DesktopPipExitAction::restoreOverlay)) {
            auto* video = findItem(window->contentItem(), QStringLiteral("pip_video_surface"));
            QVERIFY(video);
            QTRY_VERIFY(colouredPixels(shoot(*window, QStringLiteral("pip_window"))) > 150);
        }
        switch (DesktopPipExitAction(action)) {
        case DesktopPipExitAction::restoreOverlay: child->backToApp(); break;
        case DesktopPipExitAction::openPlayer: child->openPlayer(); break;
        case DesktopPipExitAction::close: child->close(); break;
        }
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::finishing);
        QVERIFY(pip.service.blocksHostSurface(true));
        QVERIFY(!pip.service.blocksHostSurface(false));
        QTRY_COMPARE(pip.events.size(), 1);
        QVERIFY(pip.childGoneAtEvent);
        QCOMPARE(int(pip.events.first().action), action);
        QCOMPARE(pip.events.first().state.sessionId, request.sessionId);
        // Playing is read before the window paused its player.
        QVERIFY(pip.events.first().state.playing);
        QTRY_COMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
    }

    void aSecondSessionIsRefused()
    {
        PipFixture pip;
        waitTask(pip.service.open(requestFor(pip.service, playerClip())));
        const std::exception_ptr second = failureOf(pip.service.open(requestFor(pip.service, playerClip())));
        QCOMPARE(errorText(second), QStringLiteral("A desktop PiP session is already active"));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::active);
        waitTask(pip.service.requestTerminal());
        QTRY_COMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        QCOMPARE(pip.events.size(), 1);
        QCOMPARE(pip.events.first().action, DesktopPipExitAction::restoreOverlay);
    }

    void aStartEndedByTheHostIsCancelled()
    {
        PipFixture pip;
        std::exception_ptr failure;
        bool finished = false;
        auto opening = [&]() -> QCoro::Task<> {
            try {
                auto starting = pip.service.open(requestFor(pip.service, playerClip()));
                co_await std::move(starting);
            } catch (...) {
                failure = std::current_exception();
            }
            finished = true;
        };
        auto running = opening();
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::starting);
        QPointer<PipChildWindow> child = pip.service.child();
        waitTask(pip.service.requestTerminal());
        QTRY_VERIFY(finished);
        QVERIFY(failure);
        QCOMPARE(errorText(failure), QStringLiteral("Desktop PiP startup was cancelled"));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(child.isNull());
        QVERIFY(pip.events.isEmpty());
    }

    // A window gone before it played fails its start at once; one gone
    // while it plays ends the session as a close with its last state.
    void aVanishedWindowEndsItsSession()
    {
        PipFixture pip;
        auto starting = pip.service.open(requestFor(pip.service, playerClip()));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::starting);
        delete pip.service.child();
        const std::exception_ptr failure = failureOf(std::move(starting));
        QCOMPARE(errorText(failure), QStringLiteral("The picture-in-picture window closed before it played"));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);

        const DesktopPipLaunchRequest request = requestFor(pip.service, playerClip());
        waitTask(pip.service.open(request));
        QPointer<PipChildWindow> child = pip.service.child();
        delete child->window();
        QTRY_COMPARE(pip.events.size(), 1);
        QCOMPARE(pip.events.first().action, DesktopPipExitAction::close);
        QCOMPARE(pip.events.first().state.sessionId, request.sessionId);
        QVERIFY(pip.events.first().state.positionMs >= 1000);
        QTRY_COMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(child.isNull());
    }

    // The window opens where the user last left it on that display, and in
    // the corner of the work area the first time or when that place no longer fits.
    void theWindowComesBackWhereItWasLeft()
    {
        PipFixture pip;
        waitTask(pip.service.open(requestFor(pip.service, playerClip())));
        QQuickWindow* window = pip.service.child()->window();
        const QRect area = window->screen()->availableGeometry();
        QCOMPARE(window->geometry(), QRect(area.right() + 1 - 16 - 400, area.bottom() + 1 - 16 - 225, 400, 225));
        const QRect moved(area.topLeft() + QPoint(40, 30), QSize(480, 270));
        window->setGeometry(moved);
        waitTask(pip.service.requestTerminal());
        QTRY_COMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        waitTask(pip.service.open(requestFor(pip.service, playerClip())));
        window = pip.service.child()->window();
        QCOMPARE(window->geometry(), moved);
        window->setGeometry(QRect(area.bottomRight() - QPoint(100, 100), QSize(400, 225)));
        waitTask(pip.service.requestTerminal());
        QTRY_COMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        waitTask(pip.service.open(requestFor(pip.service, playerClip())));
        QCOMPARE(pip.service.child()->window()->size(), QSize(400, 225));
        QVERIFY(area.contains(pip.service.child()->window()->geometry()));
    }

    void aFileTheWindowCannotPlayFailsTheStart()
    {
        PipFixture pip;
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-clip.mp4"));
        const std::exception_ptr failure = failureOf(pip.service.open(requestFor(pip.service, missing)));
        QVERIFY(failure);
        QVERIFY(errorText(failure).contains(missing));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(pip.service.child() == nullptr);
    }

    void quittingTakesTheLastStateAndEndsTheSession()
    {
        PipFixture pip;
        QVERIFY(!waitTask(pip.service.disposeForQuit()));
        const DesktopPipLaunchRequest request = requestFor(pip.service, playerClip());
        waitTask(pip.service.open(request));
        QPointer<PipChildWindow> child = pip.service.child();
        const std::optional<DesktopPipPlaybackState> last = waitTask(pip.service.disposeForQuit());
        QVERIFY(last);
        QCOMPARE(last->sessionId, request.sessionId);
        QVERIFY(last->positionMs >= 1000);
        QCOMPARE(last->volume, 50.0);
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(child.isNull());
        // A quit is no hand-off: the shell hears no terminal event.
        QVERIFY(pip.events.isEmpty());
    }
};

KORVEL_TEST_CLASS(TstDesktopPipWindow);
#include "tst_desktop_pip_window.moc"
