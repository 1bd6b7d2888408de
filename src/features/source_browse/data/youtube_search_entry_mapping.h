#pragma once

#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/domain/source_browse_entry.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QList>

namespace korvel {

// YouTube search and listing results as page rows.
struct YouTubeSearchEntryMapping final {
    // A channel, a playlist page with a list id, else media.
    static SourceEntryKind entryKind(const YouTubeSearchResult& result);
    // Each result at its own position, its channel as its publisher.
    static QList<SourceBrowseEntry> mapResults(const QList<PositionedValue<YouTubeSearchResult>>& results);
};

} // namespace korvel
