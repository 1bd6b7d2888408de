#pragma once

#include "features/source_browse/domain/source_browse_result.h"
#include "features/download_model/domain/entities/source_input_hint.h"

#include <QStringList>
#include <optional>

namespace korvel {

// Which page of 20 a playlist opened at a video loads first, and whether
// that page confirms the video's position.
struct AnchoredPlaylistLoadPlan {
    static constexpr int kPageSize = 20;

    std::optional<SourceAnchor> anchor;
    int pageNumber = 1;
    // 1-based and inclusive.
    int firstPosition = 1;
    int lastPosition = kPageSize;
    bool operator==(const AnchoredPlaylistLoadPlan&) const = default;

    static AnchoredPlaylistLoadPlan fromHint(const SourceInputHint& hint);
    // ids are the loaded page's canonical ids in position order, the first at firstPosition.
    PlaylistAnchorReconciliation reconcileLoadedIds(const QStringList& ids) const;
};

} // namespace korvel
