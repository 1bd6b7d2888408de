/*
 * Runs one picture-in-picture session at a time in a child window. open() creates the window and
 * waits on a latch until it plays; the child reports back through handleIncoming. m_coordinator
 * holds the session's id, phase and last state, and step() announces a change of phase. An
 * accepted exit message moves the session to finishing, waits for the window to go, hands the
 * state to onEvent and returns to idle through completeTerminal. Coroutines check the service's
 * lifetime, the phase or the session again after waiting, because a quit, a cancel or a vanished
 * window can come in between.
 */
#include "features/player/presentation/desktop_pip_window_service.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/active_work_activity.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/json_fields.h"
#include "core/utils/required_port.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_errors.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/player/domain/media_player.h"
#include "features/player/presentation/latch_opened.h"
#include "features/player/presentation/pip_child_window.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QUuid>

namespace korvel {

namespace {

constexpr auto readyLimit = std::chrono::seconds(10);
constexpr auto quitStepLimit = std::chrono::seconds(1);
constexpr auto idleCheck = std::chrono::milliseconds(20);
constexpr auto idleLimit = std::chrono::seconds(3);
constexpr auto probeFallbackWait = std::chrono::milliseconds(500);

// Anything but a JSON object gives no state, which handleIncoming answers with null and
// replacePlayback treats as an error.
std::optional<DesktopPipPlaybackState> stateFrom(const Json& arguments) {
    if (!arguments.is_object())
        return std::nullopt;
    return desktopPipPlaybackStateFromJson(arguments);
}

} // namespace

DesktopPipWindowService::DesktopPipWindowService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    constexpr const char* owner = "DesktopPipWindowService";
    requiredPort(m_options.players, owner, "PlayerFactory");
    requiredPort(m_options.timers, owner, "TimerSource");
    requiredPort(m_options.hostWindow, owner, "PlayerHostWindow");
}

DesktopPipWindowService::~DesktopPipWindowService() {
    // A window torn down with its service hands nothing back: the shell may be gone.
    m_quitting = true;
    onEvent = {};
    onState = {};
    if (m_ready)
        m_ready->open();
    // Deleting the window sets off windowListChanged; m_quitting, set above, keeps that from
    // treating it as a vanished child.
    delete m_child.data();
}

PipChildWindow* DesktopPipWindowService::child() const {
    return m_child.data();
}

QString DesktopPipWindowService::createSessionId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A finishing session may still have its window on the way out, so the caller decides whether that
// counts.
bool DesktopPipWindowService::blocksHostSurface(bool includeFinishing) const {
    switch (phase()) {
    case DesktopPipSessionPhase::starting:
    case DesktopPipSessionPhase::active:
        return true;
    case DesktopPipSessionPhase::finishing:
        return includeFinishing;
    case DesktopPipSessionPhase::idle:
        return false;
    }
    return false;
}

// Runs one change on the coordinator and returns whether it was accepted. The signal goes out
// before step() returns, so a directly connected slot runs before the caller's clean-up: in
// completeTerminal it sees the new phase while child() may still be set.
template <class Step> bool DesktopPipWindowService::step(Step&& change) {
    const DesktopPipSessionPhase before = phase();
    const bool changed = change(m_coordinator);
    if (phase() != before)
        Q_EMIT phaseChanged();
    return changed;
}

// Drops the record of the window without closing it. With m_hasChild false, its later destruction
// is no longer taken for a vanished child.
void DesktopPipWindowService::forgetChild() {
    m_hasChild = false;
    m_child.clear();
    m_childBounds.reset();
}

