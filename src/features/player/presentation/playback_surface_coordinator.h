#pragma once

#include "features/player/presentation/player_host_ports.h"
#include "features/player/presentation/playback_surface_switch_queue.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace korvel {

class DesktopPipWindowService;
class FloatingVideoHost;
class TimerSource;
class WatchProgressService;

// The overlay a request is routed to.
enum class PlaybackOverlaySurface { none, inAppMini, desktopPictureInPicture };

// Plays a download on the overlay that owns playback, if one does: the audio
// mini player and the floating video take it into their own player, the
// picture-in-picture window replaces its playback, and a song that arrives
// while the window plays ends the window first. The media left behind keeps
// its resume point. Switches run one at a time; one overtaken before its
// turn answers superseded. With no overlay the answer is unavailable and
// nothing is touched.
class PlaybackSurfaceCoordinator final : public QObject {
    Q_OBJECT
public:
    struct Services {
        QPointer<FloatingVideoHost> floating;
        QPointer<DesktopPipWindowService> window;
        std::shared_ptr<WatchProgressService> progress;
        // The user's hardware decoding switch, applied before a video opens.
        std::shared_ptr<PlayerSettings> settings;
        std::shared_ptr<TimerSource> timers;
    };

    explicit PlaybackSurfaceCoordinator(Services services, QObject* parent = nullptr);

    // With `restartIfSame`, the download already playing starts again from
    // zero; without, it only plays on.
    QCoro::Task<PlaybackSurfaceRouteOutcome> routeToActiveOverlay(DownloadEntity download,
                                                                  bool restartIfSame = false);

private:
    PlaybackOverlaySurface target() const;
    QCoro::Task<bool> replaceInAppMini(DownloadEntity download, bool restartIfSame);
    QCoro::Task<bool> replaceDesktopPipVideo(DownloadEntity download, bool restartIfSame);
    QCoro::Task<bool> restoreDesktopPipThenReplaceMini(DownloadEntity download);
    // Whether the audio mini player, or the floating video outside a window session, still has `player`.
    bool inAppOverlayHolds(const PipPlayer* player) const;

    Services m_services;
    PlaybackSurfaceSwitchQueue m_queue;
};

} // namespace korvel
