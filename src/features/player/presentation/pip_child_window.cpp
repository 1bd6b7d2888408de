#include "features/player/presentation/pip_child_window.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/player/data/mpv_player.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

namespace korvel {

namespace {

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
                               std::shared_ptr<TimerSource> timers, std::chrono::milliseconds statePeriod,
                               QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_player(std::move(player))
    , m_host(std::move(host))
    , m_timers(std::move(timers))
    , m_statePeriod(statePeriod)
{
}

PipChildWindow::~PipChildWindow()
{
    m_closing = true;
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

QQuickWindow* PipChildWindow::window() const { return m_window; }

void PipChildWindow::start(const QUrl& view)
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(this)}});
    m_engine->load(view);
    if (!m_engine->rootObjects().isEmpty())
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
    if (m_window) {
        // A window destroyed under a running session ends it as a close.
        connect(m_window, &QObject::destroyed, this, [this] {
            if (m_closing)
                return;
            appLogger().warning(QStringLiteral("[DesktopPiP] window vanished; closing session: session=")
                                + m_request.sessionId);
            if (m_initialized)
                finish(DesktopPipExitAction::close);
            else
                disposeAndClose();
        });
    }
    detach(initialize(), this);
}

// On the display under the pointer: where the user last left the window on
// that display when it still fits there, else 16 px inside the bottom-right
// corner of its work area.
void PipChildWindow::placeWindow()
{
    QQuickWindow* shown = window();
    if (!shown)
        return;
    shown->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        shown->resize(windowSize);
        return;
    }
    shown->setScreen(screen);
    const QRect area = screen->availableGeometry();
    const std::optional<QRect> remembered = m_host.rememberedPlacement
                                                ? m_host.rememberedPlacement(screen->name())
                                                : std::nullopt;
    if (remembered && area.contains(*remembered)) {
        shown->setGeometry(*remembered);
        return;
    }
    shown->resize(windowSize);
    shown->setPosition(area.right() + 1 - edgeInset - windowSize.width(),
                       area.bottom() + 1 - edgeInset - windowSize.height());
}

void PipChildWindow::rememberPlacement()
{
    QQuickWindow* shown = window();
    if (!shown || !shown->screen() || !m_host.rememberPlacement)
        return;
    // Wayland gives clients no global positions: only the size is worth keeping there.
    QRect placement = shown->geometry();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        placement = QRect({}, placement.size());
    m_host.rememberPlacement(shown->screen()->name(), placement);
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
        auto tracks = selectDesktopPipTracks(m_player, m_request.audioTrack, m_request.subtitleTrack);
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
    m_stateTimer = m_timers->periodic(m_statePeriod, [self] {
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

QCoro::Task<> PipChildWindow::replace(QString sourcePath, QString fileName, qint64 positionMs)
{
    if (m_closing || !m_initialized)
        throw StateError(QStringLiteral("The picture-in-picture window is not playing"));
    QPointer<PipChildWindow> self(this);
    const std::shared_ptr<MpvPlayer> player = m_player;
    m_request.sourcePath = sourcePath;
    m_request.fileName = fileName;
    Q_EMIT fileNameChanged();
    auto opening = player->open(sourcePath);
    co_await std::move(opening);
    if (positionMs > 0) {
        auto seeking = player->seek(positionMs);
        co_await std::move(seeking);
    }
    if (!self || m_closing)
        co_return;
    auto playing = player->play();
    co_await std::move(playing);
}

void PipChildWindow::disposeAndClose()
{
    m_closing = true;
    m_stateTimer.reset();
    if (QQuickWindow* shown = window()) {
        if (m_hostReady)
            rememberPlacement();
        shown->hide();
    }
    // Not now: this may run inside one of the window's own handlers.
    deleteLater();
}

} // namespace korvel
