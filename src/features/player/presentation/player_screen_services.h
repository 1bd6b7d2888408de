#pragma once

#include "core/platform/timer_source.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/playback_state/domain/shared_playback_values.h"
#include "features/player/presentation/player_host_ports.h"

#include <memory>

namespace korvel {

class MediaPlayer;
class PlaybackQueueNotifier;
class WatchProgressService;

// The floating players' host as a full-window player screen sees it: the
// player registry, the playback surface, and the screens it opens and closes.
class PlayerScreenHost {
public:
    virtual ~PlayerScreenHost() = default;
    // A new player with the hardware decode setting applied.
    virtual std::shared_ptr<MediaPlayer> createPlayer() = 0;
    virtual void registerPlayer(const QString& name, std::shared_ptr<PipPlayer> player) = 0;
    // Forgets the name without disposing the player.
    virtual void unregisterPlayer(const QString& name) = 0;
    // Forgets the name and disposes its player.
    virtual void disposePlayer(const QString& name) = 0;
    virtual void claimSurface(PlaybackSurfaceKind kind, const QString& mediaKey) = 0;
    // Frees the surface once the frame under way has been drawn.
    virtual void releaseSurface(PlaybackSurfaceKind kind, const QString& mediaKey) = 0;
    // The screen closes itself with its result.
    virtual void close(PlayerHandoffResult result) = 0;
    // The queue moved on to a song or a video: its screen takes this one's place.
    virtual void openAudio(DownloadEntity download) = 0;
    virtual void openVideo(DownloadEntity download) = 0;
};

// What a full-window player screen needs from around it, all required:
// its host, the main window's frames and toasts, resume points and the play
// queue.
struct PlayerScreenServices {
    std::shared_ptr<PlayerScreenHost> host;
    std::shared_ptr<PlayerHostWindow> window;
    std::shared_ptr<WatchProgressService> progress;
    std::shared_ptr<PlaybackQueueNotifier> queue;
    std::shared_ptr<TimerSource> timers;
    // What the screen publishes while it has playback, and the volume and
    // speed its controls share with the other surfaces.
    SharedPlaybackValues playback;
};

} // namespace korvel
