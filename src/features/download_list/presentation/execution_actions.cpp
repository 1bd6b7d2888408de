/*
 * Turns an action chosen for an execution into one awaitable task. ExecutionActions::run picks the
 * route: with a bound control, six actions go to controlExecution; otherwise pause, resume and
 * cancel go to steerExecution and the rest to the group, link, playback or record helpers. The
 * coroutines defined here take copies of what they need, so they do not read the actions object
 * after run returns. Group work sees the execution through asGroup.
 */
#include "features/download_list/presentation/execution_actions.h"

#include "core/l10n/app_localizations.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/group_commands.h"
#include "features/download_list/domain/history/source_execution_item_view.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"

#include <algorithm>

namespace korvel {

namespace {

using RemoveRecord = std::function<QCoro::Task<bool>(QString)>;

// Free of the actions object, so that a record removal after a confirm
// dialog needs nothing but what it was given.
QCoro::Task<> removeRecordOf(RemoveRecord remove, DownloadFeedback feedback, ExecutionActions::View view, QString id) {
    // Without a remover the task ends silently: no record is removed and no error is shown.
    if (!remove)
        co_return;
    auto removing = remove(std::move(id));
    const bool removed = co_await std::move(removing);
    if (!removed)
        feedback.show(view, AppSnackBar::Error, AppLocalizations::tr(QStringLiteral("errors.unexpectedError")));
}

using Steering = ExecutionActions::Steering;

// The execution's intent is written before its downloads are paused or
// cancelled, so preparation starts nothing new in between; a resume writes
// it after the downloads went on.
QCoro::Task<> steerExecution(Steering steering, std::shared_ptr<GroupCommands> groups, ExecutionActions::View view,
                             QString id, GroupedItem group, PlaylistExecutionAction action) {
    using A = PlaylistExecutionAction;
    // The question comes before any write or pause, so a declined cancel leaves nothing half done.
    // With no confirmCancel set, the cancel goes ahead at once.
    if (action == A::cancel && steering.confirmCancel) {
        auto asking = steering.confirmCancel(view, id);
        if (!co_await std::move(asking))
            co_return;
    }
    // Cancel also records a pause first, then cancels the members, and writes its own record last.
    // The bool from steering.pause is not looked at, so the downloads are acted on whether it is
    // true or false.
    if (action == A::pause || action == A::cancel) {
        if (steering.pause) {
            auto pausing = steering.pause(id);
            co_await std::move(pausing);
        }
        auto acting = action == A::pause ? groups->pauseActive(view, group) : groups->cancelMembers(view, group);
        co_await std::move(acting);
        if (action == A::cancel && steering.cancel) {
            auto cancelling = steering.cancel(id);
            co_await std::move(cancelling);
        }
        co_return;
    }
    auto resuming = groups->resumePaused(view, group);
    co_await std::move(resuming);
    if (steering.resume) {
        auto recording = steering.resume(id);
        co_await std::move(recording);
    }
}

// The execution's own control: the group commands are not asked, the
// deletion of files still goes through the list's deletion flow.
QCoro::Task<> controlExecution(ExecutionActions::Control control, Steering steering,
                               std::shared_ptr<GroupCommands> groups, ExecutionActions::View view, QString id,
                               GroupedItem group, PlaylistExecutionAction action) {
    using A = PlaylistExecutionAction;
    switch (action) {
    case A::pause: {
        auto pausing = control.pause(id);
        co_await std::move(pausing);
        break;
    }
    case A::resume: {
        auto resuming = control.resume(id);
        co_await std::move(resuming);
        break;
    }
    case A::cancel: {
        if (steering.confirmCancel) {
            auto asking = steering.confirmCancel(view, id);
            if (!co_await std::move(asking))
                co_return;
        }
        auto cancelling = control.cancel(id);
        co_await std::move(cancelling);
        break;
    }
    case A::retryFailed: {
        auto retrying = control.retryForCurrentState(id);
        co_await std::move(retrying);
        break;
    }
    case A::removeRecord: {
        auto removing = control.remove(id, false);
        co_await std::move(removing);
        break;
    }
    case A::deleteFilesAndRecord: {
        // The deletion flow hands over the accepted ids, which the record does not need: the
        // callback binds the execution id instead. The record is removed by that callback and not
        // by this coroutine.
        const auto remove = [remove = control.remove, id](QSet<qint64>) { return remove(id, true); };
        auto deleting = groups->deleteAll(view, group, remove);
        co_await std::move(deleting);
        break;
    }
    default: break;
    }
}

// Keep this list equal to the cases of controlExecution. An action named here without a case there
// would end in its default branch and do nothing, and one missing here would bypass a bound
// control.
bool isControlledExecutionAction(PlaylistExecutionAction action) {
    using A = PlaylistExecutionAction;
    return action == A::pause || action == A::resume || action == A::cancel || action == A::retryFailed
        || action == A::removeRecord || action == A::deleteFilesAndRecord;
}

} // namespace

// Reads the session without a check, so it must be set. No historyEntry or session is assigned to
// the group, hence the member commands treat it as live, and cancelling goes through
// cancelMembers, because cancelGroup returns early without an active session.
GroupedItem ExecutionActions::asGroup(const PlaylistExecutionListItem& execution) {
    GroupedItem group;
    group.kind = GroupedItemKind::userPlaylist; // members by id
    group.groupId = execution.session->downloadGroupId();
    group.title = execution.session->title;
    group.downloads = execution.downloads;
    return group;
}

// Not a coroutine itself: the checks and the dispatch happen during the call, and the task of the
// chosen helper is handed back.
QCoro::Task<> ExecutionActions::run(View view, PlaylistExecutionListItem execution, PlaylistExecutionAction action) {
    using A = PlaylistExecutionAction;
    GroupCommands& groups = *m_deps.groups;
    const QString url = SourceExecutionItemView{execution.session, execution.summary.toOptional()}.sourceUrl().trimmed();
    if (m_deps.control && isControlledExecutionAction(action))
        return controlExecution(*m_deps.control, Steering(m_deps.steering), std::shared_ptr<GroupCommands>(m_deps.groups),
                                view, execution.session->id, asGroup(execution), action);
    switch (action) {
    case A::pause:
    case A::resume:
    case A::cancel: return steerExecution(Steering(m_deps.steering), std::shared_ptr<GroupCommands>(m_deps.groups), view,
                              execution.session->id, asGroup(execution), action);
    case A::retryFailed: return groups.retryFailed(view, asGroup(execution), GroupCommands::RetryReport::refusalsOnly);
    case A::play:
        // Checked before the playlist context is cleared, so a press with no view or nothing
        // playable leaves that context alone.
        if (!view || std::none_of(execution.downloads.cbegin(), execution.downloads.cend(), &PlaybackQueueNotifier::isPlayable))
            break;
        if (m_deps.clearPlaylistContext)
            m_deps.clearPlaylistContext();
        return m_deps.opener->playAll(view, execution.downloads);
    case A::openFolder: {
        // The folder of a finished file, else of the first one; the
        // collection path on record is not one the list can vouch for.
        const auto done = std::find_if(execution.downloads.cbegin(), execution.downloads.cend(),
                                       [](const DownloadEntity& d) { return d.status == DownloadStatus::completed; });
        if (execution.downloads.isEmpty()) {
            m_deps.feedback.show(view, AppSnackBar::Error, AppLocalizations::tr(QStringLiteral("downloads.revealFailed")));
            break;
        }
        GroupedItem group = asGroup(execution);
        // Narrowed to one download because GroupCommands::openFolder reveals the group's first.
        // With failed, completed, completed the second is taken; with paused, failed none is
        // finished and the first is.
        group.downloads = {done != execution.downloads.cend() ? *done : execution.downloads.first()};
        return groups.openFolder(view, group);
    }
    case A::copyUrl:
        m_deps.commands->copyLink(view, url);
        break;
    case A::openInBrowser: return m_deps.commands->openWebAddress(view, url);
    case A::removeRecord: return removeRecordOf(m_deps.removeRecord, m_deps.feedback, view, execution.session->id);
    case A::deleteFilesAndRecord: {
        // Captures copies, as the deletion may call this after run has returned.
        const auto remove = [remove = m_deps.removeRecord, feedback = m_deps.feedback, view,
                             id = execution.session->id](QSet<qint64>) { return removeRecordOf(remove, feedback, view, id); };
        return groups.deleteAll(view, asGroup(execution), remove);
    }
    }
    // Cases that leave the switch end here with a finished task, so callers can await the result
    // whatever the action was.
    return []() -> QCoro::Task<> { co_return; }();
}

} // namespace korvel
