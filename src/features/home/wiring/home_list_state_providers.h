#pragma once

#include "core/providers/provider.h"
#include "features/home/presentation/download_history_source.h"

namespace korvel {

class BatchSelectionNotifier;
class SearchResultActionsHost;

// The rows picked in the home list, shared by the list, its batch bar and the shell.
extern const Provider<BatchSelectionNotifier> batchSelectionProvider;

// The playlist group open or playing in the download manager.
extern const Provider<ActivePlaylistContext> activePlaylistContextProvider;

// The home list's operations as the search sheet's rows use them.
extern const Provider<SearchResultActionsHost> searchResultActionsHostProvider;

} // namespace korvel
