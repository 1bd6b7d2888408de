#pragma once

#include "core/platform/timer_source.h"
#include "core/utils/json.h"
#include "features/playback_state/domain/desktop_pip_protocol.h"
#include "features/player/presentation/player_host_ports.h"
#include "features/player/domain/media_player.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class QQmlApplicationEngine;
class QQuickWindow;

namespace korvel {

// The picture-in-picture window's end of the named channel it shares with
// the host: the window calls the host's methods through it once connected.
class DesktopPipEventChannel final {
public:
    using Handler = std::function<Json(const QString& method, const Json& arguments)>;
    explicit DesktopPipEventChannel(Handler host)
        : m_host(std::move(host)) {}

    void connect() { m_connected = true; }
    void disconnect() { m_connected = false; }
    bool connected() const { return m_connected; }
    // The host's answer; throws when not connected or when the host refused
    // the message (one that does not decode).
    Json invokeMethod(const QString& method, const Json& arguments = nullptr) const;

private:
    Handler m_host;
    bool m_connected = false;
};

// The picture-in-picture window: a small always-on-top window in a UI engine
// of its own, created from the JSON text of its window arguments, playing
// one video with a player of its own. It tells the host over the channel
// when it plays, how playback goes, where it stands and how the user ends
// it; then it disposes its player and deletes itself.
class PipChildWindow final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the picture-in-picture service")
    Q_PROPERTY(korvel::MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(bool initialized READ initialized NOTIFY initializedChanged)
    Q_PROPERTY(bool hostReady READ hostReady NOTIFY hostReadyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    struct Options {
        // The window's player, with the request's hardware decode switch.
        std::shared_ptr<PlayerFactory> players;
        std::shared_ptr<TimerSource> timers;
        std::chrono::milliseconds statePeriod = std::chrono::milliseconds(500);
        // How long the window waits for its first frame before it shows.
        std::chrono::milliseconds firstFrameLimit = std::chrono::seconds(5);
    };

    PipChildWindow(QString arguments, Options options, DesktopPipEventChannel channel,
                   QObject* parent = nullptr);
    ~PipChildWindow() override;

    // Decodes the arguments, loads the window and starts playback. Without a
    // request the window stays hidden and goes; a request that does not
    // decode is reported as "pipFailed".
    void start(const QUrl& view);
    // The host's calls on this window's controller.
    QCoro::Task<Json> handleWindowMethod(QString method, Json arguments);

    MediaPlayer* player() const { return m_player.get(); }
    QString fileName() const { return m_request.fileName; }
    // The text the host sent for a label, or the fallback where it sent none.
    Q_INVOKABLE QString label(const QString& key, const QString& fallback) const;
    bool initialized() const { return m_initialized; }
    bool hostReady() const { return m_hostReady; }
    QString errorText() const { return m_errorText; }
    QQuickWindow* window() const;
    const QString& sessionId() const { return m_request.sessionId; }

    DesktopPipPlaybackState snapshot() const;

    // The user's three ways out.
    Q_INVOKABLE void backToApp() { detachFinish(DesktopPipExitAction::restoreOverlay); }
    Q_INVOKABLE void openPlayer() { detachFinish(DesktopPipExitAction::openPlayer); }
    Q_INVOKABLE void close() { detachFinish(DesktopPipExitAction::close); }
    // Seeks to the share x / width of the duration.
    Q_INVOKABLE void seekToRatio(double x, double width);
    Q_INVOKABLE QString timeText(qint64 ms) const { return desktopPipTimeText(ms); }

Q_SIGNALS:
    void fileNameChanged();
    void initializedChanged();
    void hostReadyChanged();
    void errorTextChanged();

private:
    QCoro::Task<> initialize();
    // Opens the request where it asks and waits for its first frame; stops
    // quietly once the window goes or closes.
    QCoro::Task<> startPlayback();
    QCoro::Task<> waitForFirstFrame();
    QCoro::Task<> openRequest(DesktopPipLaunchRequest request);
    QCoro::Task<> seekToRequestedPosition(qint64 positionMs);
    QCoro::Task<DesktopPipPlaybackState> replacePlayback(DesktopPipLaunchRequest request);
    QCoro::Task<DesktopPipPlaybackState> switchPlayback(std::shared_ptr<MediaPlayer> player,
                                                        DesktopPipLaunchRequest request);
    void configureWindow(std::optional<QPointF> hostWindowCenter);
    void watchWindow();
    void publishState();
    void publishBounds();
    void failStart(const QString& message);
    void detachFinish(DesktopPipExitAction action);
    QCoro::Task<bool> finish(DesktopPipExitAction action);
    void stopSending();
    void disposeAndClose();

    QString m_arguments;
    Options m_options;
    DesktopPipEventChannel m_channel;
    DesktopPipLaunchRequest m_request;
    std::shared_ptr<MediaPlayer> m_player;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<TimerSource::Handle> m_stateTimer;
    std::unique_ptr<TimerSource::Handle> m_boundsTimer;
    // At most one state and one bounds send in flight, with one re-run queued.
    bool m_stateInFlight = false;
    bool m_statePending = false;
    bool m_boundsInFlight = false;
    bool m_boundsPending = false;
    bool m_initialized = false;
    bool m_hostReady = false;
    bool m_closing = false;
    // Only makes disposeAndClose run once.
    bool m_disposed = false;
    QString m_errorText;
};

} // namespace korvel
