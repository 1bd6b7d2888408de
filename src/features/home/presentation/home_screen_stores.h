#pragma once

#include "core/providers/current_value.h"
#include "features/home/presentation/home_execution_dialog.h"
#include "features/home/presentation/home_mixed_batch_import.h"
#include "features/home/presentation/home_screen_state.h"

namespace korvel {

class ActivePresetController;
class BatchSelectionNotifier;
class CaptureDownloadCoordinator;
class Clock;
class DownloadProgressRegistry;
class DownloadRepositoryImpl;
class RightPanelNotifier;
class TimerSource;

// The application's values the home screen reads again after it is built,
// each as it is then: the selection it clears, the stores its dialogs open
// over, the preset a link starts with and the popup's downloads.
struct HomeScreenState::Stores {
    CurrentValue<BatchSelectionNotifier> selection;
    CurrentValue<DownloadRepositoryImpl> downloads;
    CurrentValue<RightPanelNotifier> rightPanel;
    CurrentValue<DownloadProgressRegistry> progress;
    CurrentValue<Clock> clock;
    CurrentValue<TimerSource> timers;
    CurrentValue<ActivePresetController> presets;
    CurrentValue<CaptureDownloadCoordinator> captureCoordinator;
    HomeExecutionDialogStores executionDialog;
    HomeMixedBatchImport::Stores mixedBatch;

    explicit Stores(ProviderContainer& container);
};

} // namespace korvel
