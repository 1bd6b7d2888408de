#pragma once

#include "core/providers/current_value.h"
#include "features/download_list/presentation/download_feedback.h"
#include "features/download_list/presentation/execution_actions.h"

#include <memory>

namespace korvel {

class DownloadHistoryController;
class DownloadsNotifier;
class HomeDownloadController;
class IntakePrompter;
class HomeExecutionControl;
class HomeHeroChoice;
class HomeShownView;
class ExecutionNotifications;
class PendingHeroChoices;
class PlaylistExecutionControls;
class PlaylistExecutionStarter;
class SourceExecutionControls;

// The home screen's control of executions over the application's services.
struct HomeExecutionBindings {
    std::shared_ptr<PendingHeroChoices> heroChoices;
    std::shared_ptr<HomeHeroChoice> heroChoice;
    std::shared_ptr<HomeExecutionControl> control;

    // The application's stores of executions, and the services read when
    // they are first needed: the notifications are made with the
    // notification centre, and the history is refreshed only once shown.
    struct Stores {
        std::shared_ptr<PlaylistExecutionControls> executions;
        std::shared_ptr<SourceExecutionControls> sources;
        CurrentValue<ExecutionNotifications> notifications;
        CurrentValue<DownloadHistoryController> history;
    };

    struct Sources {
        std::shared_ptr<HomeDownloadController> controller;
        std::shared_ptr<IntakePrompter> prompter;
        std::shared_ptr<DownloadsNotifier> downloads;
        DownloadFeedback feedback;
        // The home screen's item while it is shown, else none.
        std::shared_ptr<HomeShownView> view;
        // Sets an execution going.
        std::shared_ptr<PlaylistExecutionStarter> runner;
        // The runner's pending choices of automatic single starts.
        std::shared_ptr<PendingHeroChoices> heroChoices;
    };
    static HomeExecutionBindings bind(Sources sources, Stores stores);

    // The execution rows' actions, carried out by the control while it lives.
    ExecutionActions::Control actions() const;
};

} // namespace korvel
