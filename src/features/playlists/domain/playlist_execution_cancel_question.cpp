/*
 * Works out the counts for a cancel confirmation, preferring the counts of written items over the
 * totals the execution expects.
 */
#include "features/playlists/domain/playlist_execution_cancel_question.h"

namespace korvel {

std::optional<PlaylistExecutionCancelQuestion>
playlistExecutionCancelQuestion(const PlaylistExecutionSession& execution,
                                const PlaylistExecutionCancellationSummary& summary)
{
    std::optional<qint64> expected = execution.resolvedTotal;
    if (!expected)
        expected = execution.selectionMode == PlaylistExecutionSelectionMode::explicitSelection
                       ? std::optional<qint64>(execution.selectedVideoIds.size())
                       : execution.reportedTotal;
    std::optional<qint64> total;
    if (summary.itemCount >= 1)
        total = summary.itemCount;
    else if (expected && *expected >= 1)
        total = expected;
    // With 12 items, 5 completed and 7 cancellable, the answer is 7, 5 and 12. An unknown total
    // leaves this empty, which does not equal 0, so the question is still asked, without those
    // numbers.
    const std::optional<qint64> remaining = summary.itemCount >= 1 ? std::optional(summary.cancellableCount) : total;
    if (remaining == 0)
        return std::nullopt;
    return PlaylistExecutionCancelQuestion{remaining, summary.completedCount, total};
}

} // namespace korvel
