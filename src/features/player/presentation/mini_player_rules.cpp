#include "features/player/presentation/mini_player_rules.h"

#include <algorithm>

namespace korvel {

qint64 miniPlayerSkipTargetMs(qint64 positionMs, qint64 stepMs, qint64 durationMs)
{
    const qint64 target = std::max<qint64>(0, positionMs + stepMs);
    return durationMs > 0 ? std::min(target, durationMs) : target;
}

} // namespace korvel
