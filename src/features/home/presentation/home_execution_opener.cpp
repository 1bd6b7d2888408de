/*
 * Resolves an execution id to its current session and downloads, then routes it to the right
 * panel, the detail dialog or the format choice. The lookup is repeated for each opening and each
 * menu action, so nothing found is kept between calls. The panel's commands hold this object
 * weakly, while the dialog receives a shared reference, so the opener has to be owned by a
 * `shared_ptr`.
 */
#include "features/home/presentation/home_execution_opener.h"

#include "core/utils/required_port.h"
#include "features/download_list/domain/history/source_execution_item_view.h"
#include "features/download_list/presentation/execution_actions.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/execution_control/failed_items_retry.h"
#include "features/home/presentation/execution_control/home_shown_view.h"
#include "features/home/presentation/home_execution_screen.h"
#include "features/playlists/domain/playlist_execution_session_list.h"
#include "features/shell/presentation/right_panel_notifier.h"

#include <algorithm>
#include <limits>

namespace korvel {

HomeExecutionOpener::HomeExecutionOpener(Deps deps)
    : m_deps(std::move(deps))
{
    constexpr const char* owner = "HomeExecutionOpener";
    // The checks read the members, since `deps` has already been moved from.
    requiredPort(m_deps.sessions, owner, "PlaylistExecutionSessionList");
    requiredPort(m_deps.downloads, owner, "DownloadsNotifier");
    requiredPort(m_deps.actions, owner, "ExecutionActions");
    requiredPort(m_deps.rightPanel, owner, "RightPanelNotifier");
    requiredPort(m_deps.view, owner, "HomeShownView");
    requiredPort(m_deps.screen, owner, "HomeExecutionScreen");
    requiredPort(m_deps.retries, owner, "FailedItemsRetry");
}

QList<DownloadEntity> HomeExecutionOpener::downloadsFor(const PlaylistExecutionSession& execution,
                                                        const DownloadRecords& downloads)
{
    const QString group = execution.downloadGroupId();
    QList<DownloadEntity> members;
    for (const DownloadEntity& download : downloads)
        if (download.playlistId == group)
            members << download;
    // A missing index counts as the largest int. The id breaks ties, which fixes the order even
    // though `std::sort` is not stable. Downloads 10, 11 and 12 with indexes 2, none and 1 come
    // out as 12, 10, 11.
    const auto index = [](const DownloadEntity& d) { return d.playlistIndex.value_or(std::numeric_limits<int>::max()); };
    std::sort(members.begin(), members.end(), [&index](const DownloadEntity& a, const DownloadEntity& b) {
        return index(a) != index(b) ? index(a) < index(b) : a.id < b.id;
    });
    return members;
}

std::optional<PlaylistExecutionListItem> HomeExecutionOpener::itemFor(const QString& executionId) const
{
    const QList<PlaylistExecutionSession>& sessions = m_deps.sessions->sessions();
    const auto found = std::find_if(sessions.cbegin(), sessions.cend(),
                                    [&executionId](const PlaylistExecutionSession& s) { return s.id == executionId; });
    if (found == sessions.cend())
        return std::nullopt;
    return PlaylistExecutionListItem{*found, downloadsFor(*found, m_deps.downloads->state().downloads), std::nullopt};
}

void HomeExecutionOpener::open(const QString& executionId)
{
    const std::optional<PlaylistExecutionListItem> item = itemFor(executionId);
    // Comes before the clearing below, so an id that is no longer listed leaves the selection
    // untouched.
    if (!item)
        return;
    m_deps.screen->clearSelection();
    switch (sourceExecutionOpenTarget(item->session)) {
    case SourceExecutionOpenTarget::rightPanel: showSingleExecutionPanel(item->session); break;
    case SourceExecutionOpenTarget::executionDialog:
        m_deps.screen->openExecutionDialog(executionId, shared_from_this());
        break;
    case SourceExecutionOpenTarget::chooseOptions: m_deps.screen->chooseExecutionFormat(executionId); break;
    }
}

QCoro::Task<> HomeExecutionOpener::runAction(QString executionId, PlaylistExecutionAction action)
{
    // Without a shown view the sessions are not searched, and the request ends like one for an
    // execution that is gone.
    const View view = m_deps.view->shownView();
    const std::optional<PlaylistExecutionListItem> item = view ? itemFor(executionId) : std::nullopt;
    // This function is not a coroutine, so an empty one is invoked on the spot to give the caller
    // a finished task to await.
    if (!item)
        return []() -> QCoro::Task<> { co_return; }();
    return m_deps.actions->run(view, *item, action);
}

void HomeExecutionOpener::showSingleExecutionPanel(const PlaylistExecutionSession& execution)
{
    // The opener holds a share of the panel, so commands with a strong reference back could keep
    // both alive in a cycle.
    const std::weak_ptr<HomeExecutionOpener> weak = weak_from_this();
    const QString id = execution.id;
    // Captures only the id and the action, so the session is looked up when the command runs and
    // not when the panel is filled.
    const auto command = [weak, id](PlaylistExecutionAction action) {
        return [weak, id, action]() -> QCoro::Task<> {
            const auto self = weak.lock();
            if (!self)
                return []() -> QCoro::Task<> { co_return; }();
            return self->runAction(id, action);
        };
    };
    auto actions = std::make_shared<RightPanelExecutionActions>();
    actions->retryForCurrentState = command(PlaylistExecutionAction::retryFailed);
    actions->cancel = command(PlaylistExecutionAction::cancel);
    actions->removeKeepingFiles = command(PlaylistExecutionAction::removeRecord);
    // Goes straight to the retries port and not through `runAction`, so it has to repeat the check
    // for a shown view itself.
    actions->retryFailedItems = [weak, id]() -> QCoro::Task<> {
        const auto self = weak.lock();
        if (!self || !self->m_deps.view->shownView())
            return []() -> QCoro::Task<> { co_return; }();
        return self->m_deps.retries->retryPlaylistExecutionFailedItems(id);
    };
    // Built only to derive the panel's title from the session.
    const SourceExecutionItemView shown{execution, std::nullopt};
    m_deps.rightPanel->showExecutionDetail(RightPanelExecution{id, shown.title()}, std::move(actions));
}

} // namespace korvel
