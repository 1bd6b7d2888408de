/*
 * Fills the home screen's store bundle from one provider container. Each CurrentValue here is
 * paired with the provider it reads, while the execution dialog and the mixed batch import gather
 * their own bundles from the same container through their `of` functions. The initializers follow
 * the member order in the header, since C++ initializes members in declaration order whatever the
 * order written here.
 */
#include "features/home/presentation/home_screen_stores.h"

#include "core/providers/app/app_providers.h"
#include "features/capture/presentation/capture_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/home/presentation/download_history_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/shell/presentation/right_panel_notifier.h"

namespace korvel {

HomeScreenState::Stores::Stores(ProviderContainer& container)
    : selection(container, batchSelectionProvider)
    , downloads(container, downloadRepositoryProvider)
    , rightPanel(container, rightPanelProvider)
    , progress(container, downloadProgressRegistryProvider)
    , clock(container, clockProvider)
    , timers(container, timerSourceProvider)
    , presets(container, activePresetProvider)
    , captureCoordinator(container, captureDownloadCoordinatorProvider)
    , executionDialog(HomeExecutionDialogStores::of(container))
    , mixedBatch(HomeMixedBatchImport::Stores::of(container))
{
}

} // namespace korvel
