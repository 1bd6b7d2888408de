#include "features/playback_state/domain/shared_playback_values.h"

#include "core/providers/provider_container.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/playback_state/domain/host_player.h"
#include "features/playback_state/domain/player_state_providers.h"

namespace korvel {

SharedPlaybackValues SharedPlaybackValues::of(ProviderContainer& container)
{
    SharedPlaybackValues values;
    values.currentMedia = container.readShared(currentMediaProvider);
    values.position = container.readShared(playerPositionProvider);
    values.duration = container.readShared(playerDurationProvider);
    values.volume = container.readShared(playerVolumeProvider);
    values.speed = container.readShared(playbackSpeedProvider);
    values.buffering = container.readShared(isBufferingProvider);
    return values;
}

void SharedPlaybackValues::copyFrom(const PipPlayer& player, const QString& path) const
{
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    double engineVolume = 100;
    double rate = 1.0;
    try {
        positionMs = player.positionMs();
        durationMs = player.durationMs();
        engineVolume = player.volume();
        rate = player.rate();
    } catch (const StateError&) {
        positionMs = 0;
        durationMs = 0;
        engineVolume = 100;
        rate = 1.0;
    }
    currentMedia->set(path);
    position->set(std::chrono::milliseconds(positionMs));
    duration->set(std::chrono::milliseconds(durationMs));
    volume->set(engineVolume / 100.0);
    speed->set(rate);
}

} // namespace korvel
