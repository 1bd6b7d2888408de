#pragma once

#include "core/platform/timer_source.h"
#include "core/utils/json.h"
#include "features/playback_state/domain/desktop_pip_protocol.h"
#include "features/player/presentation/player_host_ports.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class Latch;
class MediaPlayer;
class PipChildWindow;

// The main window's side of the one picture-in-picture window: it starts the
// session, waits up to 10 s for the window to play, follows its messages,
// hands the final state to the shell once the window has gone, and ends the
// session at quit. Messages arrive as JSON and are decoded strictly.
class DesktopPipWindowService final : public QObject, public DesktopPipWindow {
    Q_OBJECT
public:
    struct Options {
        // The window's players, with the request's hardware decode switch.
        std::shared_ptr<PlayerFactory> players;
        std::shared_ptr<TimerSource> timers;
        // The main window, whose display the window opens on.
        std::shared_ptr<PlayerHostWindow> hostWindow;
        // How often the window reports its playback state.
        std::chrono::milliseconds statePeriod = std::chrono::milliseconds(500);
        QUrl view = QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Player/PictureInPictureWindow.qml"));
    };

    explicit DesktopPipWindowService(Options options, QObject* parent = nullptr);
    ~DesktopPipWindowService() override;

    // The shell's hooks: once per session after the window has gone, and
    // every state message of the current session.
    std::function<QCoro::Task<>(DesktopPipEvent)> onEvent;
    std::function<void(const DesktopPipPlaybackState&)> onState;

    bool isActive() const override { return phase() != DesktopPipSessionPhase::idle; }
    QString createSessionId() override;
    QCoro::Task<> open(DesktopPipLaunchRequest request) override;
    QCoro::Task<> requestTerminal() override;
    void completeTerminal(const QString& sessionId) override;
    // Completes once no session is left; fails after 3 s.
    QCoro::Task<> waitUntilIdle();
    // The last playback of the window (none without a session), and the session ended.
    QCoro::Task<std::optional<DesktopPipPlaybackState>> disposeForQuit();
    // The running window plays another file in the same session; answers its
    // new state. Throws without a matching active session, for a stale answer,
    // or with the window's failure (it went back to the file it played).
    QCoro::Task<DesktopPipPlaybackState> replacePlayback(DesktopPipLaunchRequest request);
    // The request the window plays now: the launch request or the last replacement.
    const std::optional<DesktopPipLaunchRequest>& currentRequest() const { return m_request; }

    // The host's floating video stays hidden while this holds.
    bool blocksHostSurface(bool includeFinishing) const;
    DesktopPipSessionPhase phase() const { return m_coordinator.phase(); }
    const std::optional<DesktopPipPlaybackState>& lastState() const { return m_coordinator.lastState(); }
    // Where the window last said it stands on screen (left, top, right, bottom).
    const std::optional<QRect>& childBounds() const { return m_childBounds; }
    PipChildWindow* child() const;

    // The window's calls on the shared channel; throws for a message that does not decode.
    Json handleIncoming(const QString& method, const Json& arguments);

Q_SIGNALS:
    void phaseChanged();

private:
    template <class Step> bool step(Step&& change);
    bool emitTerminal(DesktopPipExitAction action, const DesktopPipPlaybackState& state);
    void childFailed(const Json& arguments);
    void childBoundsReported(const Json& arguments);
    void windowListChanged();
    void reapVanishedChild();
    // Hands the vanished window's close to the owner, then ends the session.
    QCoro::Task<> closeVanishedSession(DesktopPipEvent event);
    QCoro::Task<> dispatchTerminalAfterChildTeardown(DesktopPipEvent event);
    QCoro::Task<> waitForChildTeardown(QString sessionId);
    QCoro::Task<> waitForWindowChange(std::chrono::milliseconds limit);
    QCoro::Task<Json> invokeChild(QString method, Json arguments = nullptr);
    QCoro::Task<> closeFailedWindow();
    void forgetChild();
    bool isCurrent(const QString& sessionId) const { return m_coordinator.sessionId() == sessionId; }

    Options m_options;
    DesktopPipSessionCoordinator m_coordinator;
    std::optional<DesktopPipLaunchRequest> m_request;
    // The window's controller: kept from its creation until the session ends,
    // whether or not the window itself is still there.
    bool m_hasChild = false;
    QPointer<PipChildWindow> m_child;
    std::shared_ptr<Latch> m_ready;
    std::optional<QString> m_readyFailure;
    std::optional<QRect> m_childBounds;
    std::shared_ptr<Latch> m_windowChange;
    bool m_quitting = false;
};

} // namespace korvel
