/*
 * Stateless arithmetic that limits where a skip lands and how wide the floating video gets.
 */
#include "features/player/presentation/mini_player_rules.h"

#include <algorithm>

namespace korvel {

qint64 miniPlayerSkipTargetMs(qint64 positionMs, qint64 stepMs, qint64 durationMs)
{
    const qint64 target = std::max<qint64>(0, positionMs + stepMs);
    return durationMs > 0 ? std::min(target, durationMs) : target;
}

qreal miniVideoShownWidth(qreal storedWidth, qreal windowWidth)
{
    // std::clamp needs an upper bound no lower than its lower one, hence the floor: a window 200
    // wide gives 240, one 500 wide gives 460.
    const qreal largest = windowWidth - 40 < 240 ? 240 : std::min<qreal>(windowWidth - 40, 640);
    return std::clamp<qreal>(storedWidth, 240, largest);
}

qreal miniVideoResizedWidth(qreal width, qreal growth)
{
    return std::clamp<qreal>(width + growth, 240, 640);
}

} // namespace korvel
