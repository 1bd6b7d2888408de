#include "features/playback_state/domain/playback_surface.h"

#include "features/playback_state/domain/player_overlay_lifecycle_service.h"

namespace korvel {

QString playbackSurfaceRouteOutcomeName(PlaybackSurfaceRouteOutcome outcome) {
    switch (outcome) {
    case PlaybackSurfaceRouteOutcome::routed:
        return QStringLiteral("routed");
    case PlaybackSurfaceRouteOutcome::superseded:
        return QStringLiteral("superseded");
    case PlaybackSurfaceRouteOutcome::unavailable:
        return QStringLiteral("unavailable");
    case PlaybackSurfaceRouteOutcome::failed:
        return QStringLiteral("failed");
    }
    return {};
}

MiniVideoPlayerState MiniVideoPlayerState::copyWithPosition(qint64 positionMs) const
{
    MiniVideoPlayerState copy = *this;
    copy.startPositionMs = positionMs;
    return copy;
}

MiniVideoPlayerState MiniVideoPlayerState::copyWithDesktopPipSession(std::optional<QString> sessionId) const
{
    MiniVideoPlayerState copy = *this;
    copy.pipSessionId = std::move(sessionId);
    return copy;
}

QString floatingVideoPlayerName(const QString& mediaKey) { return PlayerOverlayLifecycleService::videoPipPlayerId(mediaKey); }

QString audioMiniPlayerName(const QString& mediaKey) { return PlayerOverlayLifecycleService::audioMiniPlayerId(mediaKey); }

} // namespace korvel
