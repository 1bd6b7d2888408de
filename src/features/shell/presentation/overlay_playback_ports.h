#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/domain/playback_surface.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace korvel {

// The play queue, its routing to the active surface and the watch progress,
// as the hosts of floating players reach them.
class OverlayPlayQueue {
public:
    virtual ~OverlayPlayQueue() = default;
    virtual void markPlaybackEnded(qint64 downloadId) = 0;
    // Advances with repeat and shuffle: the next download or none.
    virtual std::optional<DownloadEntity> next() = 0;
    virtual std::optional<qint64> currentId() const = 0;
    virtual QList<qint64> queuedIds() const = 0;
    virtual void restoreIndex(int index) = 0;
    virtual QCoro::Task<PlaybackSurfaceRouteOutcome> routeToActiveOverlay(DownloadEntity download) = 0;
    virtual void saveResumePoint(qint64 downloadId, qint64 positionMs, qint64 durationMs) = 0;
};

// The view that shows one floating player.
class OverlaySurface {
public:
    virtual ~OverlaySurface() = default;
    // Clears the overlay's state; its player is still registered.
    virtual void clear() = 0;
    // Done once the cleared overlay has left the view.
    virtual QCoro::Task<> waitForUnmount() = 0;
    // Unregisters and disposes the overlay's player for `mediaKey`.
    virtual void disposePlayer(const QString& mediaKey) = 0;
};

} // namespace korvel
