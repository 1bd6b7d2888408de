#pragma once

#include "features/download_list/presentation/download_feedback.h"
#include "features/download_list/presentation/execution_actions.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class DownloadsNotifier;
class HomeDownloadController;
class HomeDownloadPrompter;
class HomeExecutionControl;
class HomeHeroChoice;
class PendingHeroChoices;
class ProviderContainer;

// The home screen's control of executions over the application's services.
struct HomeExecutionBindings {
    std::shared_ptr<PendingHeroChoices> heroChoices;
    std::shared_ptr<HomeHeroChoice> heroChoice;
    std::shared_ptr<HomeExecutionControl> control;

    struct Sources {
        ProviderContainer* container = nullptr;
        std::shared_ptr<HomeDownloadController> controller;
        std::shared_ptr<HomeDownloadPrompter> prompter;
        std::shared_ptr<DownloadsNotifier> downloads;
        DownloadFeedback feedback;
        // The home screen's item while it is shown, else none.
        std::function<QPointer<QObject>()> shownView;
        // Sets an execution going.
        std::function<void(const QString& executionId)> runPlaylistExecution;
        // The runner's pending choices of automatic single starts.
        std::shared_ptr<PendingHeroChoices> heroChoices;
    };
    static HomeExecutionBindings bind(Sources sources);

    // The execution rows' actions, carried out by the control while it lives.
    ExecutionActions::Control actions() const;
};

} // namespace korvel
