#include "features/player/presentation/pip_child_window.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "features/downloads/domain/entities/domain_errors.h"
#include "features/player/data/mpv_player.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

namespace korvel {

namespace {

constexpr auto statePeriod = std::chrono::milliseconds(500);
constexpr QSize windowSize(400, 225);
constexpr int edgeInset = 16;

QString exitMethod(DesktopPipExitAction action)
{
    switch (action) {
    case DesktopPipExitAction::restoreOverlay: return QStringLiteral("pipRestore");
    case DesktopPipExitAction::openPlayer: return QStringLiteral("pipOpenPlayer");
    case DesktopPipExitAction::close: return QStringLiteral("pipClose");
    }
    return {};
}

} // namespace

PipChildWindow::PipChildWindow(DesktopPipLaunchRequest request, std::shared_ptr<MpvPlayer> player, Host host,
                               std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_player(std::move(player))
    , m_host(std::move(host))
    , m_timers(std::move(timers))
{
}

PipChildWindow::~PipChildWindow()
{
    m_stateTimer.reset();
    // The window and its video item go before the player they draw.
    m_engine.reset();
    m_player->dispose();
}

QVariantMap PipChildWindow::labels() const
{
    QVariantMap labels;
    for (auto it = m_request.labels.cbegin(); it != m_request.labels.cend(); ++it)
        labels.insert(it.key(), it.value());
    return labels;
}

QQuickWindow* PipChildWindow::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
}

void PipChildWindow::start(const QUrl& view)
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(this)}});
    m_engine->load(view);
    detach(initialize(), this);
}

void PipChildWindow::placeWindow()
{
    QQuickWindow* shown = window();
    if (!shown)
        return;
    shown->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    shown->resize(windowSize);
    // 16 px inside the bottom-right corner of the work area under the cursor's screen.
    const QScreen* screen = shown->screen() ? shown->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        shown->setPosition(area.right() + 1 - edgeInset - windowSize.width(),
                           area.bottom() + 1 - edgeInset - windowSize.height());
    }
}

QCoro::Task<> PipChildWindow::initialize()
{
    QPointer<PipChildWindow> self(this);
    std::exception_ptr failure;
    try {
        if (!window())
            throw StateError(QStringLiteral("The picture-in-picture window could not be loaded"));
        placeWindow();
        auto opening = m_player->open(m_request.sourcePath);
        co_await std::move(opening);
        if (!self || m_closing)
            co_return;
        auto tracks = DesktopPipHost::selectReturnTracks(m_player, m_request.audioTrack, m_request.subtitleTrack);
        co_await std::move(tracks);
        auto volume = m_player->setVolume(m_request.volume);
        co_await std::move(volume);
        auto rate = m_player->setRate(m_request.rate);
        co_await std::move(rate);
        std::shared_ptr<TimerSource> timers = m_timers;
        auto settling = settleDesktopPipSeek(m_player, m_request.positionMs,
                                             [timers](std::chrono::milliseconds delay) { return timers->delay(delay); });
        const bool settled = co_await std::move(settling);
        if (!self || m_closing)
            co_return;
        if (!settled)
            throw StateError(QStringLiteral("Desktop PiP seek did not settle at %1ms").arg(m_request.positionMs));
        m_initialized = true;
        Q_EMIT initializedChanged();
        if (m_request.playing) {
            auto playing = m_player->play();
            co_await std::move(playing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closing)
        co_return;
    if (failure) {
        m_errorText = korvel::errorText(failure);
        Q_EMIT errorTextChanged();
        if (m_host.failed)
            m_host.failed(m_request.sessionId, m_errorText);
        disposeAndClose();
        co_return;
    }
    window()->show();
    if (!m_host.ready || !m_host.ready(snapshot())) {
        disposeAndClose();
        co_return;
    }
    m_hostReady = true;
    Q_EMIT hostReadyChanged();
    m_stateTimer = m_timers->periodic(statePeriod, [self] {
        if (self)
            self->publishState();
    });
}

DesktopPipPlaybackState PipChildWindow::snapshot() const
{
    DesktopPipPlaybackState state;
    state.sessionId = m_request.sessionId;
    if (m_player->disposed())
        return state;
    state.durationMs = m_player->durationMs();
    state.completed = m_player->completed();
    // At the end the position is the whole length, whatever the last frame's time.
    state.positionMs = state.completed && state.durationMs > 0 ? state.durationMs : m_player->positionMs();
    state.playing = m_player->playing();
    state.volume = m_player->volume();
    state.rate = m_player->rate();
    return state;
}

void PipChildWindow::publishState()
{
    if (m_initialized && !m_closing && m_host.state)
        m_host.state(snapshot());
}

void PipChildWindow::finish(DesktopPipExitAction action)
{
    if (m_closing)
        return;
    m_closing = true;
    m_stateTimer.reset();
    // Taken before pausing, so "playing" tells how playback stood at the end.
    const DesktopPipPlaybackState last = snapshot();
    if (!m_player->disposed()) {
        try {
            detach(m_player->pause(), this);
        } catch (...) {
        }
    }
    if (!m_host.terminal || !m_host.terminal(action, last))
        appLogger().warning(QStringLiteral("[DesktopPiP] WARNING host declined ") + exitMethod(action)
                            + QStringLiteral("; closing anyway: session=") + m_request.sessionId);
    disposeAndClose();
}

void PipChildWindow::disposeForQuit()
{
    m_closing = true;
    disposeAndClose();
}

void PipChildWindow::disposeAndClose()
{
    m_closing = true;
    m_stateTimer.reset();
    if (QQuickWindow* shown = window())
        shown->hide();
    // Not now: this may run inside one of the window's own handlers.
    deleteLater();
}

} // namespace korvel
