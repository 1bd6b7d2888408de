/*
 * Runs one picture-in-picture session: it reads the launch arguments, opens the file in a player
 * of its own, shows a small window and keeps the host informed until the session ends. start
 * builds player and window, initialize plays and announces readiness, and timers then send state
 * and bounds over the channel. Host requests come in through handleWindowMethod, which can replace
 * the file, finish the session or prepare for quitting. m_closing stops further sending and bars a
 * second exit, while m_initialized decides whether a snapshot reads the player or the launch
 * request. Work resumed after a wait checks first that the object still exists.
 */
#include "features/player/presentation/pip_child_window.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/json_fields.h"
#include "core/utils/required_port.h"
#include "core/utils/process/latch.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/playback_state/domain/player_safety.h"
#include "features/player/domain/media_player.h"
#include "features/player/domain/video_frame_source.h"
#include "features/player/presentation/latch_opened.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <cmath>

namespace korvel {

namespace {

constexpr auto boundsDelay = std::chrono::milliseconds(80);
constexpr auto seekSettleStep = std::chrono::milliseconds(90);

} // namespace

// Works only between connect and disconnect. The StateError thrown otherwise is swallowed by the
// publishing methods, so a late update is dropped without further effect.
Json DesktopPipEventChannel::invokeMethod(const QString& method, const Json& arguments) const {
    if (!m_connected)
        throw StateError(QStringLiteral("Desktop PiP event channel is not connected"));
    return m_host(method, arguments);
}

// The argument text is merely stored here; start reads it, where a text that does not parse can
// still be reported to the host.
PipChildWindow::PipChildWindow(QString arguments, Options options, DesktopPipEventChannel channel,
                               QObject* parent)
    : QObject(parent)
    , m_arguments(std::move(arguments))
    , m_options(std::move(options))
    , m_channel(std::move(channel)) {
    requiredPort(m_options.players, "PipChildWindow", "PlayerFactory");
    requiredPort(m_options.timers, "PipChildWindow", "TimerSource");
}

PipChildWindow::~PipChildWindow() {
    // Set before the engine goes, because deleting the window fires its destroyed handler, which
    // would otherwise treat this as a vanished window and begin another exit.
    m_closing = true;
    stopSending();
    // The window and its video item go before the player they draw.
    m_engine.reset();
    if (m_player)
        m_player->dispose();
}

// An empty label counts as missing, so the fallback is used for it too.
QString PipChildWindow::label(const QString& key, const QString& fallback) const {
    const QString given = m_request.labels.value(key);
    return given.isEmpty() ? fallback : given;
}

QQuickWindow* PipChildWindow::window() const {
    return m_window;
}

// Call once. Unreadable arguments and a view that does not load are reported to the host as
// failures; arguments without playback just close the window. Otherwise the remaining work
// continues in initialize after this returns.
void PipChildWindow::start(const QUrl& view) {
    std::optional<DesktopPipWindowArguments> arguments;
    try {
        arguments = desktopPipWindowArgumentsFromText(m_arguments);
    } catch (...) {
        // The host learns it at once, by the session id it sent when that much reads.
        const Json sent = parseJsonLenient(m_arguments.toUtf8());
        m_request.sessionId = JsonLenient::textOr(JsonLenient::memberOrNull(sent, "playback"), "sessionId");
        failStart(korvel::errorText(std::current_exception()));
        return;
    }
    if (!arguments || !arguments->playback) {
        disposeAndClose();
        return;
    }
    m_request = *arguments->playback;
    // Made before the view loads, since the view receives this controller as an initial property
    // and may read from it while loading.
    m_player = m_options.players->create(m_request.hardwareDecode);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(this)}});
    m_engine->load(view);
    // A root object that is not a window leaves m_window null and is treated like a failed load.
    if (!m_engine->rootObjects().isEmpty())
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
    if (!m_window) {
        failStart(QStringLiteral("The picture-in-picture window could not be loaded"));
        return;
    }
    // Placed before it is watched, so the window's own initial move and resize do not start the
    // bounds timer.
    configureWindow(arguments->hostWindowCenter);
    watchWindow();
    detach(initialize(), this);
}

