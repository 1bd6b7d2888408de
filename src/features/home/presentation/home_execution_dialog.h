#pragma once

#include "core/providers/current_value.h"
#include "features/download_list/presentation/download_feedback.h"
#include "features/download_list/presentation/download_list_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>

namespace korvel {

class DownloadDeletionService;
class DownloadProgressRegistry;
class DownloadsNotifier;
class HomeExecutionControl;
class HomeExecutionOpener;
class PlaylistExecutionItemRemoval;
class PlaylistExecutionPageSource;
class PlaylistExecutionSessionList;
class RightPanelNotifier;

// The stores a detail dialog reads as they are when it opens, and the pages
// of its execution's items as it scrolls.
struct HomeExecutionDialogStores {
    CurrentValue<PlaylistExecutionSessionList> sessions;
    CurrentValue<PlaylistExecutionItemRemoval> repository;
    std::shared_ptr<PlaylistExecutionPageSource> pages;
    CurrentValue<DownloadProgressRegistry> progress;

    // The home wiring fills them from the container.
    static HomeExecutionDialogStores of(ProviderContainer& container);
};

// What the home screen lends the execution detail dialog.
struct HomeExecutionDialogSources {
    HomeExecutionDialogStores stores;
    // The manager's list, whose commands the dialog's cards share.
    DownloadListController::Deps list;
    std::shared_ptr<DownloadsNotifier> downloads;
    std::shared_ptr<DownloadDeletionService> deletion;
    std::shared_ptr<HomeExecutionOpener> opener;
    // A card that opens its download there leaves the dialog.
    std::shared_ptr<RightPanelNotifier> rightPanel;
    DownloadFeedback feedback;
    // Retries and the new destination.
    std::shared_ptr<HomeExecutionControl> control;
};

// Shows a group execution in its detail dialog until it closes. The dialog
// picks downloads in a selection of its own; its cards act through the
// manager's commands and its menu through the opener's execution actions.
QCoro::Task<> runHomeExecutionDialog(QPointer<QObject> view, QString executionId, HomeExecutionDialogSources sources);

} // namespace korvel
