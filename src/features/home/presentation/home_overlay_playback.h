#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/domain/playback_surface.h"

#include <QCoroTask>
#include <QList>

namespace korvel {

// The window's floating players, as the home screen's lists reach them.
class HomeOverlayPlayback {
public:
    virtual ~HomeOverlayPlayback() = default;
    // Plays a download on the active overlay player; rows fall back to the
    // right panel when it answers anything but routed.
    virtual QCoro::Task<PlaybackSurfaceRouteOutcome> routeToActiveOverlay(DownloadEntity download) = 0;
    // The full-window image viewer, on a download among its carousel.
    virtual void openImageViewer(const DownloadEntity& download, const QList<DownloadEntity>& carousel) = 0;
};

} // namespace korvel