// Frameless, on top, out of the taskbar, 16 px inside the bottom-right
// corner of the work area of the display under (or nearest to) the host
// window's centre.
void PipChildWindow::configureWindow(std::optional<QPointF> hostWindowCenter) {
    m_window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
    m_window->resize(desktopPipDefaultSize);
    QList<QRectF> areas;
    QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        areas.append(QRectF(screen->availableGeometry()));
    if (areas.isEmpty())
        return;
    const QPointF first = areas.first().center();
    QPointF point = hostWindowCenter.value_or(first);
    // Each coordinate is replaced on its own, so a host centre with one unusable value keeps the
    // other.
    if (!std::isfinite(point.x()))
        point.setX(first.x());
    if (!std::isfinite(point.y()))
        point.setY(first.y());
    const QRectF area = selectDesktopPipDisplayArea(point, areas);
    // areas and screens share their order, which makes the area's index the screen's index. An
    // area not in the list gives index -1, for which value() returns null, and the window keeps
    // its screen.
    if (QScreen* screen = screens.value(areas.indexOf(area)))
        m_window->setScreen(screen);
    m_window->setPosition(desktopPipBottomRightPosition(area).toPoint());
}

void PipChildWindow::watchWindow() {
    // Bounds go to the host 80 ms after the window stops moving or resizing.
    auto moved = [this] {
        if (m_closing)
            return;
        const Lifetime life(this);
        // The callback can come due after this object is gone, so it checks life before touching
        // any member.
        m_boundsTimer = m_options.timers->singleShot(boundsDelay, [this, life] {
            if (life)
                publishBounds();
        });
    };
    connect(m_window, &QWindow::xChanged, this, moved);
    connect(m_window, &QWindow::yChanged, this, moved);
    connect(m_window, &QWindow::widthChanged, this, moved);
    connect(m_window, &QWindow::heightChanged, this, moved);
    // A window destroyed under a running session ends it as a close.
    connect(m_window, &QObject::destroyed, this, [this] {
        if (m_closing)
            return;
        appLogger().warning(QStringLiteral("[DesktopPiP] window vanished; closing session: session=") +
                            m_request.sessionId);
        // Once playback is set up, the host is given the final state through finish; before that
        // there is only the unfinished opening to drop.
        if (m_initialized)
            detachFinish(DesktopPipExitAction::close);
        else
            disposeAndClose();
    });
}

// Opens the file and applies tracks, volume and rate, but neither seeks nor plays; callers do that
// next. Tracks are selected after the open because they belong to the opened file. The request is
// taken by value and the player held locally, so both outlast changes to the members during the
// waits.
QCoro::Task<> PipChildWindow::openRequest(DesktopPipLaunchRequest request) {
    const std::shared_ptr<MediaPlayer> player = m_player;
    auto opening = player->open(request.sourcePath);
    co_await std::move(opening);
    auto tracks = selectDesktopPipTracks(player, request.audioTrack, request.subtitleTrack);
    co_await std::move(tracks);
    auto volume = player->setVolume(request.volume);
    co_await std::move(volume);
    auto rate = player->setRate(request.rate);
    co_await std::move(rate);
}

QCoro::Task<> PipChildWindow::seekToRequestedPosition(qint64 positionMs) {
    const std::shared_ptr<TimerSource> timers = m_options.timers;
    auto settling = settleDesktopPipSeek(
        m_player, positionMs, [timers](std::chrono::milliseconds step) { return timers->delay(step); });
    // A seek that does not settle becomes an exception, which fails the start or makes
    // replacePlayback go back to the earlier file.
    if (!co_await std::move(settling))
        throw StateError(QStringLiteral("Desktop PiP seek did not settle at %1ms").arg(positionMs));
}

// Connects, opens, seeks and then plays, in that order. The window may be closed or destroyed
// during a wait, so the opening and the seek are each followed by a check before members are used
// again.
QCoro::Task<> PipChildWindow::startPlayback() {
    const Lifetime life(this);
    m_channel.connect();
    auto opening = openRequest(m_request);
    co_await std::move(opening);
    if (!life || m_closing)
        co_return;
    auto seeking = seekToRequestedPosition(m_request.positionMs);
    co_await std::move(seeking);
    if (!life || m_closing)
        co_return;
    // From here on snapshot reads the player instead of the launch request, which is right only
    // once the requested position has been reached.
    m_initialized = true;
    Q_EMIT initializedChanged();
    if (m_request.playing) {
        auto playing = m_player->play();
        co_await std::move(playing);
    }
    auto frame = waitForFirstFrame();
    co_await std::move(frame);
}

