#pragma once

#include "core/platform/timer_source.h"
#include "features/player/data/mpv_player.h"
#include "features/playback_state/desktop_pip_protocol.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace korvel {

// The picture-in-picture window: a small always-on-top window in a UI engine
// of its own, playing one video with a player of its own. It tells its host
// when it plays, how playback goes, and how the user ends it; then it
// disposes its player and deletes itself.
class PipChildWindow final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the picture-in-picture service")
    Q_PROPERTY(korvel::MpvPlayer* player READ player CONSTANT)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(QVariantMap labels READ labels CONSTANT)
    Q_PROPERTY(bool initialized READ initialized NOTIFY initializedChanged)
    Q_PROPERTY(bool hostReady READ hostReady NOTIFY hostReadyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    // The host's side of the channel; ready and terminal answer whether the
    // host took the message.
    struct Host {
        std::function<bool(const DesktopPipPlaybackState&)> ready;
        std::function<void(const DesktopPipPlaybackState&)> state;
        std::function<bool(DesktopPipExitAction, const DesktopPipPlaybackState&)> terminal;
        std::function<void(const QString& sessionId, const QString& message)> failed;
        // Where the window was last left on a display (by screen name), and
        // where it is left now.
        std::function<std::optional<QRect>(const QString& screen)> rememberedPlacement;
        std::function<void(const QString& screen, const QRect& placement)> rememberPlacement;
    };

    PipChildWindow(DesktopPipLaunchRequest request, std::shared_ptr<MpvPlayer> player, Host host,
                   std::shared_ptr<TimerSource> timers, std::chrono::milliseconds statePeriod,
                   QObject* parent = nullptr);
    ~PipChildWindow() override;

    // Loads the window and starts playback; the host hears "ready" or "failed".
    void start(const QUrl& view);

    MpvPlayer* player() const { return m_player.get(); }
    QString fileName() const { return m_request.fileName; }
    QVariantMap labels() const;
    bool initialized() const { return m_initialized; }
    bool hostReady() const { return m_hostReady; }
    QString errorText() const { return m_errorText; }
    QQuickWindow* window() const;
    const QString& sessionId() const { return m_request.sessionId; }

    DesktopPipPlaybackState snapshot() const;

    // The user's three ways out, and the host's.
    Q_INVOKABLE void backToApp() { finish(DesktopPipExitAction::restoreOverlay); }
    Q_INVOKABLE void openPlayer() { finish(DesktopPipExitAction::openPlayer); }
    Q_INVOKABLE void close() { finish(DesktopPipExitAction::close); }
    void requestRestore() { finish(DesktopPipExitAction::restoreOverlay); }
    // At quit: no announcement, the window goes at once.
    void disposeForQuit();
    // The play queue moved on: the next file plays in the window from
    // `positionMs`. Throws when it cannot be played.
    QCoro::Task<> replace(QString sourcePath, QString fileName, qint64 positionMs);

Q_SIGNALS:
    void fileNameChanged();
    void initializedChanged();
    void hostReadyChanged();
    void errorTextChanged();

private:
    QCoro::Task<> initialize();
    void placeWindow();
    void rememberPlacement();
    void publishState();
    void finish(DesktopPipExitAction action);
    void disposeAndClose();

    DesktopPipLaunchRequest m_request;
    std::shared_ptr<MpvPlayer> m_player;
    Host m_host;
    std::shared_ptr<TimerSource> m_timers;
    std::chrono::milliseconds m_statePeriod;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<TimerSource::Handle> m_stateTimer;
    bool m_initialized = false;
    bool m_hostReady = false;
    bool m_closing = false;
    QString m_errorText;
};

} // namespace korvel
