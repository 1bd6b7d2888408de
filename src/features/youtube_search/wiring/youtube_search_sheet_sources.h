#pragma once

#include "features/youtube_search/presentation/youtube_search_sheet_opener.h"

namespace korvel {

class ProviderContainer;

// What a search sheet reads from the container, each when it opens.
YouTubeSearchSheetSources youtubeSearchSheetSources(ProviderContainer& container);

} // namespace korvel
