#pragma once

#include "core/network/state_cell.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QList>
#include <optional>

namespace korvel {

class YouTubeExploreNotifier;

// The Explore screen's page, selection and details; it lives as long as the app.
extern const Provider<YouTubeExploreNotifier> youtubeExploreProvider;
// The category chosen on the discovery page, none at first.
extern const Provider<StateCell<std::optional<QString>>> exploreCategoryProvider;
// The chart of the user's country, else the trending listing.
extern const Provider<AsyncValue<QList<YouTubeSearchResult>>> youtubeTrendingProvider;
// The day's four topics, interleaved.
extern const Provider<AsyncValue<QList<YouTubeSearchResult>>> exploreMixedFeedProvider;
// The videos of a category, keyed by its search words.
extern const ProviderFamily<AsyncValue<QList<YouTubeSearchResult>>, QString> categoryVideosProvider;

} // namespace korvel
