#include "features/home/presentation/home_execution_opener.h"

#include "features/download_list/presentation/execution_actions.h"
#include "features/download_list/domain/history/source_execution_item_view.h"
#include "features/shell/presentation/right_panel_notifier.h"

#include <algorithm>
#include <limits>

namespace korvel {

QList<DownloadEntity> HomeExecutionOpener::downloadsFor(const PlaylistExecutionSession& execution,
                                                        const DownloadRecords& downloads)
{
    const QString group = execution.downloadGroupId();
    QList<DownloadEntity> members;
    for (const DownloadEntity& download : downloads)
        if (download.playlistId == group)
            members << download;
    const auto index = [](const DownloadEntity& d) { return d.playlistIndex.value_or(std::numeric_limits<int>::max()); };
    std::sort(members.begin(), members.end(), [&index](const DownloadEntity& a, const DownloadEntity& b) {
        return index(a) != index(b) ? index(a) < index(b) : a.id < b.id;
    });
    return members;
}

std::optional<PlaylistExecutionListItem> HomeExecutionOpener::itemFor(const QString& executionId) const
{
    const QList<PlaylistExecutionSession> sessions = m_deps.sessions();
    const auto found = std::find_if(sessions.cbegin(), sessions.cend(),
                                    [&executionId](const PlaylistExecutionSession& s) { return s.id == executionId; });
    if (found == sessions.cend())
        return std::nullopt;
    return PlaylistExecutionListItem{*found, downloadsFor(*found, m_deps.downloads()), std::nullopt};
}

void HomeExecutionOpener::open(const QString& executionId)
{
    const std::optional<PlaylistExecutionListItem> item = itemFor(executionId);
    if (!item)
        return;
    m_deps.clearSelection();
    switch (sourceExecutionOpenTarget(item->session)) {
    case SourceExecutionOpenTarget::rightPanel: showSingleExecutionPanel(item->session); break;
    case SourceExecutionOpenTarget::executionDialog:
        if (m_deps.openDialog)
            m_deps.openDialog(executionId);
        break;
    case SourceExecutionOpenTarget::chooseOptions:
        if (m_deps.chooseOptions)
            m_deps.chooseOptions(executionId);
        break;
    }
}

QCoro::Task<> HomeExecutionOpener::runAction(QString executionId, PlaylistExecutionAction action)
{
    const View view = m_deps.shownView();
    const std::optional<PlaylistExecutionListItem> item = view ? itemFor(executionId) : std::nullopt;
    if (!item)
        return []() -> QCoro::Task<> { co_return; }();
    return m_deps.actions->run(view, *item, action);
}

void HomeExecutionOpener::showSingleExecutionPanel(const PlaylistExecutionSession& execution)
{
    const std::weak_ptr<HomeExecutionOpener> weak = weak_from_this();
    const QString id = execution.id;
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
    actions->retryFailedItems = command(PlaylistExecutionAction::retryFailed);
    if (m_deps.retryFailedItems)
        actions->retryFailedItems = [weak, id, retry = m_deps.retryFailedItems]() -> QCoro::Task<> {
            const auto self = weak.lock();
            if (!self || !self->m_deps.shownView())
                return []() -> QCoro::Task<> { co_return; }();
            return retry(id);
        };
    const SourceExecutionItemView shown{execution, std::nullopt};
    m_deps.rightPanel->showExecutionDetail(RightPanelExecution{id, shown.title()}, std::move(actions));
}

} // namespace korvel
