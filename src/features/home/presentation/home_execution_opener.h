#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/download_list/domain/download_list_item.h"
#include "features/download_list/domain/group_grid_menus.h"

#include <QCoroTask>

#include <QPointer>
#include <memory>

namespace korvel {

class DownloadsNotifier;
class ExecutionActions;
class FailedItemsRetry;
class HomeExecutionScreen;
class HomeShownView;
class PlaylistExecutionSessionList;
class RightPanelNotifier;

// Where an execution row of the home list leads: a single-item execution
// shows in the right panel with its four commands, each run on the
// execution as it stands when the command comes; a group opens in the
// execution detail dialog.
class HomeExecutionOpener final : public std::enable_shared_from_this<HomeExecutionOpener> {
public:
    using View = QPointer<QObject>;
    // Every port is required: a missing one throws std::invalid_argument naming it.
    struct Deps {
        std::shared_ptr<PlaylistExecutionSessionList> sessions;
        std::shared_ptr<DownloadsNotifier> downloads;
        std::shared_ptr<ExecutionActions> actions;
        std::shared_ptr<RightPanelNotifier> rightPanel;
        std::shared_ptr<HomeShownView> view;
        // The selection cleared before an opening, and the dialogs opened.
        std::shared_ptr<HomeExecutionScreen> screen;
        // The right panel's retry of failed items.
        std::shared_ptr<FailedItemsRetry> retries;
    };

    explicit HomeExecutionOpener(Deps deps);

    void open(const QString& executionId);
    // Runs a menu action on the execution as it stands now; nothing once it
    // is gone or the home screen is no longer shown.
    QCoro::Task<> runAction(QString executionId, PlaylistExecutionAction action);

    // The execution's downloads by playlist index (none last), then by id.
    static QList<DownloadEntity> downloadsFor(const PlaylistExecutionSession& execution,
                                              const DownloadRecords& downloads);

private:
    std::optional<PlaylistExecutionListItem> itemFor(const QString& executionId) const;
    void showSingleExecutionPanel(const PlaylistExecutionSession& execution);

    Deps m_deps;
};

} // namespace korvel
