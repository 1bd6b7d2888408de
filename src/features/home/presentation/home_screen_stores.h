#pragma once

#include "core/providers/current_value.h"
#include "features/home/presentation/download_history_source.h"
#include "features/home/presentation/home_execution_dialog.h"
#include "features/home/presentation/home_mixed_batch_import.h"
#include "features/home/presentation/home_screen_state.h"

namespace korvel {

class ActivePresetController;
class BatchSelectionNotifier;
class CaptureDownloadCoordinator;
class Clock;
class CrashSignalsController;
class DownloadHistoryController;
class DownloadHistoryCsvFiles;
class DownloadHistoryMemberPages;
class DownloadProgressRegistry;
class DownloadSourceLookup;
class ExecutionEnginePort;
class ExecutionNotifications;
class PhotoThumbnailBackfill;
class PlaylistExecutionControls;
class PlaylistExecutionSessionList;
class RecentSearchesNotifier;
class RightPanelNotifier;
class SearchResultActionsHost;
class SearchSuggestions;
class SourceExecutionControls;
class StoredDownloadRows;
class TimerSource;
class UserPlaylists;
class WatchProgressService;

// The application's values the home screen reads, each as it is when read:
// the selection it clears, the stores its dialogs open over, the preset a
// link starts with, the popup's downloads and the services below the screen
// it hands its parts. The start-up fills them from the container.
struct HomeScreenState::Stores {
    CurrentValue<BatchSelectionNotifier> selection;
    CurrentValue<ActivePlaylistContext> activePlaylistContext;
    CurrentValue<UserPlaylists> downloads;
    CurrentValue<RightPanelNotifier> rightPanel;
    CurrentValue<DownloadProgressRegistry> progress;
    CurrentValue<Clock> clock;
    CurrentValue<TimerSource> timers;
    CurrentValue<ActivePresetController> presets;
    CurrentValue<CaptureDownloadCoordinator> captureCoordinator;
    CurrentValue<CrashSignalsController> crashSignals;
    CurrentValue<DownloadSourceLookup> downloadLookup;
    CurrentValue<ExecutionEnginePort> engine;
    CurrentValue<PlaylistExecutionControls> playlistExecutions;
    CurrentValue<SourceExecutionControls> sourceExecutions;
    CurrentValue<ExecutionNotifications> executionNotifications;
    CurrentValue<PlaylistExecutionSessionList> executionSessions;
    CurrentValue<DownloadHistoryController> history;
    CurrentValue<DownloadHistoryMemberPages> historyMembers;
    CurrentValue<WatchProgressService> watchProgress;
    CurrentValue<SearchSuggestions> suggestions;
    CurrentValue<RecentSearchesNotifier> recentSearches;
    CurrentValue<StoredDownloadRows> storedRows;
    std::shared_ptr<DownloadHistoryCsvFiles> historyFiles;
    // Thumbnails for an open post's photos; the services are read when a post first asks.
    std::shared_ptr<PhotoThumbnailBackfill> photoThumbnails;
    HomeExecutionDialogStores executionDialog;
    // The library destination the header's location control shows as well.
    HomeMixedBatchImport::Stores mixedBatch;
    // Where the search sheet finds the home list's operations once the list is built.
    std::shared_ptr<SearchResultActionsHost> searchResultActions;

    explicit Stores(ProviderContainer& container);
};

} // namespace korvel