QCoro::Task<> PipChildWindow::initialize() {
    const Lifetime life(this);
    auto starting = startPlayback();
    // Nobody awaits this detached task for its error, so the exception is caught as a value and
    // reported through failStart. If the window began closing meanwhile, that exit is already
    // under way and nothing more is reported.
    const Caught<void> started = co_await caught(std::move(starting));
    if (!life || m_closing)
        co_return;
    if (started.isFailure()) {
        failStart(korvel::errorText(started.exceptionOrNull()));
        co_return;
    }
    m_window->show();
    publishBounds();
    bool accepted = false;
    try {
        // Only a plain JSON true counts as acceptance. Any other answer, or an exception, leaves
        // the flag false, and the window closes rather than play on without a host.
        accepted = m_channel.invokeMethod(QStringLiteral("pipReady"), toJson(snapshot())) == Json(true);
    } catch (...) {
    }
    if (!accepted) {
        disposeAndClose();
        co_return;
    }
    // Set together with the start of the state timer; finish relies on it to know whether the
    // timer has to be started again after a refused restore.
    m_hostReady = true;
    Q_EMIT hostReadyChanged();
    m_stateTimer = m_options.timers->periodic(m_options.statePeriod, [this, life] {
        if (life)
            publishState();
    });
}

// The window shows once the player has drawn its first frame, or after the
// limit anyway. The frame is the renderer's: a hidden window draws nothing.
QCoro::Task<> PipChildWindow::waitForFirstFrame() {
    VideoFrameSource* renderer = m_player->videoController();
    if (!renderer)
        co_return;
    auto drawn = std::make_shared<Latch>();
    // frameReady comes from the renderer's thread, so the connection is queued and the latch opens
    // on the thread it lives on.
    connect(
        renderer, &VideoFrameSource::frameReady, drawn.get(), [drawn] { drawn->open(); },
        Qt::QueuedConnection);
    // A renderer destroyed before its first frame also ends the wait, which would otherwise last
    // for the full limit.
    connect(renderer, &QObject::destroyed, drawn.get(), [drawn] { drawn->open(); });
    auto waiting = latchOpenedWithin(drawn, m_options.firstFrameLimit, m_options.timers);
    co_await std::move(waiting);
}

// Can run before startPlayback has connected the channel, for example when the arguments do not
// parse, so it connects first. An error while sending is dropped, as the window closes either way.
void PipChildWindow::failStart(const QString& message) {
    m_errorText = message;
    Q_EMIT errorTextChanged();
    try {
        m_channel.connect();
        m_channel.invokeMethod(
            QStringLiteral("pipFailed"),
            Json{{"sessionId", toStdString(m_request.sessionId)}, {"message", toStdString(message)}});
    } catch (...) {
    }
    disposeAndClose();
}

DesktopPipPlaybackState PipChildWindow::snapshot() const {
    DesktopPipPlaybackState state;
    state.sessionId = m_request.sessionId;
    // Until its playback has started, the window stands where and as it was
    // handed over: a way out taken while it still opens its file gives the
    // host back what it had, not the paused player of the opening.
    if (!m_initialized) {
        state.positionMs = m_request.positionMs;
        state.playing = m_request.playing;
        state.volume = m_request.volume;
        state.rate = m_request.rate;
        return state;
    }
    // With the player gone, the session id is the one field filled in; the others keep their
    // defaults.
    if (!m_player || m_player->disposed())
        return state;
    state.durationMs = m_player->durationMs();
    state.completed = m_player->completed();
    state.positionMs = desktopPipSnapshotPosition(state.completed, state.durationMs, m_player->positionMs());
    state.playing = m_player->playing();
    state.volume = m_player->volume();
    state.rate = m_player->rate();
    return state;
}

void PipChildWindow::publishState() {
    if (!m_initialized || m_closing)
        return;
    // A call that arrives while a send is still running only leaves a mark. However many arrive,
    // one further send follows, with a snapshot taken afresh. A failed send is dropped, and the
    // next timer tick sends a newer state.
    if (m_stateInFlight) {
        m_statePending = true;
        return;
    }
    m_stateInFlight = true;
    try {
        m_channel.invokeMethod(QStringLiteral("pipState"), toJson(snapshot()));
    } catch (...) {
    }
    m_stateInFlight = false;
    if (m_statePending && m_initialized && !m_closing) {
        m_statePending = false;
        publishState();
    }
}

