#pragma once

#include "features/playback_state/domain/playback_surface.h"

#include <QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

// The floating video as the picture-in-picture host moves it in and out of
// the window.
class PipFloatingVideo {
public:
    virtual ~PipFloatingVideo() = default;
    virtual std::optional<MiniVideoPlayerState> state() const = 0;
    virtual void setState(std::optional<MiniVideoPlayerState> state) = 0;
    virtual void claimSurface(PlaybackSurfaceKind kind, const QString& mediaKey) = 0;
    virtual void releaseSurface(PlaybackSurfaceKind kind, const QString& mediaKey) = 0;
    // The floating video's own close: resume point, pause, overlay closed, player disposed.
    virtual QCoro::Task<> close(MiniVideoPlayerState state) = 0;
    // The full player screen, which takes the player over.
    virtual QCoro::Task<> openPlayerScreen(MiniVideoPlayerState state, bool playing) = 0;
};

// The players of the main window, by registry name.
class PipPlayers {
public:
    virtual ~PipPlayers() = default;
    // A new player with the hardware decode setting applied.
    virtual std::shared_ptr<PipPlayer> create() = 0;
    virtual bool hardwareDecodeEnabled() const = 0;
    virtual void registerPlayer(const QString& name, std::shared_ptr<PipPlayer> player) = 0;
    // Takes the player out of the registry without disposing it.
    virtual void unregisterPlayer(const QString& name) = 0;
    virtual void disposePlayer(const QString& name) = 0;
    virtual void dispose(PipPlayer& player) = 0;
};

// The main window and its frames, and the waits between seeks.
class PipMainWindow {
public:
    virtual ~PipMainWindow() = default;
    virtual QCoro::Task<> show() = 0;
    // Done once the window has drawn its next frame.
    virtual QCoro::Task<> endOfFrame() = 0;
    virtual QCoro::Task<> wait(std::chrono::milliseconds delay) = 0;
};

} // namespace korvel
