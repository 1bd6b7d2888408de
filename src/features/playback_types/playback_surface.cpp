/*
 * Gives fixed texts for route outcomes and builds player names from a media key.
 */
#include "features/playback_types/playback_surface.h"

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
    // Reached just by a value outside the enumerators.
    return {};
}

// The prefixes keep the two players of one media apart: key `7` gives `pip_video_7` here and
// `mini_audio_7` below.
QString floatingVideoPlayerName(const QString& mediaKey) { return QStringLiteral("pip_video_") + mediaKey; }

QString audioMiniPlayerName(const QString& mediaKey) { return QStringLiteral("mini_audio_") + mediaKey; }

} // namespace korvel
