#pragma once

#include "core/platform/timer_source.h"
#include "features/playback_state/desktop_pip_protocol.h"

#include <QHash>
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
class MpvPlayer;
class PipChildWindow;

// The main window's side of the one picture-in-picture window: it starts the
// session, waits up to 10 s for the window to play, follows its state
// messages, hands the final state to the shell once the window has gone, and
// ends the session at quit.
class DesktopPipWindowService final : public QObject, public DesktopPipWindow {
    Q_OBJECT
public:
    struct Options {
        // A player for the window, with the request's hardware decode switch.
        std::function<std::shared_ptr<MpvPlayer>(bool hardwareDecode)> createPlayer;
        std::shared_ptr<TimerSource> timers;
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

    bool isActive() const override { return m_phase != DesktopPipSessionPhase::idle; }
    QString createSessionId() override;
    QCoro::Task<> open(DesktopPipLaunchRequest request) override;
    QCoro::Task<> requestTerminal() override;
    void completeTerminal(const QString& sessionId) override;
    // The last playback of the window (none without a session), and the session ended.
    QCoro::Task<std::optional<DesktopPipPlaybackState>> disposeForQuit();
    // While the session is active, the window plays the next file of the
    // queue in place of its own; throws otherwise or when the file cannot play.
    QCoro::Task<> replacePlayback(QString sourcePath, QString fileName, qint64 positionMs);

    // The host's floating video stays hidden while this holds.
    bool blocksHostSurface(bool includeFinishing) const;
    DesktopPipSessionPhase phase() const { return m_phase; }
    PipChildWindow* child() const;

Q_SIGNALS:
    void phaseChanged();

private:
    bool childReady(const DesktopPipPlaybackState& state);
    void childState(const DesktopPipPlaybackState& state);
    bool childTerminal(DesktopPipExitAction action, const DesktopPipPlaybackState& state);
    void childFailed(const QString& sessionId, const QString& message);
    void childGone(const QString& sessionId);
    QCoro::Task<> dispatchAfterTeardown(DesktopPipEvent event);
    void setPhase(DesktopPipSessionPhase phase);
    void endSession();
    bool isCurrent(const QString& sessionId) const { return m_sessionId && *m_sessionId == sessionId; }

    Options m_options;
    DesktopPipSessionPhase m_phase = DesktopPipSessionPhase::idle;
    std::optional<QString> m_sessionId;
    std::optional<DesktopPipPlaybackState> m_lastState;
    QPointer<PipChildWindow> m_child;
    std::shared_ptr<Latch> m_ready;
    std::optional<QString> m_readyFailure;
    bool m_quitting = false;
    // Where the user last left the window, per display, for this run.
    QHash<QString, QRect> m_placements;
};

} // namespace korvel
