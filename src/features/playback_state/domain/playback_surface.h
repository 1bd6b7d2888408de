#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/domain/host_player.h"

#include <memory>
#include <optional>

namespace korvel {

// Who owns playback: the floating players, the picture-in-picture window,
// a full player screen or the download detail panel's player.
enum class PlaybackSurfaceKind { miniPlayer, pictureInPicture, expanded, rightPanel };

// How a request to play on the active overlay ended; superseded means a
// newer request took over, which counts as success.
enum class PlaybackSurfaceRouteOutcome { routed, superseded, unavailable, failed };
// "routed", "superseded", "unavailable" or "failed", for log lines.
QString playbackSurfaceRouteOutcomeName(PlaybackSurfaceRouteOutcome outcome);
inline bool routeTookPlace(PlaybackSurfaceRouteOutcome outcome) {
    return outcome == PlaybackSurfaceRouteOutcome::routed ||
           outcome == PlaybackSurfaceRouteOutcome::superseded;
}

// The name the floating video's player is registered under: "pip_video_" and the media key.
QString floatingVideoPlayerName(const QString& mediaKey);
// The name the audio mini player's player is registered under: "mini_audio_" and the media key.
QString audioMiniPlayerName(const QString& mediaKey);

// The floating video: its player, its download and the session it is bound to.
struct MiniVideoPlayerState {
    std::shared_ptr<PipPlayer> player;
    DownloadEntity download;
    QString mediaKey;
    qint64 startPositionMs = 0;
    std::optional<QString> pipSessionId;

    // Copies with one field replaced; the others, the session included, stay.
    MiniVideoPlayerState copyWithPosition(qint64 positionMs) const;
    MiniVideoPlayerState copyWithDesktopPipSession(std::optional<QString> sessionId) const;
    bool operator==(const MiniVideoPlayerState&) const = default;
};

// What a full player screen gives back when it closes itself: where its
// player stood, whether it played, and whether the surface it came from
// should start its own player again there (false once handed on).
struct PlayerHandoffResult {
    qint64 positionMs = 0;
    bool playing = false;
    bool resume = true;
    bool operator==(const PlayerHandoffResult&) const = default;
};

// The audio mini player: its player, its download and the artwork it shows.
struct MiniPlayerState {
    std::shared_ptr<PipPlayer> player;
    DownloadEntity download;
    QString mediaKey;
    std::optional<QString> thumbnail;
    bool operator==(const MiniPlayerState&) const = default;
};

} // namespace korvel
