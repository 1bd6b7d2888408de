/*
 * Defines three providers of home list state; each factory ignores its ProviderRef and
 * default-constructs its object, so none depends on another provider and the order in which they
 * are first read does not matter.
 */
#include "features/home/wiring/home_list_state_providers.h"

#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/search_result_actions_host.h"

namespace korvel {

const Provider<BatchSelectionNotifier> batchSelectionProvider(QStringLiteral("batchSelectionProvider"),
                                                              [](ProviderRef&) { return std::make_shared<BatchSelectionNotifier>(); });

const Provider<ActivePlaylistContext> activePlaylistContextProvider(
    QStringLiteral("activePlaylistContextProvider"), [](ProviderRef&) { return std::make_shared<ActivePlaylistContext>(); });

const Provider<SearchResultActionsHost> searchResultActionsHostProvider(
    QStringLiteral("searchResultActionsHostProvider"), [](ProviderRef&) { return std::make_shared<SearchResultActionsHost>(); });

} // namespace korvel
