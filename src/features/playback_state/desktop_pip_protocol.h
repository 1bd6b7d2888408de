#pragma once

#include "features/playback_state/host_player.h"

#include <QMap>
#include <QString>
#include <stdexcept>

namespace korvel {

// What the picture-in-picture window is started with.
struct DesktopPipLaunchRequest {
    QString sessionId;
    QString sourcePath;
    QString fileName;
    qint64 positionMs = 0;
    bool playing = false;
    double volume = 100;
    double rate = 1;
    bool hardwareDecode = false;
    PipTrack audioTrack;
    PipTrack subtitleTrack;
    // The window's texts in the host's language: backToApp, openPlayer, close, openFailed.
    QMap<QString, QString> labels;
};

// The labels every launch request carries.
QMap<QString, QString> desktopPipLabels();

// The window's playback as it reports it.
struct DesktopPipPlaybackState {
    QString sessionId;
    qint64 positionMs = 0;
    bool playing = false;
    double volume = 100;
    double rate = 1;
    qint64 durationMs = 0;
    bool completed = false;
};

enum class DesktopPipExitAction { restoreOverlay, openPlayer, close };

// The end of a session: the window's last playback and where it goes next.
struct DesktopPipEvent {
    DesktopPipPlaybackState state;
    DesktopPipExitAction action = DesktopPipExitAction::close;
};

enum class DesktopPipSessionPhase { idle, starting, active, finishing };

// The host asked the window to end while it was still starting.
class DesktopPipStartupCancelledException final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The picture-in-picture window, a child window with its own player.
class DesktopPipWindow {
public:
    virtual ~DesktopPipWindow() = default;
    // True in every phase but idle.
    virtual bool isActive() const = 0;
    virtual QString createSessionId() = 0;
    // Completes once the window reported ready; throws on failure.
    virtual QCoro::Task<> open(DesktopPipLaunchRequest request) = 0;
    // Cancels a start, or asks the window to hand playback back.
    virtual QCoro::Task<> requestTerminal() = 0;
    virtual void completeTerminal(const QString& sessionId) = 0;
};

} // namespace korvel
