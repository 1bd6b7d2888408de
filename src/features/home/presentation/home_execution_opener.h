#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/download_list/domain/download_list_item.h"
#include "features/download_list/domain/group_grid_menus.h"

#include <QCoroTask>

#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class ExecutionActions;
class RightPanelNotifier;

// Where an execution row of the home list leads: a single-item execution
// shows in the right panel with its four commands, each run on the
// execution as it stands when the command comes; a group opens in the
// execution detail dialog.
class HomeExecutionOpener final : public std::enable_shared_from_this<HomeExecutionOpener> {
public:
    using View = QPointer<QObject>;
    struct Deps {
        std::function<QList<PlaylistExecutionSession>()> sessions;
        std::function<DownloadRecords()> downloads;
        std::shared_ptr<ExecutionActions> actions;
        std::shared_ptr<RightPanelNotifier> rightPanel;
        std::function<void()> clearSelection;
        // The home screen's item while it is shown, else none.
        std::function<View()> shownView;
        // Opens a group execution's detail dialog; none opens nothing.
        std::function<void(QString executionId)> openDialog;
        // Asks for the format of an execution that waits for the user's choice.
        std::function<void(QString executionId)> chooseOptions;
        // The right panel's retry of failed items; none retries through the
        // execution's retry action.
        std::function<QCoro::Task<>(QString executionId)> retryFailedItems;
    };

    explicit HomeExecutionOpener(Deps deps)
        : m_deps(std::move(deps)) {}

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
