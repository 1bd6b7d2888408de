/*
 * Holds each corner distance between 20 px and the room the window leaves.
 */
#include "features/player/domain/mini_player_positions.h"

#include <algorithm>

namespace korvel {

namespace {

// std::clamp needs ordered bounds: a 300 px window and a 400 px card give -120, raised to 20.
qreal clampMiniPlayerDistance(qreal value, qreal upper) { return std::clamp(value, 20.0, std::max(20.0, upper)); }

} // namespace

QPointF MiniPlayerPositions::clampPosition(QPointF offset, QSizeF window, QSizeF size)
{
    return QPointF(clampMiniPlayerDistance(offset.x(), window.width() - size.width() - 20),
                   clampMiniPlayerDistance(offset.y(), window.height() - size.height() - 20));
}

} // namespace korvel
