#pragma once

#include "features/playback_state/playback_surface.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace korvel {

class DesktopPipWindowService;
class FloatingVideoHost;

// Plays a download on the overlay player in front: a video inside the
// picture-in-picture window while a session plays, else in the floating
// video, which opens for it; a song in the audio mini player, once the window
// has handed its video back. One switch at a time: a request that a newer one
// overtook while its file was opening shows nothing and answers superseded.
class PlaybackSurfaceCoordinator final : public QObject {
    Q_OBJECT
public:
    struct Services {
        QPointer<FloatingVideoHost> floating;
        QPointer<DesktopPipWindowService> window;
        // Where the download was left, to start there; none from the beginning.
        std::function<std::optional<qint64>(qint64 downloadId)> resumePositionMs;
    };

    explicit PlaybackSurfaceCoordinator(Services services, QObject* parent = nullptr);

    // Only finished video and audio files inside their save folder play here; anything
    // else answers unavailable. With `restartIfSame`, the download already
    // shown starts again from the beginning; without, it is left as it plays.
    QCoro::Task<PlaybackSurfaceRouteOutcome> routeToActiveOverlay(DownloadEntity download,
                                                                  bool restartIfSame = false);

private:
    QCoro::Task<PlaybackSurfaceRouteOutcome> routeAudio(DownloadEntity download, bool restartIfSame,
                                                        quint64 generation);
    // Whether no newer request has come since the one of `generation`.
    std::function<bool()> stillCurrent(quint64 generation) const;
    // How showing the download on `surface` ended; a failure is logged.
    QCoro::Task<PlaybackSurfaceRouteOutcome> showOn(QString surface, QString fileName, QCoro::Task<bool> showing);
    // Asks the window to hand back and waits until it has; false when it did not in time.
    QCoro::Task<bool> endWindowSession();
    QCoro::Task<PlaybackSurfaceRouteOutcome>
    replaceInWindow(MiniVideoPlayerState bound, DownloadEntity download, qint64 startMs, quint64 generation);
    QCoro::Task<PlaybackSurfaceRouteOutcome> openFloating(DownloadEntity download, qint64 startMs,
                                                          quint64 generation);

    Services m_services;
    quint64 m_generation = 0;
};

} // namespace korvel
