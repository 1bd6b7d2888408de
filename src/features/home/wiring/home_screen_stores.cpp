/*
 * Gathers from the provider container what the home screen, its execution dialog, the mixed batch
 * import and the library destinations work with. Most members are made from the container and a
 * provider, not from a finished value. The CSV files and the thumbnail backfill are created on the
 * spot, and the search result host is read at once. Each smaller bundle fills itself through its
 * own `of`, which the larger ones call.
 */
#include "features/home/presentation/home_screen_stores.h"

#include "core/providers/app/app_providers.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/capture/wiring/capture_providers.h"
#include "features/crash_signals/wiring/crash_signals_providers.h"
#include "features/download_list/presentation/photo_thumbnail_backfill.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/download_runtime/wiring/stored_download_rows_provider.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/download_thumbnail_providers.h"
#include "features/executions/wiring/execution_port_providers.h"
#include "features/home/data/download_history_csv_export.h"
#include "features/home/presentation/home_execution_bindings.h"
#include "features/home/wiring/download_history_store_providers.h"
#include "features/home/wiring/home_list_state_providers.h"
#include "features/home/wiring/photo_thumbnails_through_service.h"
#include "features/library/wiring/library_providers.h"
#include "features/playback_state/wiring/watch_progress_provider.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "features/shell/wiring/right_panel_provider.h"
#include "features/youtube_search/wiring/youtube_search_providers.h"

namespace korvel {

namespace {

// The constructor below calls this as `korvel::photoThumbnails`, because there the plain name
// would find the Stores member and not this function.
std::shared_ptr<PhotoThumbnailBackfill> photoThumbnails(ProviderContainer& container) {
    return std::make_shared<PhotoThumbnailBackfill>(
        [thumbnails = CurrentValue(container, downloadThumbnailServiceProvider),
         store = CurrentValue(container, downloadLocalDataSourceProvider)](QList<DownloadEntity> photos) {
            // Service and store are resolved once per batch, so a replaced provider value counts
            // from the next batch on. `ensure` is gone as soon as this returns, while its task may
            // still be running; that works because the coroutine behind it takes both pointers and
            // the photos by value.
            const auto ensure = photoThumbnailsThroughService(thumbnails(), store());
            return ensure(std::move(photos));
        });
}

} // namespace

// No member is initialised from another one, so their order in the class does not matter. Some
// names differ from their source: `downloads` reads userPlaylistsProvider and `presets` reads
// activePresetProvider. `selection` uses the same provider as homeBatchSelection, and
// `searchResultActions` the same host that the search sheet takes its actions from.
HomeScreenState::Stores::Stores(ProviderContainer& container)
    : selection(container, batchSelectionProvider)
    , activePlaylistContext(container, activePlaylistContextProvider)
    , downloads(container, userPlaylistsProvider)
    , rightPanel(container, rightPanelProvider)
    , progress(container, downloadProgressRegistryProvider)
    , clock(container, clockProvider)
    , timers(container, timerSourceProvider)
    , presets(container, activePresetProvider)
    , captureCoordinator(container, captureDownloadCoordinatorProvider)
    , crashSignals(container, crashSignalsControllerProvider)
    , downloadLookup(container, downloadSourceLookupProvider)
    , engine(container, executionEnginePortProvider)
    , playlistExecutions(container, playlistExecutionControlsProvider)
    , sourceExecutions(container, sourceExecutionControlsProvider)
    , executionNotifications(container, executionNotificationsProvider)
    , executionSessions(container, playlistExecutionSessionListProvider)
    , history(container, downloadHistoryControllerProvider)
    , historyMembers(container, downloadHistoryMemberPagesProvider)
    , watchProgress(container, watchProgressServiceProvider)
    , suggestions(container, youtubeSuggestServiceProvider)
    , recentSearches(container, recentSearchesProvider)
    , storedRows(container, storedDownloadRowsProvider)
    , historyFiles(std::make_shared<DurableDownloadHistoryCsvFiles>())
    , photoThumbnails(korvel::photoThumbnails(container))
    , executionDialog(HomeExecutionDialogStores::of(container))
    , mixedBatch(HomeMixedBatchImport::Stores::of(container))
    , searchResultActions(container.readShared(searchResultActionsHostProvider)) {}

// The values are matched to the members by position, so a member added to the struct needs its
// value at the same place here. Sessions and progress come from the same providers as in Stores
// above.
HomeExecutionDialogStores HomeExecutionDialogStores::of(ProviderContainer& container) {
    return {CurrentValue(container, playlistExecutionSessionListProvider),
            CurrentValue(container, playlistExecutionItemRemovalProvider),
            playlistExecutionPageSource(container),
            CurrentValue(container, downloadProgressRegistryProvider)};
}

// Repository and root are handed on as readers, so a library root changed later is seen the next
// time it is asked for.
LibraryDestinationSources LibraryDestinationSources::of(ProviderContainer& container) {
    return {CurrentValue(container, libraryRepositoryProvider), CurrentValue(container, libraryRootProvider)};
}

// Uses the same preset provider as the home screen's own stores, so an import and the screen agree
// on the active preset.
HomeMixedBatchImport::Stores HomeMixedBatchImport::Stores::of(ProviderContainer& container) {
    return {CurrentValue(container, activePresetProvider), CurrentValue(container, settingsProvider),
            CurrentValue(container, appFilePickerProvider),
            CurrentValue(container, downloadCollectionDestinationProvider),
            LibraryDestinationSources::of(container)};
}

} // namespace korvel
