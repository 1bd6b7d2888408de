/*
 * Tests the picture-in-picture window and the service that runs it, with silent players and real
 * files. One fixture joins the service to its child window and records the states and events meant
 * for the shell; the other holds a child window alone and plays the host itself, so that a test
 * can choose the host's answers. A session goes from starting to active, then through finishing
 * back to idle, and the tests leave that path at different points: by a button, by the host, by a
 * lost window, by a bad request or by quitting.
 */
#include "core/errors/app_exception.h"
#include "core/platform/timer_source.h"
#include "core/utils/json_fields.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/pip_child_window.h"
#include "player_fixture.h"
#include "player_port_fakes.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The session id comes from the service, so each call makes a request for a new session. Position,
// volume and rate are set apart from ordinary defaults so that the tests can see them arrive in
// the window.
DesktopPipLaunchRequest requestFor(DesktopPipWindowService& service, const QString& path) {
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
    // The window reports its state every 50 ms, so the first report comes without waiting out the 500 ms
    // period.
    std::shared_ptr<RecordingHostWindow> host = std::make_shared<RecordingHostWindow>(timers);
    // Built from the timers and the host window, which therefore stand before it among the
    // members.
    DesktopPipWindowService service{{std::make_shared<CountingPlayers>(), timers, host, std::chrono::milliseconds(50)}};
    QList<DesktopPipPlaybackState> states;
    QList<DesktopPipEvent> events;
    // Whether the child window was gone when the shell's hand-off began.
    bool childGoneAtEvent = false;

    PipFixture() {
        service.onState = [this](const DesktopPipPlaybackState& state) { states.append(state); };
        service.onEvent = [this](DesktopPipEvent event) -> QCoro::Task<> {
            // The child is looked at first, at the moment the hand-off begins. The body does not
            // suspend, so the service can carry on at once.
            childGoneAtEvent = service.child() == nullptr;
            events.append(event);
            co_return;
        };
    }
};

// A window alone, its host played by a recorder that answers each method
// as told (true unless told otherwise).
struct ChildFixture {
    std::shared_ptr<TimerSource> timers;
    QList<QPair<QString, Json>> sent;
    QHash<QString, Json> answers;
    // The window deletes itself on its way out. The QPointer then turns null, and this is how the
    // tests see that it has gone.
    QPointer<PipChildWindow> child;

    explicit ChildFixture(const QString& arguments,
                          std::shared_ptr<TimerSource> timerSource = std::make_shared<QtTimerSource>())
        : timers(std::move(timerSource)) {
        PipChildWindow::Options options;
        options.players = std::make_shared<CountingPlayers>();
        options.timers = timers;
        options.statePeriod = std::chrono::milliseconds(50);
        child = new PipChildWindow(
            arguments, options, DesktopPipEventChannel([this](const QString& method, const Json& arguments) {
                // Calls are recorded before they are answered, so a refused call counts as sent
                // too.
                sent.append({method, arguments});
                return answers.value(method, Json(true));
            }));
        child->start(QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Player/PictureInPictureWindow.qml")));
    }
    // Closes a window that a test left open. If it has already gone the pointer is null, and
    // deleting null does nothing.
    ~ChildFixture() { delete child.data(); }

    int count(const QString& method) const {
        return int(std::count_if(sent.cbegin(), sent.cend(),
                                 [&](const auto& call) { return call.first == method; }));
    }
    // Searches from the newest call backwards and gives JSON null if the method was not sent.
    Json last(const QString& method) const {
        for (auto it = sent.crbegin(); it != sent.crend(); ++it) {
            if (it->first == method)
                return it->second;
        }
        return nullptr;
    }
};

// Runs the loop and the manual timers until the condition holds, within a
// bound: the player itself answers in real time.
template <class Condition> bool driveUntil(ManualTimerSource& timers, Condition done) {
    // Each round moves the manual clock by 10 ms, and the event loop runs between rounds. Manual
    // time therefore does not keep step with real time; the bound of 20 s is real time.
    return QTest::qWaitFor(
        [&] {
            timers.advance(std::chrono::milliseconds(10));
            return done();
        },
        20000);
}

// A request with a fixed session id, for windows tested without the service. Volume, rate and
// labels keep their defaults.
DesktopPipLaunchRequest plainRequest(const QString& path, qint64 positionMs = 1000) {
    DesktopPipLaunchRequest request;
    request.sessionId = QStringLiteral("child-session");
    request.sourcePath = path;
    request.fileName = QFileInfo(path).fileName();
    request.positionMs = positionMs;
    request.playing = true;
    return request;
}

} // namespace

class TstDesktopPipWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(!playerClip().isEmpty(), "ffmpeg could not make the clip"); }

    void theWindowPlaysReportsAndHandsBack_data() {
        QTest::addColumn<int>("action");
        QTest::newRow("back to app") << int(DesktopPipExitAction::restoreOverlay);
        QTest::newRow("open player") << int(DesktopPipExitAction::openPlayer);
        QTest::newRow("close") << int(DesktopPipExitAction::close);
    }
    void theWindowPlaysReportsAndHandsBack() {
        QFETCH(int, action);
        PipFixture pip;
        const DesktopPipLaunchRequest request = requestFor(pip.service, playerClip());
        waitTask(pip.service.open(request));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::active);
        // An active session blocks for this argument too; once the session is finishing, the same
        // question is answered with no.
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
        // Playback was handed over at 1000 ms, so an earlier position would mean that the window
        // had started from the beginning.
        QVERIFY(pip.states.last().positionMs >= 1000);
        QVERIFY(pip.states.last().playing);
        // The look of the window does not depend on how it is left, so it is checked for one of
        // the three actions only.
        if (action == int(DesktopPipExitAction::restoreOverlay)) {
            auto* video = findItem(window->contentItem(), QStringLiteral("pip_video_surface"));
            QVERIFY(video);
            // A window can be visible before its first video frame is drawn, so pictures are taken
            // until enough coloured pixels show.
            QTRY_VERIFY(colouredPixels(shoot(*window, QStringLiteral("pip_window"))) > 150);
            // The pointer over the window shows the play button, the progress bar and the grip.
            QQuickItem* progress = findItem(window->contentItem(), QStringLiteral("pip_progress"));
            QVERIFY(progress && progress->opacity() == 0);
            // Sets the property that the pointer would set, so the test does not depend on where
            // the real pointer is.
            window->setProperty("hovered", true);
            QTRY_COMPARE(progress->opacity(), 1.0);
            shoot(*window, QStringLiteral("pip_window_hovered"));
        }
        switch (DesktopPipExitAction(action)) {
        case DesktopPipExitAction::restoreOverlay:
            child->backToApp();
            break;
        case DesktopPipExitAction::openPlayer:
            child->openPlayer();
            break;
        case DesktopPipExitAction::close:
            child->close();
            break;
        }
        // The phase changes within the call itself, before the event loop runs. The event for the
        // shell follows later.
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::finishing);
        QVERIFY(pip.service.blocksHostSurface(true));
        QVERIFY(!pip.service.blocksHostSurface(false));
        QTRY_COMPARE(pip.events.size(), 1);
        // The window has to be gone before the shell takes over, or two surfaces would show the
        // same playback for a moment.
        QVERIFY(pip.childGoneAtEvent);
        QCOMPARE(int(pip.events.first().action), action);
        QCOMPARE(pip.events.first().state.sessionId, request.sessionId);
        // Playing is read before the window paused its player.
        QVERIFY(pip.events.first().state.playing);
        QTRY_COMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
    }

    void aSecondSessionIsRefused() {
        PipFixture pip;
        waitTask(pip.service.open(requestFor(pip.service, playerClip())));
        const std::exception_ptr second = failureOf(pip.service.open(requestFor(pip.service, playerClip())));
        QCOMPARE(errorText(second), QStringLiteral("A desktop PiP session is already active"));
        // The refusal must not disturb the session that is already running.
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::active);
        // An end asked for by the host, with no button pressed in the window, reaches the shell as
        // a restore.
        waitTask(pip.service.requestTerminal());
        QTRY_COMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        QCOMPARE(pip.events.size(), 1);
        QCOMPARE(pip.events.first().action, DesktopPipExitAction::restoreOverlay);
    }

    void aStartEndedByTheHostIsCancelled() {
        PipFixture pip;
        std::exception_ptr failure;
        bool finished = false;
        // The captures live in this lambda object and not in the coroutine, so it is kept in a
        // named variable that outlasts the run.
        auto opening = [&]() -> QCoro::Task<> {
            try {
                auto starting = pip.service.open(requestFor(pip.service, playerClip()));
                co_await std::move(starting);
            } catch (...) {
                failure = std::current_exception();
            }
            finished = true;
        };
        // The coroutine runs up to its first wait within this call, so the phase can be read right
        // after it. The task is kept until the start has failed.
        auto running = opening();
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::starting);
        QPointer<PipChildWindow> child = pip.service.child();
        waitTask(pip.service.requestTerminal());
        QTRY_VERIFY(finished);
        QVERIFY(failure);
        QCOMPARE(errorText(failure), QStringLiteral("Desktop PiP startup was cancelled"));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(child.isNull());
        // The session did not become active, so there is no playback to hand back and the shell
        // hears nothing.
        QVERIFY(pip.events.isEmpty());
    }

    // A window gone before it played fails its start at once; one gone
    // while it plays ends the session as a close with its last state.
    void aVanishedWindowEndsItsSession() {
        PipFixture pip;
        // The task is held and not awaited yet, so the window can be taken away while the start is
        // still under way.
        auto starting = pip.service.open(requestFor(pip.service, playerClip()));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::starting);
        delete pip.service.child();
        const std::exception_ptr failure = failureOf(std::move(starting));
        QCOMPARE(errorText(failure), QStringLiteral("The picture-in-picture window closed before it played"));
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);

        // The same service takes a new session after the failed start, so nothing of the old one
        // may be left behind.
        const DesktopPipLaunchRequest request = requestFor(pip.service, playerClip());
        waitTask(pip.service.open(request));
        QPointer<PipChildWindow> child = pip.service.child();
        // Only the visible window is deleted here, not the object that owns it. That object has to
        // notice, report its last state and then go as well.
        delete child->window();
        QTRY_COMPARE(pip.events.size(), 1);
        QCOMPARE(pip.events.first().action, DesktopPipExitAction::close);
        QCOMPARE(pip.events.first().state.sessionId, request.sessionId);
        QVERIFY(pip.events.first().state.positionMs >= 1000);
        QTRY_COMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(child.isNull());
    }

    // The window lands 16 px inside the bottom-right corner of the work area
    // of the host's display, and tells the host where it stands whenever it
    // stops moving.
    void theWindowSitsAtTheBottomRightAndReportsItsBounds() {
        PipFixture pip;
        pip.host->shownBounds = QRect(100, 100, 800, 600);
        waitTask(pip.service.open(requestFor(pip.service, playerClip())));
        QQuickWindow* window = pip.service.child()->window();
        const QRect area = window->screen()->availableGeometry();
        // 416 is the width of 400 plus the 16 px margin, and 241 is 225 plus 16. In a work area of
        // 1920 by 1040 at 0, 0 the window would stand at 1504, 799. Adding the width to x is
        // needed because QRect::right() is one pixel less.
        const QRect expected(area.x() + area.width() - 416, area.y() + area.height() - 241, 400, 225);
        QCOMPARE(window->geometry(), expected);
        QVERIFY(window->flags() & Qt::Tool);
        QCOMPARE(window->minimumSize(), QSize(320, 180));
        QCOMPARE(window->maximumSize(), QSize(720, 405));
        QCOMPARE(pip.service.childBounds(), std::optional(expected));
        // The new size lies between the smallest and the largest allowed, so the window can take
        // it unchanged.
        window->setGeometry(QRect(area.topLeft() + QPoint(40, 30), QSize(480, 270)));
        QTRY_COMPARE(pip.service.childBounds(),
                     std::optional(QRect(area.topLeft() + QPoint(40, 30), QSize(480, 270))));
        // The session's end forgets them; the next window starts in the corner again.
        waitTask(pip.service.requestTerminal());
        // The end of a session takes time, and until it is over the service would refuse the
        // second open below.
        waitTask(pip.service.waitUntilIdle());
        QVERIFY(!pip.service.childBounds());
        waitTask(pip.service.open(requestFor(pip.service, playerClip())));
        QCOMPARE(pip.service.child()->window()->geometry(), expected);
    }

    // Two moves within 80 ms make one report.
    void quickMovesSendOneBoundsReport() {
        // A manual clock makes the 80 ms exact; with real timers a slow machine could let them
        // pass between the two moves.
        const auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        ChildFixture pip(desktopPipWindowArgumentsText(plainRequest(playerClip()), std::nullopt), timers);
        QVERIFY(driveUntil(*timers, [&] { return pip.child && pip.child->hostReady(); }));
        // Opening the window may already have sent its bounds, so the checks count from here.
        const int before = pip.count(QStringLiteral("pipBounds"));
        QQuickWindow* window = pip.child->window();
        QSignalSpy moves(window, &QWindow::xChanged);
        window->setPosition(window->position() - QPoint(10, 10));
        // The platform may deliver a move late. The clock must not go on before the move has
        // arrived, because the wait is counted from then.
        QTRY_COMPARE(moves.size(), 1);
        timers->advance(std::chrono::milliseconds(40));
        window->setPosition(window->position() - QPoint(10, 10));
        QTRY_COMPARE(moves.size(), 2);
        // By now 40 + 79 = 119 ms have passed since the first move but only 79 since the second.
        // No report yet shows that the second move started the wait anew.
        timers->advance(std::chrono::milliseconds(79));
        QCOMPARE(pip.count(QStringLiteral("pipBounds")), before);
        timers->advance(std::chrono::milliseconds(1));
        QCOMPARE(pip.count(QStringLiteral("pipBounds")), before + 1);
        const Json bounds = pip.last(QStringLiteral("pipBounds"));
        // The report holds the place after the second move, not the one in between.
        QCOMPARE(bounds["left"].get<int>(), window->x());
        QCOMPARE(toQString(bounds["sessionId"]), QStringLiteral("child-session"));
        timers->advance(std::chrono::seconds(1));
        QCOMPARE(pip.count(QStringLiteral("pipBounds")), before + 1);
    }

    // A request that does not decode is reported, by the session id it sent,
    // and the window goes; without a request nothing is said at all.
    void aRequestThatDoesNotDecodeFailsTheStart() {
        {
            // The position is written as a decimal number where a whole one is needed. The session
            // id can still be read, so the failure can name the session it belongs to.
            ChildFixture pip(QStringLiteral(
                R"({"windowType":"picture_in_picture","playback":{"sessionId":"bad","positionMs":1500.0}})"));
            QTRY_VERIFY(pip.child.isNull());
            QCOMPARE(pip.count(QStringLiteral("pipFailed")), 1);
            QCOMPARE(toQString(pip.last(QStringLiteral("pipFailed"))["sessionId"]), QStringLiteral("bad"));
            QVERIFY(toQString(pip.last(QStringLiteral("pipFailed"))["message"])
                        .contains(QStringLiteral("positionMs")));
        }
        {
            ChildFixture pip(QStringLiteral(R"({"windowType":"picture_in_picture"})"));
            QTRY_VERIFY(pip.child.isNull());
            QVERIFY(pip.sent.isEmpty());
        }
        // On the host, a message that does not decode fails its call and changes nothing.
        PipFixture host;
        const DesktopPipLaunchRequest request = requestFor(host.service, playerClip());
        waitTask(host.service.open(request));
        // The session id is the right one, so the call fails because of the type of the position
        // and not because it belongs to another session.
        const Json bad{{"sessionId", request.sessionId.toStdString()}, {"positionMs", 1500.0}};
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError,
                                 host.service.handleIncoming(QStringLiteral("pipClose"), bad));
        QCOMPARE(host.service.phase(), DesktopPipSessionPhase::active);
        // A state that is no JSON object is answered with null, as is the unknown method further
        // down, and neither throws.
        QVERIFY(host.service.handleIncoming(QStringLiteral("pipState"), Json("text")).is_null());
        QVERIFY(host.service.handleIncoming(QStringLiteral("pipState"), Json{{"sessionId", ""}}) ==
                Json(false));
        QVERIFY(host.service.handleIncoming(QStringLiteral("somethingElse"), Json::object()).is_null());
    }

    // A close the host refuses closes all the same; a refused restore
    // leaves the window playing as it was.
    void theHostsAnswerToTheWayOut() {
        ChildFixture pip(desktopPipWindowArgumentsText(plainRequest(playerClip()), std::nullopt));
        QTRY_VERIFY(pip.child && pip.child->hostReady());
        QTRY_VERIFY(pip.child->player()->playing());
        // The host now refuses both ways out. Methods without an entry here are still answered
        // with true.
        pip.answers.insert(QStringLiteral("pipRestore"), false);
        pip.answers.insert(QStringLiteral("pipClose"), false);
        pip.child->backToApp();
        QTRY_COMPARE(pip.count(QStringLiteral("pipRestore")), 1);
        QVERIFY(pip.child);
        QTRY_VERIFY(pip.child->player()->playing());
        // Playing alone would not show that the window is fully back in use, so the test also
        // waits for a state report newer than this count.
        const int states = pip.count(QStringLiteral("pipState"));
        QTRY_VERIFY(pip.count(QStringLiteral("pipState")) > states);
        pip.child->close();
        // The second close comes while the first is still under way and must not send another
        // message to the host.
        pip.child->close();
        QTRY_VERIFY(pip.child.isNull());
        QCOMPARE(pip.count(QStringLiteral("pipClose")), 1);
    }

    // A way out taken while the window still opens its file hands back the
    // playback as it was handed over: playing, where it stood.
    void aWayOutBeforeThePlaybackStartedHandsBackTheRequest() {
        ChildFixture pip(desktopPipWindowArgumentsText(plainRequest(playerClip(), 2000), std::nullopt));
        // The event loop has not run since the window was started, so its file cannot have
        // finished opening.
        QVERIFY(pip.child && !pip.child->initialized());
        pip.child->backToApp();
        QTRY_COMPARE(pip.count(QStringLiteral("pipRestore")), 1);
        const DesktopPipPlaybackState handed = desktopPipPlaybackStateFromJson(pip.last(QStringLiteral("pipRestore")));
        QCOMPARE(handed.sessionId, QStringLiteral("child-session"));
        QVERIFY(handed.playing);
        // Exactly the position of the request. The player has not got there yet, so asking it
        // would lose the place.
        QCOMPARE(handed.positionMs, qint64(2000));
        QTRY_VERIFY(pip.child.isNull());
    }

    // A replacement the window cannot play goes back to the file it played,
    // where it stood; one of another session is refused.
    void aFailedReplacementRollsBack() {
        ChildFixture pip(desktopPipWindowArgumentsText(plainRequest(playerClip(), 2000), std::nullopt));
        QTRY_VERIFY(pip.child && pip.child->hostReady());
        // A file that can be played, so the session id is the only reason to refuse it.
        DesktopPipLaunchRequest other = plainRequest(playerClip());
        other.sessionId = QStringLiteral("someone-else");
        QCOMPARE(errorText(failureOf(
                     pip.child->handleWindowMethod(QStringLiteral("replacePlayback"), toJson(other)))),
                 QStringLiteral("Desktop PiP replacement does not own this session"));
        QCOMPARE(
            errorText(failureOf(pip.child->handleWindowMethod(QStringLiteral("replacePlayback"), Json("x")))),
            QStringLiteral("Missing desktop PiP replacement request"));
        const qint64 before = pip.child->player()->positionMs();
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-replacement.mp4"));
        const std::exception_ptr failure = failureOf(
            pip.child->handleWindowMethod(QStringLiteral("replacePlayback"), toJson(plainRequest(missing))));
        // The caller learns which file failed, although the window has gone back to the old one.
        QVERIFY(errorText(failure).contains(missing));
        QCOMPARE(pip.child->fileName(), QFileInfo(playerClip()).fileName());
        // The positions need not be equal, as playback may move on during the attempt, but a
        // rollback that began the file again would be about 2 s off.
        QVERIFY(std::abs(pip.child->player()->positionMs() - before) <= 800);
        QTRY_VERIFY(pip.child->player()->playing());

        // A replacement that works after one that failed shows that the rollback left the window
        // ready for use. The answer carries the id of the session, which stays the same.
        const Json replaced = waitTask(pip.child->handleWindowMethod(QStringLiteral("replacePlayback"),
                                                                     toJson(plainRequest(patternClip(), 0))));
        QCOMPARE(toQString(replaced["sessionId"]), QStringLiteral("child-session"));
        QCOMPARE(pip.child->fileName(), QFileInfo(patternClip()).fileName());
    }

    void theWaitForIdleEndsWithTheSession() {
        PipFixture pip;
        // With no session there is nothing to wait for, and the call returns.
        waitTask(pip.service.waitUntilIdle());
        waitTask(pip.service.open(requestFor(pip.service, playerClip())));
        // The wait has a limit and does not end the session by itself: while the window plays on,
        // it fails with its own exception type.
        QVERIFY_THROWS_EXCEPTION(DesktopPipIdleTimeoutException, waitTask(pip.service.waitUntilIdle()));
        waitTask(pip.service.requestTerminal());
        waitTask(pip.service.waitUntilIdle());
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
    }

    void aFileTheWindowCannotPlayFailsTheStart() {
        PipFixture pip;
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-clip.mp4"));
        const std::exception_ptr failure = failureOf(pip.service.open(requestFor(pip.service, missing)));
        QVERIFY(failure);
        QVERIFY(errorText(failure).contains(missing));
        // A failed start leaves the service idle as soon as the error arrives, while the window
        // may need a little longer to go.
        QCOMPARE(pip.service.phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(pip.service.child() == nullptr);
    }

    void quittingTakesTheLastStateAndEndsTheSession() {
        PipFixture pip;
        // Without a session there is no last state to give.
        QVERIFY(!waitTask(pip.service.disposeForQuit()));
        const DesktopPipLaunchRequest request = requestFor(pip.service, playerClip());
        waitTask(pip.service.open(request));
        QPointer<PipChildWindow> child = pip.service.child();
        const std::optional<DesktopPipPlaybackState> last = waitTask(pip.service.disposeForQuit());
        QVERIFY(last);
        QCOMPARE(last->sessionId, request.sessionId);
        // The state comes back as the result of the call, with the position and volume of the
        // playback, so the caller can still keep it while quitting.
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
