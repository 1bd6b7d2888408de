#pragma once

#include "core/platform/timer_source.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/playback_surface.h"
#include "features/playback_state/shared_playback_values.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

class MpvPlayer;
class PlaybackQueueNotifier;
class WatchProgressService;

// What a full-window player screen needs from around it: the player
// registry and the playback surface (the floating players' host), resume
// points, the play queue, and the screens it opens and closes.
struct PlayerScreenServices {
    std::function<std::shared_ptr<MpvPlayer>()> createPlayer;
    std::shared_ptr<WatchProgressService> progress;
    std::shared_ptr<PlaybackQueueNotifier> queue;
    std::shared_ptr<TimerSource> timers;
    // Resumes after the window's next frame.
    std::function<QCoro::Task<>()> endOfFrame;
    std::function<void(const QString& message)> showError;
    std::function<void(const QString& name, std::shared_ptr<PipPlayer> player)> registerPlayer;
    // Forgets the name without disposing the player.
    std::function<void(const QString& name)> unregisterPlayer;
    // Forgets the name and disposes its player.
    std::function<void(const QString& name)> disposePlayer;
    std::function<void(PlaybackSurfaceKind kind, const QString& mediaKey)> claimSurface;
    // Frees the surface once the frame under way has been drawn.
    std::function<void(PlaybackSurfaceKind kind, const QString& mediaKey)> releaseSurface;
    // The screen closes itself with its result.
    std::function<void(PlayerHandoffResult result)> close;
    // The queue moved on to a song or a video: its screen takes this one's place.
    std::function<void(DownloadEntity download)> openAudio;
    std::function<void(DownloadEntity download)> openVideo;
    // What the screen publishes while it has playback, and the volume and
    // speed its controls share with the other surfaces.
    SharedPlaybackValues playback;
};

} // namespace korvel
