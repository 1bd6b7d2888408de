/*
 * Copies a player's position, duration, volume and rate into the shared cells, with defaults when
 * the player throws StateError.
 */
#include "features/playback_state/domain/shared_playback_values.h"

#include "features/download_model/domain/entities/domain_errors.h"
#include "features/playback_state/domain/host_player.h"

namespace korvel {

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
        // The throw may come after some reads succeeded, so all four are reset rather than mixing
        // real values with defaults.
        positionMs = 0;
        durationMs = 0;
        engineVolume = 100;
        rate = 1.0;
    }
    currentMedia->set(path);
    position->set(std::chrono::milliseconds(positionMs));
    duration->set(std::chrono::milliseconds(durationMs));
    // The engine's scale ends at 100, the cell's at 1: 80 becomes 0.8.
    volume->set(engineVolume / 100.0);
    speed->set(rate);
}

} // namespace korvel
