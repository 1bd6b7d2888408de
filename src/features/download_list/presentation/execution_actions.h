#pragma once

#include "features/download_list/domain/download_list_item.h"
#include "features/download_list/domain/group_grid_menus.h"
#include "features/download_list/presentation/download_feedback.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class DownloadCommands;
class DownloadOpener;
class GroupCommands;

// What the actions of an execution's row, card and menu do. Pause, resume
// and cancel record what the user asked on the execution, so that no further
// item is prepared against it, and act on the downloads it already started
// the way a group's commands do; removing the record goes through the store
// of executions.
class ExecutionActions final {
public:
    using View = QPointer<QObject>;
    // The execution's own record of what the user asked.
    struct Steering {
        std::function<QCoro::Task<bool>(QString executionId)> pause;
        std::function<QCoro::Task<bool>(QString executionId)> resume;
        std::function<QCoro::Task<>(QString executionId)> cancel;
        // Asked before a cancel; false leaves the execution as it is.
        std::function<QCoro::Task<bool>(View view, QString executionId)> confirmCancel;
    };
    // The home screen's own control of executions. Bound, it carries out
    // pause, resume, cancel (after `Steering::confirmCancel`), the retry of
    // the execution's state and the removal of its record, in place of the
    // group commands and `removeRecord`.
    struct Control {
        std::function<QCoro::Task<>(QString executionId)> pause;
        std::function<QCoro::Task<>(QString executionId)> resume;
        std::function<QCoro::Task<>(QString executionId)> cancel;
        std::function<QCoro::Task<>(QString executionId)> retryForCurrentState;
        std::function<QCoro::Task<>(QString executionId, bool deleteFiles)> remove;
    };
    struct Deps {
        std::shared_ptr<GroupCommands> groups;
        std::shared_ptr<DownloadCommands> commands;
        std::shared_ptr<DownloadOpener> opener;
        DownloadFeedback feedback;
        // Deletes the execution's record; false when that failed.
        std::function<QCoro::Task<bool>(QString executionId)> removeRecord;
        Steering steering;
        std::optional<Control> control;
        // Playing an execution plays its own downloads, outside any playlist.
        std::function<void()> clearPlaylistContext;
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
