#pragma once

#include "features/download_list/domain/download_list_item.h"
#include "features/download_list/domain/group_grid_menus.h"
#include "features/download_list/presentation/download_feedback.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class DownloadCommands;
class DownloadOpener;
class GroupCommands;

// What the actions of an execution's row, card and menu do. Nothing here
// steers the execution runner itself: pause, resume, retry and cancel act on
// the downloads the execution started, the way a group's commands do, and
// removing the record goes through the store of executions.
class ExecutionActions final {
public:
    using View = QPointer<QObject>;
    struct Deps {
        std::shared_ptr<GroupCommands> groups;
        std::shared_ptr<DownloadCommands> commands;
        std::shared_ptr<DownloadOpener> opener;
        DownloadFeedback feedback;
        // Deletes the execution's record; false when that failed.
        std::function<QCoro::Task<bool>(QString executionId)> removeRecord;
    };

    explicit ExecutionActions(Deps deps)
        : m_deps(std::move(deps)) {}

    QCoro::Task<> run(View view, PlaylistExecutionListItem execution, PlaylistExecutionAction action);

    // The execution's downloads as a group whose members are exactly those
    // downloads: its selection id may share a playlist with other runs.
    static GroupedItem asGroup(const PlaylistExecutionListItem& execution);

private:
    Deps m_deps;
};

} // namespace korvel
