#include "features/home/presentation/home_list_feed.h"

#include "core/providers/state_notifier.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/downloads/presentation/download_list_model.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/playlists/data/playlist_execution_sessions.h"

namespace korvel {

HomeListFeed::HomeListFeed(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
    // Progress ticks reach the list model through its own registry.
    connect(m_sources.filtered->model(), &QAbstractItemModel::modelReset, this, &HomeListFeed::refresh);
    connect(m_sources.filtered->model(), &QAbstractItemModel::rowsInserted, this, &HomeListFeed::refresh);
    connect(m_sources.filtered->model(), &QAbstractItemModel::rowsRemoved, this, &HomeListFeed::refresh);
    connect(m_sources.filtered->model(), &QAbstractItemModel::rowsMoved, this, &HomeListFeed::refresh);
    connect(m_sources.filtered->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // A change of whole rows names no roles; progress names its own.
                if (roles.isEmpty())
                    refresh();
            });
    connect(m_sources.downloads.get(), &StateNotifierBase::stateChanged, this, &HomeListFeed::refresh);
    if (m_sources.deletion)
        connect(m_sources.deletion.get(), &DownloadDeletionService::pendingIdsChanged, this, &HomeListFeed::refresh);
    if (m_sources.extraction)
        connect(m_sources.extraction, &StateNotifierBase::stateChanged, this, &HomeListFeed::refresh);
    if (m_sources.executions)
        connect(m_sources.executions.get(), &PlaylistExecutionSessions::changed, this, &HomeListFeed::refresh);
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
    if (m_sources.deletion)
        input.pendingDeletionIds = m_sources.deletion->pendingIds();
    if (m_sources.provisional)
        input.extraction = m_sources.provisional();
    if (m_sources.executions) {
        input.includePlaylistExecutions = true;
        input.executions = m_sources.executions->sessions();
    }
    m_sources.model->setInput(input, state.waitingForSlotIds, state.fileMissingIds);
}

} // namespace korvel