void PipChildWindow::publishBounds() {
    if (m_closing || !m_window)
        return;
    // Follows the same scheme as publishState. The geometry is read at sending time, so the
    // repeated call reports where the window ended up rather than each step between. Unlike
    // states, bounds do not wait for m_initialized.
    if (m_boundsInFlight) {
        m_boundsPending = true;
        return;
    }
    m_boundsInFlight = true;
    const QRect bounds = m_window->geometry();
    try {
        m_channel.invokeMethod(QStringLiteral("pipBounds"),
                               Json{{"sessionId", toStdString(m_request.sessionId)},
                                    {"left", bounds.x()},
                                    {"top", bounds.y()},
                                    {"width", bounds.width()},
                                    {"height", bounds.height()}});
    } catch (...) {
    }
    m_boundsInFlight = false;
    if (m_boundsPending && !m_closing) {
        m_boundsPending = false;
        publishBounds();
    }
}

void PipChildWindow::seekToRatio(double x, double width) {
    if (!m_player || m_player->disposed())
        return;
    // With a duration of 200000 ms, a ratio of 0.25 seeks to 50000 ms.
    const auto target = qint64(double(m_player->durationMs()) * desktopPipSeekRatio(x, width));
    safeCall(m_player->seek(target), this);
}

// For callers that cannot wait for the exit, such as the window's destroyed handler.
void PipChildWindow::detachFinish(DesktopPipExitAction action) {
    detach(finish(action), this);
}

void PipChildWindow::stopSending() {
    if (m_stateTimer)
        m_stateTimer->cancel();
    if (m_boundsTimer)
        m_boundsTimer->cancel();
    m_stateTimer.reset();
    m_boundsTimer.reset();
    // Clearing the marks matters as much as cancelling the timers: a send still running would
    // otherwise repeat itself when it returns.
    m_statePending = false;
    m_boundsPending = false;
}

// Ends the session by the given action. Gives false when another exit is already under way and
// true once the window has closed or no longer exists. When the hand-off fails, the window goes
// back to working order and the error is thrown to the caller.
QCoro::Task<bool> PipChildWindow::finish(DesktopPipExitAction action) {
    if (m_closing)
        co_return false;
    const Lifetime life(this);
    m_closing = true;
    stopSending();
    // Taken before pausing, so "playing" tells how playback stood at the end.
    const DesktopPipPlaybackState last = snapshot();
    const QString method = desktopPipExitMethod(action);
    if (m_player && !m_player->disposed())
        safeCall(m_player->pause(), this);
    const QString sessionId = m_request.sessionId;
    // Captures copies and checks life first, since it may run after a wait during which the window
    // was destroyed. The host's answer counts as consent only if it is a plain true.
    auto announce = [this, life, method, last]() -> QCoro::Task<bool> {
        if (!life)
            co_return false;
        co_return m_channel.invokeMethod(method, toJson(last)) == Json(true);
    };
    auto declined = [method, sessionId](const QString& reason) {
        appLogger().warning(QStringLiteral("[DesktopPiP] WARNING host declined ") + method +
                            QStringLiteral("; closing anyway: session=") + sessionId +
                            QStringLiteral(" reason=") + reason);
    };
    auto handing = handOffDesktopPipTerminal(action, announce, declined, m_options.timers);
    const Caught<void> handed = co_await caught(std::move(handing));
    if (!life)
        co_return true;
    if (handed.isSuccess()) {
        disposeAndClose();
        co_return true;
    }
    // A refused restore leaves the window as it was.
    m_closing = false;
    // Resumes only what the pause above interrupted; a video already paused at the time of the
    // request stays paused.
    if (last.playing && m_player && !m_player->disposed())
        safeCall(m_player->play(), this);
    if (m_initialized && m_hostReady)
        m_stateTimer = m_options.timers->periodic(m_options.statePeriod, [this, life] {
            if (life)
                publishState();
        });
    std::rethrow_exception(handed.exceptionOrNull());
}

// Carries out a request from the host by method name. An unknown name is answered with JSON null,
// and errors from a replacement or a refused restore go on to the caller.
QCoro::Task<Json> PipChildWindow::handleWindowMethod(QString method, Json arguments) {
    if (method == QLatin1String("replacePlayback")) {
        if (!arguments.is_object())
            throw std::invalid_argument("Missing desktop PiP replacement request");
        auto replacing = replacePlayback(desktopPipLaunchRequestFromJson(arguments));
        co_return toJson(co_await std::move(replacing));
    }
    if (method == QLatin1String("requestRestore") || method == QLatin1String("requestClose")) {
        auto finishing =
            finish(method == QLatin1String("requestRestore") ? DesktopPipExitAction::restoreOverlay
                                                             : DesktopPipExitAction::close);
        co_await std::move(finishing);
        // Also answered when finish returned false, that is, when another exit had already begun.
        co_return Json(true);
    }
    if (method == QLatin1String("prepareForQuit")) {
        // Leaves the window closing but not disposed, so the host can collect the state now and
        // send disposeForQuit later. From here on, no updates are sent and no other exit can
        // start.
        if (!m_closing) {
            m_closing = true;
            stopSending();
        }
        // Taken before the pause, so the playing flag tells how playback stood when the request
        // came.
        const DesktopPipPlaybackState state = snapshot();
        if (m_player && !m_player->disposed()) {
            auto pausing = m_player->pause();
            co_await std::move(pausing);
        }
        co_return toJson(state);
    }
    if (method == QLatin1String("disposeForQuit") || method == QLatin1String("window_close")) {
        disposeAndClose();
        co_return Json(true);
    }
    co_return Json(nullptr);
}

