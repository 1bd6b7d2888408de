#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/youtube_search/data/search_endpoints.h"
#include "features/youtube_search/data/youtube_search_repository.h"

namespace korvel {

class AutocompleteNotifier;
class ProviderContainer;
class RecentSearchesNotifier;
class RecentSearchesService;
class SearchSuggestions;
class YouTubeSearchNotifier;
class YouTubeSearchNotifierFactory;
class YouTubeSearchSources;

// Fails "yt-dlp binary not found" when no managed yt-dlp turns up.
extern const Provider<AsyncValue<YouTubeSearchRepository>> youtubeSearchRepositoryProvider;
// The hosts of the suggestions, the chart and the country guess, as the
// preference names them when the app starts.
extern const Provider<SearchEndpoints> searchEndpointsProvider;
// The suggest endpoint's suggestions.
extern const Provider<SearchSuggestions> youtubeSuggestServiceProvider;
// One suggestion state for every search field.
extern const Provider<AutocompleteNotifier> youtubeAutocompleteProvider;
extern const Provider<RecentSearchesService> recentSearchesServiceProvider;
// Starts loading the list when it is first read.
extern const Provider<RecentSearchesNotifier> recentSearchesProvider;
// The Explore screen's search; it lives as long as the app.
extern const Provider<YouTubeSearchNotifier> youtubeSearchProvider;
// A fresh YouTube search for each search sheet, which disposes it on closing.
extern const Provider<YouTubeSearchNotifierFactory> youtubeSearchDialogProvider;
// What the Explore screen's search, the sheets' searches and the channel
// panel ask: the repositories the container holds at each call.
std::shared_ptr<YouTubeSearchSources> youtubeSearchSources(ProviderContainer& container);

} // namespace korvel
