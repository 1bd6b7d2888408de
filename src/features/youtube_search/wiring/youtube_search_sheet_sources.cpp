/*
 * Bundles the container lookups a search sheet needs into one struct. It stores CurrentValue
 * handles instead of the objects, so building the bundle does not pin a provider's present value.
 */
#include "features/youtube_search/wiring/youtube_search_sheet_sources.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/youtube_search/wiring/tiktok_author_search_providers.h"
#include "features/youtube_search/wiring/youtube_search_providers.h"

namespace korvel {

YouTubeSearchSheetSources youtubeSearchSheetSources(ProviderContainer& container) {
    // The list is positional, so its order has to match the order in which
    // YouTubeSearchSheetSources takes them.
    return {CurrentValue(container, youtubeSearchDialogProvider),
            CurrentValue(container, tiktokAuthorSearchNotifierFactoryProvider),
            CurrentValue(container, youtubeAutocompleteProvider),
            CurrentValue(container, recentSearchesProvider),
            CurrentValue(container, clockProvider),
            CurrentValue(container, downloadsNotifierProvider),
            CurrentValue(container, downloadProgressRegistryProvider),
            CurrentValue(container, extractionProvider)};
}

} // namespace korvel