// Loads another file into the existing player, throwing if a step fails. The decoding mode is set
// before the open so that it applies to the new file. An empty state is returned if the window
// disappears during one of the waits.
QCoro::Task<DesktopPipPlaybackState> PipChildWindow::switchPlayback(std::shared_ptr<MediaPlayer> player,
                                                                   DesktopPipLaunchRequest request) {
    const Lifetime life(this);
    auto pausing = player->pause();
    co_await std::move(pausing);
    auto decoding = player->setHwdec(hwdecValue(request.hardwareDecode));
    co_await std::move(decoding);
    if (!life)
        co_return DesktopPipPlaybackState{};
    auto opening = openRequest(request);
    co_await std::move(opening);
    if (!life)
        co_return DesktopPipPlaybackState{};
    auto seeking = seekToRequestedPosition(request.positionMs);
    co_await std::move(seeking);
    if (!life)
        co_return DesktopPipPlaybackState{};
    // Adopted only after the seek has settled, so a file that fails to open or to seek leaves the
    // session describing the earlier one.
    m_request = request;
    Q_EMIT fileNameChanged();
    if (request.playing) {
        auto playing = m_player->play();
        co_await std::move(playing);
    }
    if (!life)
        co_return DesktopPipPlaybackState{};
    publishState();
    co_return snapshot();
}

QCoro::Task<DesktopPipPlaybackState> PipChildWindow::replacePlayback(DesktopPipLaunchRequest request) {
    // The replacement must belong to the session already running here and name a file; otherwise
    // it is refused before the current playback is touched.
    if (!m_initialized || m_closing || request.sessionId != m_request.sessionId ||
        request.sourcePath.isEmpty())
        throw StateError(QStringLiteral("Desktop PiP replacement does not own this session"));
    const Lifetime life(this);
    const DesktopPipLaunchRequest kept = m_request;
    const DesktopPipPlaybackState before = snapshot();
    // The window's player stays alive through the replacement, whatever becomes of the window.
    const std::shared_ptr<MediaPlayer> player = m_player;
    auto switching = switchPlayback(player, request);
    Caught<DesktopPipPlaybackState> switched = co_await caught(std::move(switching));
    if (switched.isSuccess())
        co_return std::move(switched).dataOrThrow();
    if (!life)
        std::rethrow_exception(switched.exceptionOrNull());
    // Back to the file that played, where and as it played when the replacement began.
    const DesktopPipLaunchRequest back =
        kept.copyWith(before.positionMs, before.playing, before.volume, before.rate);
    // An error on the way back is swallowed, so the caller receives the reason the replacement
    // failed. If the earlier file was at 61000 ms, it is reopened and sought there, not to the
    // position it was launched with.
    try {
        auto reopening = openRequest(back);
        co_await std::move(reopening);
        auto seeking = seekToRequestedPosition(back.positionMs);
        co_await std::move(seeking);
        if (life) {
            // Needed because the failure may have come from play, after switchPlayback had already
            // adopted the new request.
            m_request = kept;
            Q_EMIT fileNameChanged();
            if (before.playing) {
                auto playing = m_player->play();
                co_await std::move(playing);
            }
        }
    } catch (...) {
    }
    std::rethrow_exception(switched.exceptionOrNull());
}

// Several paths can lead here, for instance a failed start followed by a close request, so
// repeated calls do nothing. m_closing is set before the window hides, and the host is told
// nothing from here; callers that have something to report send it first, before the channel is
// disconnected.
void PipChildWindow::disposeAndClose() {
    if (m_disposed)
        return;
    m_disposed = true;
    m_closing = true;
    stopSending();
    if (m_player)
        m_player->dispose();
    m_channel.disconnect();
    if (m_window)
        m_window->hide();
    // Not now: this may run inside one of the window's own handlers.
    deleteLater();
}

} // namespace korvel
