/*
 * Finds the queue position of the item played before an advance, but only while the advanced item
 * is still current; an empty current id never matches.
 */
#include "features/shell/domain/player_completion_edge_gate.h"

namespace korvel {

std::optional<int> playbackQueueRollbackIndex(qint64 advancedId, std::optional<qint64> currentId,
                                              const QList<qint64>& queuedIds, std::optional<qint64> previousId)
{
    if (!previousId || currentId != advancedId)
        return std::nullopt;
    const qsizetype index = queuedIds.indexOf(*previousId);
    if (index < 0)
        return std::nullopt;
    return int(index);
}

} // namespace korvel
