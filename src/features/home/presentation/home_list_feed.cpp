#include "features/home/presentation/home_list_feed.h"

#include "core/providers/state_notifier.h"
#include "core/utils/required_port.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/downloads/presentation/download_list_model.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/playlists/domain/playlist_execution_session_list.h"

#include <QThreadPool>

namespace korvel {

namespace {

// Whether an assembly would be given what the last one was: lists are the
// same when they share their rows, so nothing is compared row by row.
bool homeFeedInputUnchanged(const DownloadListAssemblyInput& a, const DownloadListAssemblyInput& b) {
    const auto sameRevision = [](const std::optional<DownloadRecordRevision>& x,
                                 const std::optional<DownloadRecordRevision>& y) {
        return x.has_value() == y.has_value() && (!x || x->number == y->number);
    };
    return a.downloads.isSharedWith(b.downloads) && a.allDownloads.isSharedWith(b.allDownloads) &&
           sameRevision(a.recordRevision, b.recordRevision) && a.groupSourcePlaylists == b.groupSourcePlaylists &&
           a.executionSearchQuery == b.executionSearchQuery && a.executionSortOption == b.executionSortOption &&
           a.activeSession == b.activeSession && a.pendingDeletionIds == b.pendingDeletionIds &&
           a.extraction == b.extraction && a.includePlaylistExecutions == b.includePlaylistExecutions &&
           a.executions == b.executions;
}

} // namespace

HomeListFeed::HomeListFeed(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
    requiredPort(m_sources.provisional, "HomeListFeed", "ProvisionalRowSource");
    requiredPort(m_sources.model, "HomeListFeed", "DownloadListItemModel");
    requiredPort(m_sources.filtered, "HomeListFeed", "FilteredDownloads");
    requiredPort(m_sources.downloads, "HomeListFeed", "DownloadsNotifier");
    // Progress ticks reach the list model through its own registry; the
    // filtered rows are read once they are final, not at each row they change.
    connect(m_sources.filtered.get(), &FilteredDownloads::rowsFiltered, this, &HomeListFeed::refresh);
    // A new list reaches the feed once its rows are filtered: until then the
    // filtered rows are of the list before.
    connect(m_sources.downloads.get(), &StateNotifierBase::stateChanged, this, [this] {
        if (m_sources.filtered->filteredFrom().isSharedWith(m_sources.downloads->state().downloads))
            refresh();
    });
    if (m_sources.deletion)
        connect(m_sources.deletion.get(), &DownloadDeletionService::pendingIdsChanged, this, &HomeListFeed::refresh);
    connect(&m_sources.provisional->changes(), &StateNotifierBase::stateChanged, this, &HomeListFeed::refresh);
    if (m_sources.executions)
        connect(m_sources.executions.get(), &PlaylistExecutionSessionList::changed, this, &HomeListFeed::refresh);
    // Other filter changes reach the list through the filtered rows.
    if (m_sources.filter)
        connect(m_sources.filter.get(), &StateNotifierBase::stateChanged, this, [this] {
            if (filterInputs() != m_used)
                refresh();
        });
    refresh();
}

HomeListFeed::FilterInputs HomeListFeed::filterInputs() const
{
    if (!m_sources.filter)
        return {};
    const FilterState& filter = m_sources.filter->state();
    // Without execution rows a keystroke reaches the list once, through the filtered rows.
    if (!m_sources.executions || m_sources.executions->sessions().isEmpty())
        return {filter.selectedTab == FilterTab::all, {}, SortOption::dateNewest};
    return {filter.selectedTab == FilterTab::all, filter.searchQuery, filter.sortOption};
}

void HomeListFeed::refresh()
{
    const DownloadsState& state = m_sources.downloads->state();
    DownloadListAssemblyInput input;
    input.downloads = m_sources.filtered->model()->rows();
    input.includeProvisionalWork = true;
    m_used = filterInputs();
    input.groupSourcePlaylists = m_used.groupSourcePlaylists;
    input.executionSearchQuery = m_used.executionSearchQuery;
    input.executionSortOption = m_used.executionSortOption;
    input.activeSession = state.activePlaylist;
    input.allDownloads = state.downloads;
    // The filtered rows hold the state's own records only once they were
    // filtered from its current downloads.
    if (m_sources.filtered->filteredFrom().isSharedWith(state.downloads))
        input.recordRevision = DownloadRecordRevision{state.downloadsRevision, state.changedDownloadIds};
    if (m_sources.deletion)
        input.pendingDeletionIds = m_sources.deletion->pendingIds();
    input.extraction = m_sources.provisional->provisional();
    if (m_sources.executions) {
        input.includePlaylistExecutions = true;
        input.executions = m_sources.executions->sessions();
    }
    if (m_fed && homeFeedInputUnchanged(input, m_fed->input) && m_fed->waitingForSlotIds == state.waitingForSlotIds &&
        m_fed->fileMissingIds == state.fileMissingIds)
        return;
    m_sources.model->setInput(input, state.waitingForSlotIds, state.fileMissingIds);
    std::optional<Fed> replaced = std::exchange(m_fed, Fed{std::move(input), state.waitingForSlotIds, state.fileMissingIds});
    // The lists it was made from can be a long history's last hold on the
    // records it replaced: they are let go on a worker, not in the loop.
    if (replaced)
        QThreadPool::globalInstance()->start(
            [fed = std::move(*replaced)]() mutable { [[maybe_unused]] const Fed gone = std::move(fed); });
}

} // namespace korvel