// Returns once the child plays, or throws the reason it did not after trying to close the window
// and free the session. A call that the coordinator refuses throws before the running session's
// request and latch are touched.
QCoro::Task<> DesktopPipWindowService::open(DesktopPipLaunchRequest request) {
    const QString sessionId = request.sessionId;
    if (!step([&](auto& c) { return c.begin(sessionId); }))
        throw StateError(QStringLiteral("A desktop PiP session is already active"));
    const Lifetime life(this);
    m_request = request;
    m_readyFailure.reset();
    // Made before the window, so that a child reporting ready as soon as it starts finds it. The
    // local copy keeps the latch alive when m_ready is reset.
    auto ready = std::make_shared<Latch>();
    m_ready = ready;
    QElapsedTimer stopwatch;
    stopwatch.start();
    auto spawning = runCatching<void>([&]() -> QCoro::Task<> {
        std::optional<QPointF> center;
        const std::optional<QRect> host = m_options.hostWindow->bounds();
        // A host at 100,100 sized 800 by 600 gives a centre of 500,400; without a host window the
        // centre stays empty and opening goes on.
        if (host)
            center = QPointF(host->x() + host->width() / 2.0, host->y() + host->height() / 2.0);
        else
            appLogger().debug(QStringLiteral("Desktop PiP host bounds unavailable: no main window"));
        // The window may still send when the service is gone; the lifetime check then answers null
        // instead of touching a dead object.
        DesktopPipEventChannel channel([this, life](const QString& method, const Json& arguments) -> Json {
            return life ? handleIncoming(method, arguments) : Json(nullptr);
        });
        PipChildWindow::Options childOptions;
        childOptions.players = m_options.players;
        childOptions.timers = m_options.timers;
        childOptions.statePeriod = m_options.statePeriod;
        auto* child = new PipChildWindow(desktopPipWindowArgumentsText(request, center),
                                         std::move(childOptions), std::move(channel));
        m_child = child;
        m_hasChild = true;
        connect(child, &QObject::destroyed, this, &DesktopPipWindowService::windowListChanged);
        child->start(m_options.view);
        auto waiting = latchOpenedWithin(ready, readyLimit, m_options.timers);
        if (!co_await std::move(waiting))
            throw ProcessTimeoutException(readyLimit);
        if (!life)
            co_return;
        // An open latch only says that waiting is over: besides pipReady, a failure, a cancel, a
        // vanished window or a quit opens it. These checks tell which, a stored failure first, and
        // only an active phase with this id counts as ready.
        if (m_readyFailure)
            throw StateError(*m_readyFailure);
        if (phase() != DesktopPipSessionPhase::active || !isCurrent(sessionId))
            throw DesktopPipStartupCancelledException("Desktop PiP startup was cancelled");
        appLogger().info(QStringLiteral("Desktop PiP ready: session=%1 duration_ms=%2")
                             .arg(sessionId)
                             .arg(stopwatch.elapsed()));
        m_ready.reset();
    });
    const Caught<void> spawned = co_await std::move(spawning);
    if (spawned.isSuccess())
        co_return;
    const std::exception_ptr failure = spawned.exceptionOrNull();
    // With the service gone its members are off limits; only the exception is left to pass on.
    if (!life)
        std::rethrow_exception(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const DesktopPipStartupCancelledException&) {
        appLogger().info(QStringLiteral("Desktop PiP startup cancelled: session=") + sessionId);
    } catch (...) {
        appLogger().error(QStringLiteral("Desktop PiP spawn failed"), LogError(failure));
    }
    // A failure to close is swallowed so that the caller gets the reason the start failed.
    try {
        auto closing = closeFailedWindow();
        co_await std::move(closing);
    } catch (...) {
    }
    if (life) {
        step([&](auto& c) { return c.finish(sessionId); });
        m_ready.reset();
        m_request.reset();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> DesktopPipWindowService::closeFailedWindow() {
    if (!m_hasChild)
        co_return;
    if (m_child) {
        auto disposing = invokeChild(QStringLiteral("disposeForQuit"));
        co_await std::move(disposing);
    }
    forgetChild();
}

QCoro::Task<Json> DesktopPipWindowService::invokeChild(QString method, Json arguments) {
    PipChildWindow* child = m_child;
    if (!child)
        throw StateError(QStringLiteral("The desktop PiP window is gone"));
    auto handling = child->handleWindowMethod(std::move(method), std::move(arguments));
    co_return co_await std::move(handling);
}

// The answer tells the child what became of its message: null for an unknown method or a state
// that cannot be read, false for one refused, true for one accepted. Bounds and failure reports
// get true even when they are ignored.
Json DesktopPipWindowService::handleIncoming(const QString& method, const Json& arguments) {
    if (method == QLatin1String("pipReady")) {
        const std::optional<DesktopPipPlaybackState> state = stateFrom(arguments);
        if (!state)
            return nullptr;
        // A latch already open turns away a second pipReady. The phase becomes active before the
        // latch opens, because open() checks it on waking.
        if (!m_ready || m_ready->isOpen() || !step([&](auto& c) { return c.markReady(*state); }))
            return false;
        m_ready->open();
        return true;
    }
    if (method == QLatin1String("pipState")) {
        const std::optional<DesktopPipPlaybackState> state = stateFrom(arguments);
        if (!state)
            return nullptr;
        if (!m_coordinator.update(*state))
            return false;
        if (onState) {
            // An exception from the host's handler is logged and goes no further; the child still
            // gets true.
            try {
                onState(*state);
            } catch (...) {
                appLogger().error(QStringLiteral("Desktop PiP state handler failed"),
                                  LogError(std::current_exception()));
            }
        }
        return true;
    }
    for (const DesktopPipExitAction action :
         {DesktopPipExitAction::restoreOverlay, DesktopPipExitAction::openPlayer,
          DesktopPipExitAction::close}) {
        if (method != desktopPipExitMethod(action))
            continue;
        const std::optional<DesktopPipPlaybackState> state = stateFrom(arguments);
        if (!state)
            return nullptr;
        return emitTerminal(action, *state);
    }
    if (method == QLatin1String("pipBounds")) {
        childBoundsReported(arguments);
        return true;
    }
    if (method == QLatin1String("pipFailed")) {
        childFailed(arguments);
        return true;
    }
    return nullptr;
}

void DesktopPipWindowService::childBoundsReported(const Json& arguments) {
    if (!arguments.is_object() || !isCurrent(JsonLenient::textOr(arguments, "sessionId")))
        return;
    using namespace JsonFields;
    const std::optional<double> left = optionalNumber(arguments, "left");
    const std::optional<double> top = optionalNumber(arguments, "top");
    const std::optional<double> width = optionalNumber(arguments, "width");
    const std::optional<double> height = optionalNumber(arguments, "height");
    if (left && top && width && height)
        m_childBounds = QRectF(*left, *top, *width, *height).toRect();
}

void DesktopPipWindowService::childFailed(const Json& arguments) {
    if (!arguments.is_object() || !isCurrent(JsonLenient::textOr(arguments, "sessionId")) || !m_ready ||
        m_ready->isOpen())
        return;
    // A string is used as it is, null becomes "PiP failed", and anything else is written out as
    // JSON, so the number 404 gives "404".
    const Json& message = JsonLenient::memberOrNull(arguments, "message");
    m_readyFailure = message.is_null()
                         ? QStringLiteral("PiP failed")
                         : (message.is_string() ? jsonString(message) : toQString(message.dump()));
    m_ready->open();
}

bool DesktopPipWindowService::emitTerminal(DesktopPipExitAction action,
                                           const DesktopPipPlaybackState& state) {
    if (!step([&](auto& c) { return c.beginFinish(state); }))
        return false;
    // With no one to hand off to, there is no reason to wait for the window, and the session ends
    // here.
    if (!onEvent) {
        completeTerminal(state.sessionId);
        return true;
    }
    // The child has its answer before the host's hand-off runs.
    detach(dispatchTerminalAfterChildTeardown(DesktopPipEvent{state, action}), this);
    return true;
}

QCoro::Task<> DesktopPipWindowService::dispatchTerminalAfterChildTeardown(DesktopPipEvent event) {
    const Lifetime life(this);
    const QString sessionId = event.state.sessionId;
    auto tearingDown = waitForChildTeardown(sessionId);
    co_await std::move(tearingDown);
    if (!life)
        co_return;
    // A quit may have ended the session during the wait, so phase and id are checked again before
    // the host is told.
    if (phase() == DesktopPipSessionPhase::finishing && isCurrent(sessionId) && onEvent) {
        try {
            auto handing = onEvent(event);
            co_await std::move(handing);
        } catch (...) {
            appLogger().error(QStringLiteral("Desktop PiP deferred terminal handoff failed: session=") +
                                  sessionId,
                              LogError(std::current_exception()));
        }
        if (!life)
            co_return;
    }
    // Reached after a failed hand-off too, so an error in the host does not leave the session in
    // finishing.
    if (phase() == DesktopPipSessionPhase::finishing)
        completeTerminal(sessionId);
}

// Both outcomes return normally, so a window that does not go only delays the hand-off until the
// probe gives up.
QCoro::Task<> DesktopPipWindowService::waitForChildTeardown(QString sessionId) {
    if (!m_hasChild || !isCurrent(sessionId))
        co_return;
    const Lifetime life(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    auto present = [this, life] { return life && m_child; };
    auto wait = [this, life](std::chrono::milliseconds limit) -> QCoro::Task<> {
        if (!life)
            co_return;
        auto waiting = waitForWindowChange(limit);
        co_await std::move(waiting);
    };
    auto probing = waitForDesktopPipChildTeardown(present, wait);
    const bool gone = co_await std::move(probing);
    // Uses locals only, as the service may be gone after the wait.
    const QString line = QStringLiteral(" session=%1 duration_ms=%2").arg(sessionId).arg(stopwatch.elapsed());
    if (gone)
        appLogger().info(QStringLiteral("Desktop PiP child teardown confirmed:") + line);
    else
        appLogger().warning(QStringLiteral("Desktop PiP child teardown timed out:") + line);
}

QCoro::Task<> DesktopPipWindowService::waitForWindowChange(std::chrono::milliseconds limit) {
    Lifetime life(this);
    auto change = std::make_shared<Latch>();
    m_windowChange = change;
    auto waiting = latchOpenedWithin(change, limit, m_options.timers);
    co_await std::move(waiting);
    if (!life)
        co_return;
    // A later wait may have put its own latch in m_windowChange, which must not be cleared from
    // here.
    if (m_windowChange == change)
        m_windowChange.reset();
}

void DesktopPipWindowService::windowListChanged() {
    if (m_windowChange)
        m_windowChange->open();
    reapVanishedChild();
}

// A window gone without saying how ends its session as a close with the
// last state it reported; one gone before it played fails its start.
void DesktopPipWindowService::reapVanishedChild() {
    if (!m_hasChild || m_quitting || m_child)
        return;
    const std::optional<QString> sessionId = m_coordinator.sessionId();
    if (!sessionId)
        return;
    if (phase() == DesktopPipSessionPhase::starting) {
        if (m_ready && !m_ready->isOpen()) {
            // The reason is stored before the latch opens, so open() finds it on waking and does
            // the clean-up itself.
            m_readyFailure = QStringLiteral("The picture-in-picture window closed before it played");
            m_ready->open();
        }
        return;
    }
    const std::optional<DesktopPipPlaybackState> last = m_coordinator.lastState();
    // A session already finishing stops here: its exit came first, and that path completes it.
    if (phase() != DesktopPipSessionPhase::active || !last ||
        !step([&](auto& c) { return c.beginFinish(*last); }))
        return;
    appLogger().warning(
        QStringLiteral("Desktop PiP window vanished without a terminal message; session closed: session=") +
        *sessionId);
    detach(closeVanishedSession(DesktopPipEvent{*last, DesktopPipExitAction::close}), this);
}

// There is no wait for teardown here, the window being gone already. The session is completed even
// if onEvent fails, and the failure is kept in a local so that it can be logged without the
// service.
QCoro::Task<> DesktopPipWindowService::closeVanishedSession(DesktopPipEvent event) {
    const Lifetime life(this);
    Caught<void> handed = Caught<void>::success(std::monostate{});
    if (onEvent) {
        auto handing = hookTask(onEvent, event);
        handed = co_await caught(std::move(handing));
    }
    if (life)
        completeTerminal(event.state.sessionId);
    if (handed.isFailure())
        appLogger().error(QStringLiteral("Desktop PiP vanished-child check failed"),
                          LogError(handed.exceptionOrNull()));
}

// A session still starting is cancelled here. Otherwise the child is only asked to restore, so the
// session may still be running when this returns; waitUntilIdle() waits for its end.
QCoro::Task<> DesktopPipWindowService::requestTerminal() {
    const std::optional<QString> sessionId = m_coordinator.sessionId();
    if (sessionId && step([&](auto& c) { return c.cancelStart(*sessionId); })) {
        // open() wakes, finds the session not active and ends it as cancelled.
        if (m_ready && !m_ready->isOpen())
            m_ready->open();
        co_return;
    }
    if (!m_hasChild || !m_child || phase() == DesktopPipSessionPhase::idle)
        co_return;
    auto restoring = invokeChild(QStringLiteral("requestRestore"));
    co_await std::move(restoring);
}

QCoro::Task<> DesktopPipWindowService::waitUntilIdle() {
    const Lifetime life(this);
    const std::shared_ptr<TimerSource> timers = m_options.timers;
    // Counts sleeps, not clock time: 150 sleeps of 20 ms make 3000 ms, and the next check throws.
    // If the service goes away the loop just ends.
    for (auto waited = std::chrono::milliseconds::zero(); life && isActive(); waited += idleCheck) {
        if (waited >= idleLimit)
            throw DesktopPipIdleTimeoutException(idleLimit);
        auto sleeping = timers->delay(idleCheck);
        co_await std::move(sleeping);
    }
}

// If finish() refuses, nothing is cleared: a late call must not wipe the window and request of
// another session.
void DesktopPipWindowService::completeTerminal(const QString& sessionId) {
    if (!step([&](auto& c) { return c.finish(sessionId); }))
        return;
    forgetChild();
    m_ready.reset();
    m_request.reset();
    appLogger().info(QStringLiteral("Desktop PiP session finished: session=") + sessionId);
}

QCoro::Task<DesktopPipPlaybackState>
DesktopPipWindowService::replacePlayback(DesktopPipLaunchRequest request) {
    if (!m_child || phase() != DesktopPipSessionPhase::active || !isCurrent(request.sessionId))
        throw StateError(QStringLiteral("No matching active desktop PiP session"));
    Lifetime life(this);
    auto replacing = invokeChild(QStringLiteral("replacePlayback"), toJson(request));
    const std::optional<DesktopPipPlaybackState> state = stateFrom(co_await std::move(replacing));
    if (!life)
        throw StateError(QStringLiteral("Desktop PiP returned a stale replacement state"));
    if (!state || !m_coordinator.update(*state))
        throw StateError(QStringLiteral("Desktop PiP returned a stale replacement state"));
    // Stored only after the child's state was accepted, so a failed replacement keeps the old
    // request.
    m_request = request;
    co_return *state;
}

// Asks the child for a final state and then to close, each with a limit of one second. A step that
// fails or runs late is logged and the next one goes on, so a stuck child cannot hold up the quit.
QCoro::Task<std::optional<DesktopPipPlaybackState>> DesktopPipWindowService::disposeForQuit() {
    m_quitting = true;
    Lifetime life(this);
    const std::optional<QString> sessionId = m_coordinator.sessionId();
    std::optional<DesktopPipPlaybackState> result = m_coordinator.lastState();
    if (m_hasChild && m_child) {
        try {
            auto preparing =
                withTimeLimit(invokeChild(QStringLiteral("prepareForQuit")), quitStepLimit, m_options.timers);
            const Json reply = co_await std::move(preparing);
            result = selectDesktopPipQuitState(result, stateFrom(reply), sessionId);
        } catch (...) {
            appLogger().warning(QStringLiteral("Desktop PiP final snapshot failed: ") +
                                errorText(std::current_exception()));
        }
        if (!life)
            co_return result;
        // Checked again, as the window may have gone during the wait.
        if (m_child) {
            bool cleaned = false;
            try {
                auto disposing = withTimeLimit(invokeChild(QStringLiteral("disposeForQuit")), quitStepLimit,
                                               m_options.timers);
                co_await std::move(disposing);
                cleaned = true;
            } catch (...) {
                appLogger().warning(QStringLiteral("Desktop PiP quit cleanup failed: ") +
                                    errorText(std::current_exception()));
            }
            if (!life)
                co_return result;
            // A window that did not go in time at least leaves the screen.
            if (!cleaned && m_child && m_child->window())
                m_child->window()->hide();
        }
    }
    if (!life)
        co_return result;
    // A state is returned only for the session that was on when the quit began.
    if (result && (!sessionId || result->sessionId != *sessionId))
        result.reset();
    // An open() still waiting wakes to a phase that is not active, either starting or idle, and
    // ends as cancelled.
    if (m_ready && !m_ready->isOpen())
        m_ready->open();
    if (sessionId)
        step([&](auto& c) { return c.finish(*sessionId); });
    forgetChild();
    m_ready.reset();
    m_request.reset();
    // Reset so that a window lost in a later session is noticed again.
    m_quitting = false;
    co_return result;
}

} // namespace korvel
