#pragma once

#include <QList>
#include <optional>

namespace korvel {

// Turns a player's stream of "completed" flags into one event per completion.
class PlayerCompletionEdgeGate final {
public:
    // True exactly once per rising edge.
    bool accept(bool completed)
    {
        if (!completed) {
            m_latched = false;
            return false;
        }
        if (m_latched)
            return false;
        m_latched = true;
        return true;
    }
    void reset() { m_latched = false; }

private:
    bool m_latched = false;
};

// Where to put the play queue back after an advance that could not be
// played: nothing when there was no previous item, when something else has
// moved the queue since, or when the previous item is no longer queued.
std::optional<int> playbackQueueRollbackIndex(qint64 advancedId, std::optional<qint64> currentId,
                                              const QList<qint64>& queuedIds, std::optional<qint64> previousId);

} // namespace korvel
