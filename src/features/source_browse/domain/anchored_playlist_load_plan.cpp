/*
 * Works out which page holds the video a playlist was opened at, then checks the loaded ids
 * against that video. A missing index, or one below 1, keeps the first page, positions 1 to 20.
 */
#include "features/source_browse/domain/anchored_playlist_load_plan.h"

namespace korvel {

AnchoredPlaylistLoadPlan AnchoredPlaylistLoadPlan::fromHint(const SourceInputHint& hint) {
    AnchoredPlaylistLoadPlan plan;
    plan.anchor = hint.anchor;
    if (hint.anchor && hint.anchor->index && *hint.anchor->index > 0) {
        // Index 45 gives page 44 / 20 + 1 = 3, covering positions 41 to 60; index 40 is still on
        // page 2.
        plan.pageNumber = (*hint.anchor->index - 1) / kPageSize + 1;
        plan.firstPosition = (plan.pageNumber - 1) * kPageSize + 1;
        plan.lastPosition = plan.firstPosition + kPageSize - 1;
    }
    return plan;
}

PlaylistAnchorReconciliation AnchoredPlaylistLoadPlan::reconcileLoadedIds(const QStringList& ids) const {
    if (!anchor)
        return PlaylistAnchorReconciliation::unanchored;
    if (!anchor->index)
        return PlaylistAnchorReconciliation::pinnedAnchorRequired;
    // For index 45 on the page starting at 41 the offset is 4. An offset outside the loaded ids,
    // as on a short page, cannot confirm the index.
    const qsizetype offset = qsizetype(*anchor->index) - firstPosition;
    if (offset < 0 || offset >= ids.size())
        return PlaylistAnchorReconciliation::pinnedAnchorRequired;
    return ids.at(offset) == anchor->videoId ? PlaylistAnchorReconciliation::trustedIndex
                                             : PlaylistAnchorReconciliation::pinnedAnchorRequired;
}

} // namespace korvel
