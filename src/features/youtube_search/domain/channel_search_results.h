#pragma once

#include "features/youtube_search/domain/youtube_search_result.h"

#include <QList>

namespace korvel {

// One channel result per channel: channel rows as they are, videos standing
// in for their channel, duplicates merged where they first appeared.
QList<YouTubeSearchResult> channelSearchResults(const QList<YouTubeSearchResult>& results);

} // namespace korvel
