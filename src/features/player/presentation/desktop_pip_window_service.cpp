#include "features/player/presentation/desktop_pip_window_service.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/active_work_activity.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/latch.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/pip_child_window.h"

#include <QElapsedTimer>
#include <QUuid>

namespace korvel {

namespace {

constexpr auto readyLimit = std::chrono::seconds(10);
constexpr auto teardownLimit = std::chrono::milliseconds(750);

QCoro::Task<bool> waitFor(std::shared_ptr<Latch> latch)
{
    auto opened = latch->wait();
    co_await std::move(opened);
    co_return true;
}

} // namespace

DesktopPipWindowService::DesktopPipWindowService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

DesktopPipWindowService::~DesktopPipWindowService()
{
    // A window torn down with its service hands nothing back: the shell may be gone.
    m_quitting = true;
    onEvent = {};
    onState = {};
    if (m_ready)
        m_ready->open();
    delete m_child.data();
}

PipChildWindow* DesktopPipWindowService::child() const { return m_child.data(); }

QString DesktopPipWindowService::createSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool DesktopPipWindowService::blocksHostSurface(bool includeFinishing) const
{
    switch (m_phase) {
    case DesktopPipSessionPhase::starting:
    case DesktopPipSessionPhase::active: return true;
    case DesktopPipSessionPhase::finishing: return includeFinishing;
    case DesktopPipSessionPhase::idle: return false;
    }
    return false;
}

void DesktopPipWindowService::setPhase(DesktopPipSessionPhase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void DesktopPipWindowService::endSession()
{
    m_sessionId.reset();
    m_child.clear();
    m_ready.reset();
    m_readyFailure.reset();
    setPhase(DesktopPipSessionPhase::idle);
}

QCoro::Task<> DesktopPipWindowService::open(DesktopPipLaunchRequest request)
{
    if (m_phase != DesktopPipSessionPhase::idle)
        throw StateError(QStringLiteral("A desktop PiP session is already active"));
    QPointer<DesktopPipWindowService> self(this);
    const QString sessionId = request.sessionId;
    m_sessionId = sessionId;
    m_lastState.reset();
    m_readyFailure.reset();
    setPhase(DesktopPipSessionPhase::starting);
    auto ready = std::make_shared<Latch>();
    m_ready = ready;
    QElapsedTimer stopwatch;
    stopwatch.start();
    std::exception_ptr failure;
    try {
        PipChildWindow::Host host;
        host.ready = [self](const DesktopPipPlaybackState& state) { return self && self->childReady(state); };
        host.state = [self](const DesktopPipPlaybackState& state) {
            if (self)
                self->childState(state);
        };
        host.terminal = [self](DesktopPipExitAction action, const DesktopPipPlaybackState& state) {
            return self && self->childTerminal(action, state);
        };
        host.failed = [self](const QString& id, const QString& message) {
            if (self)
                self->childFailed(id, message);
        };
        host.rememberedPlacement = [self](const QString& screen) -> std::optional<QRect> {
            if (!self || !self->m_placements.contains(screen))
                return std::nullopt;
            return self->m_placements.value(screen);
        };
        host.rememberPlacement = [self](const QString& screen, const QRect& placement) {
            if (self)
                self->m_placements.insert(screen, placement);
        };
        auto* child = new PipChildWindow(request, m_options.createPlayer(request.hardwareDecode), std::move(host),
                                         m_options.timers, m_options.statePeriod);
        m_child = child;
        connect(child, &QObject::destroyed, this, [self, sessionId] {
            if (self)
                self->childGone(sessionId);
        });
        child->start(m_options.view);
        auto waiting = withTimeLimit(waitFor(ready), readyLimit, m_options.timers);
        co_await std::move(waiting);
        if (!self)
            co_return;
        if (m_readyFailure)
            throw StateError(*m_readyFailure);
        if (m_phase != DesktopPipSessionPhase::active || !isCurrent(sessionId))
            throw DesktopPipStartupCancelledException("Desktop PiP startup was cancelled");
        appLogger().info(QStringLiteral("Desktop PiP ready: session=%1 duration_ms=%2").arg(sessionId).arg(stopwatch.elapsed()));
        m_ready.reset();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        std::rethrow_exception(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const DesktopPipStartupCancelledException&) {
        appLogger().info(QStringLiteral("Desktop PiP startup cancelled: session=") + sessionId);
    } catch (...) {
        appLogger().error(QStringLiteral("Desktop PiP spawn failed"), LogError(failure));
    }
    if (PipChildWindow* child = m_child)
        child->disposeForQuit();
    if (isCurrent(sessionId))
        endSession();
    std::rethrow_exception(failure);
}

bool DesktopPipWindowService::childReady(const DesktopPipPlaybackState& state)
{
    if (m_phase != DesktopPipSessionPhase::starting || !isCurrent(state.sessionId) || !m_ready || m_ready->isOpen())
        return false;
    m_lastState = state;
    setPhase(DesktopPipSessionPhase::active);
    m_ready->open();
    return true;
}

void DesktopPipWindowService::childState(const DesktopPipPlaybackState& state)
{
    if (m_phase != DesktopPipSessionPhase::active || !isCurrent(state.sessionId))
        return;
    m_lastState = state;
    if (!onState)
        return;
    try {
        onState(state);
    } catch (...) {
        appLogger().error(QStringLiteral("Desktop PiP state handler failed"), LogError(std::current_exception()));
    }
}

void DesktopPipWindowService::childFailed(const QString& sessionId, const QString& message)
{
    if (!isCurrent(sessionId) || !m_ready || m_ready->isOpen())
        return;
    m_readyFailure = message.isEmpty() ? QStringLiteral("PiP failed") : message;
    m_ready->open();
}

bool DesktopPipWindowService::childTerminal(DesktopPipExitAction action, const DesktopPipPlaybackState& state)
{
    if (m_phase != DesktopPipSessionPhase::active || !isCurrent(state.sessionId))
        return false;
    m_lastState = state;
    setPhase(DesktopPipSessionPhase::finishing);
    if (!onEvent) {
        completeTerminal(state.sessionId);
        return true;
    }
    // The child has its answer before the host's hand-off runs.
    detach(dispatchAfterTeardown(DesktopPipEvent{state, action}), this);
    return true;
}

QCoro::Task<> DesktopPipWindowService::dispatchAfterTeardown(DesktopPipEvent event)
{
    QPointer<DesktopPipWindowService> self(this);
    const QString sessionId = event.state.sessionId;
    if (PipChildWindow* child = m_child) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        QPointer<PipChildWindow> watched(child);
        auto gone = std::make_shared<Latch>();
        connect(child, &QObject::destroyed, gone.get(), [gone] { gone->open(); });
        try {
            auto waiting = withTimeLimit(waitFor(gone), teardownLimit, m_options.timers);
            co_await std::move(waiting);
        } catch (...) {
        }
        if (!self)
            co_return;
        if (watched)
            appLogger().warning(QStringLiteral("Desktop PiP child teardown timed out: session=%1 duration_ms=%2")
                                    .arg(sessionId)
                                    .arg(stopwatch.elapsed()));
        else
            appLogger().info(QStringLiteral("Desktop PiP child teardown confirmed: session=%1 duration_ms=%2")
                                 .arg(sessionId)
                                 .arg(stopwatch.elapsed()));
    }
    if (m_phase == DesktopPipSessionPhase::finishing && isCurrent(sessionId) && onEvent) {
        try {
            auto handing = onEvent(event);
            co_await std::move(handing);
        } catch (...) {
            appLogger().error(QStringLiteral("Desktop PiP deferred terminal handoff failed: session=") + sessionId,
                              LogError(std::current_exception()));
        }
        if (!self)
            co_return;
    }
    if (m_phase == DesktopPipSessionPhase::finishing)
        completeTerminal(sessionId);
}

void DesktopPipWindowService::childGone(const QString& sessionId)
{
    if (m_quitting || !isCurrent(sessionId))
        return;
    // A window gone before it played fails its start at once.
    if (m_phase == DesktopPipSessionPhase::starting) {
        childFailed(sessionId, QStringLiteral("The picture-in-picture window closed before it played"));
        return;
    }
    // A window that went without saying how ends as a close with its last state.
    if (m_phase != DesktopPipSessionPhase::active)
        return;
    appLogger().warning(QStringLiteral("Desktop PiP window vanished without a terminal message; session closed: session=")
                        + sessionId);
    DesktopPipPlaybackState last = m_lastState.value_or(DesktopPipPlaybackState{});
    last.sessionId = sessionId;
    childTerminal(DesktopPipExitAction::close, last);
}

QCoro::Task<> DesktopPipWindowService::requestTerminal()
{
    if (m_phase == DesktopPipSessionPhase::starting) {
        // open() wakes, finds the session not active and ends it as cancelled.
        if (m_ready && !m_ready->isOpen())
            m_ready->open();
        co_return;
    }
    if (m_phase != DesktopPipSessionPhase::idle && m_child)
        m_child->requestRestore();
}

void DesktopPipWindowService::completeTerminal(const QString& sessionId)
{
    if (!isCurrent(sessionId) || m_phase == DesktopPipSessionPhase::idle)
        return;
    endSession();
    appLogger().info(QStringLiteral("Desktop PiP session finished: session=") + sessionId);
}

QCoro::Task<> DesktopPipWindowService::replacePlayback(QString sourcePath, QString fileName, qint64 positionMs)
{
    PipChildWindow* child = m_child;
    if (m_phase != DesktopPipSessionPhase::active || !child)
        throw StateError(QStringLiteral("No desktop PiP session is playing"));
    auto replacing = child->replace(std::move(sourcePath), std::move(fileName), positionMs);
    co_await std::move(replacing);
}

QCoro::Task<std::optional<DesktopPipPlaybackState>> DesktopPipWindowService::disposeForQuit()
{
    if (!m_sessionId)
        co_return std::nullopt;
    m_quitting = true;
    const QString sessionId = *m_sessionId;
    std::optional<DesktopPipPlaybackState> result = m_lastState;
    if (PipChildWindow* child = m_child) {
        // The window's own reading is newer than its last message.
        const DesktopPipPlaybackState snapshot = child->snapshot();
        if (snapshot.sessionId == sessionId && child->initialized())
            result = snapshot;
        child->disposeForQuit();
    }
    if (result && result->sessionId != sessionId)
        result.reset();
    if (m_ready && !m_ready->isOpen())
        m_ready->open();
    endSession();
    m_quitting = false;
    co_return result;
}

} // namespace korvel
