/*
 * Combines the filter, the filtered rows, the downloads, the selection and, where the brand pages
 * it, a history controller into what the manager's view reads. Writes go to the filter or the
 * selection, whose change signals come back to the handlers set up in the constructor; these
 * announce the change, rebuild the batch lists and switch the paged history on or off. Code that
 * sets m_view must call syncHistory() afterwards, because the list in use depends on the view as
 * well as the filter. The batch lists, the retryable ids and the overflow last shown are cached
 * beside what they were built from.
 */
#include "features/home/presentation/home_manager_model.h"

#include "features/home/domain/download_search_field.h"
#include "features/home/domain/filter_drawer_rows.h"

#include "features/downloads/presentation/download_list_model.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "features/home/presentation/history/download_history_model.h"
#include "features/home/presentation/download_history_source.h"
#include "core/utils/async/detach.h"

namespace korvel {

HomeManagerModel::HomeManagerModel(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
    // A filter change can move the tab, the listed rows and whether the history is paged, so the
    // properties, the selection lists and the history all follow it.
    const auto onFilter = [this] {
        Q_EMIT changed();
        rebuildSelection();
        syncHistory();
    };
    connect(m_sources.filter.get(), &StateNotifierBase::stateChanged, this, onFilter);
    connect(m_sources.filtered.get(), &FilteredDownloads::countsChanged, this, &HomeManagerModel::changed);
    connect(m_sources.filtered->model(), &DownloadListModel::countChanged, this, &HomeManagerModel::changed);
    // A search key's rows come after the key, once its match has run.
    connect(m_sources.filtered.get(), &FilteredDownloads::rowsFiltered, this, &HomeManagerModel::rebuildSelection);
    // The batch lists are built from the downloads as well as the selection, so they can move
    // while the selected ids stay the same.
    connect(m_sources.downloads.get(), &StateNotifierBase::stateChanged, this, &HomeManagerModel::rebuildSelection);
    connect(m_sources.selection.get(), &StateNotifierBase::stateChanged, this, &HomeManagerModel::rebuildSelection);
    // The overflow shows or hides with the view.
    connect(this, &HomeManagerModel::changed, this, [this] {
        // Only shown against hidden is compared here; a change in what a visible menu offers is
        // noticed by rebuildSelection().
        if (m_shownOverflow.has_value() != dunvaleRow())
            syncOverflow();
    });
    // The history comes first, because rebuildSelection() looks at m_history to decide which rows
    // count as listed.
    syncHistory();
    rebuildSelection();
}

HomeManagerModel::~HomeManagerModel() = default;

bool HomeManagerModel::playlistView() const
{
    return isPlaylistView(m_view, m_sources.filter->state());
}

bool HomeManagerModel::pagedHistory() const
{
    return managerUsesPagedHistory(m_sources.brand, playlistView());
}

// Keeps m_history and m_historyModel either both set or both empty, matching pagedHistory(). It
// returns early when they already match, so it can be called after a change that may not concern
// the history.
void HomeManagerModel::syncHistory()
{
    const bool paged = pagedHistory();
    if (paged == bool(m_history))
        return;
    if (paged) {
        m_history = m_sources.historyController();
        m_historyModel = std::make_unique<DownloadHistoryModel>();
        // The entries loaded so far are put in by hand, as the connection below only reports later
        // changes.
        m_historyModel->setEntries(m_history->state().entries);
        connect(m_history.get(), &StateNotifierBase::stateChanged, this, [this] {
            m_historyModel->setEntries(m_history->state().entries);
            Q_EMIT historyChanged();
            // The loaded entries are what the selection and the overflow act on.
            rebuildSelection();
        });
    } else {
        // The controller is shared and may live on after reset(), so its signals are cut first;
        // the handler dereferences m_history and m_historyModel, which are both null after this
        // branch.
        disconnect(m_history.get(), nullptr, this, nullptr);
        m_history.reset();
        m_historyModel.reset();
    }
    // Sent once both members are settled, because listModel() and the history getters read them as
    // soon as a handler asks.
    Q_EMIT listModelChanged();
    Q_EMIT historyChanged();
}

// The paged history's model takes precedence while it exists. It is destroyed when syncHistory()
// leaves the paged history, so a caller must not hold on to the pointer.
QAbstractItemModel* HomeManagerModel::listModel() const
{
    if (m_historyModel)
        return m_historyModel.get();
    return m_sources.filtered->model();
}

QAbstractItemModel* HomeManagerModel::filteredModel() const
{
    return m_sources.filtered->model();
}

QList<HomeManagerTab> HomeManagerModel::tabs() const
{
    // A tab that tabCounts() does not name stays out of the map instead of being entered as 0.
    QMap<FilterTab, int> counts;
    const QVariantMap byName = m_sources.filtered->tabCounts();
    for (const auto tab : {FilterTab::all, FilterTab::video, FilterTab::audio, FilterTab::image, FilterTab::playlist})
        if (byName.contains(toString(tab)))
            counts.insert(tab, byName.value(toString(tab)).toInt());
    QList<HomeManagerTab> list;
    for (const DownloadManagerTab& tab :
         downloadManagerTabs(m_sources.brand, m_sources.filter->state(), m_view, counts, totalCount()))
        list << HomeManagerTab{tab.labelKey, tab.count, tab.current, tab.showsBadge};
    return list;
}

// The index is a position in what tabs() returned. The list is made again without counts, since
// only each tab's target is needed, which relies on the counts not affecting which tabs there are
// or their order. An index outside the list is ignored.
void HomeManagerModel::activateTab(int index)
{
    const auto tabs = downloadManagerTabs(m_sources.brand, m_sources.filter->state(), m_view, {}, 0);
    if (index < 0 || index >= tabs.size())
        return;
    const DownloadManagerTab& tab = tabs[index];
    clearPlaylistContext();
    // An entry with a filter tab selects it and takes its view from it: playlist gives the
    // playlist view, audio gives the history view. An entry without one may carry a status scope
    // instead.
    if (tab.tab) {
        m_sources.filter->selectTab(int(*tab.tab));
        m_view = *tab.tab == FilterTab::playlist ? DownloadManagerView::playlist : DownloadManagerView::history;
    } else {
        // Only the playlist tab has to give way here; a selected video or audio tab stays and
        // combines with the scope's statuses.
        if (m_sources.filter->state().selectedTab == FilterTab::playlist)
            m_sources.filter->selectTab(int(FilterTab::all));
        if (tab.scope)
            m_sources.filter->setStatusFilters(statusesOf(*tab.scope));
        m_view = DownloadManagerView::history;
    }
    // The filter calls above may already have run the filter's handler while m_view still held the
    // old view, so the change is announced and the history matched again now that both are set.
    Q_EMIT changed();
    syncHistory();
}

void HomeManagerModel::showHistoryView()
{
    if (m_sources.filter->state().selectedTab == FilterTab::playlist)
        m_sources.filter->selectTab(int(FilterTab::all));
    clearPlaylistContext();
    // With the view unchanged there is nothing more to announce; a tab change made above is
    // reported by the filter's own signal.
    if (m_view == DownloadManagerView::history)
        return;
    m_view = DownloadManagerView::history;
    Q_EMIT changed();
    syncHistory();
}

void HomeManagerModel::showPlaylistView()
{
    m_sources.filter->selectTab(int(FilterTab::playlist));
    m_view = DownloadManagerView::playlist;
    Q_EMIT changed();
    syncHistory();
}

// Unlike showHistoryView(), this leaves the playlist context alone and announces the change even
// when the tab and view were already these.
void HomeManagerModel::showHistoryTab(FilterTab tab)
{
    m_sources.filter->selectTab(int(tab));
    m_view = DownloadManagerView::history;
    Q_EMIT changed();
    syncHistory();
}

void HomeManagerModel::clearPlaylistContext()
{
    if (m_sources.activePlaylistContext)
        m_sources.activePlaylistContext->set(std::nullopt);
}

FilterTab HomeManagerModel::selectedTab() const
{
    return m_sources.filter->state().selectedTab;
}

// Counts every download before any filter, whereas shownCount() counts the rows of whichever list
// model is in use.
int HomeManagerModel::totalCount() const
{
    return int(m_sources.downloads->state().downloads.size());
}

QString HomeManagerModel::historyTitleKey() const
{
    // There is no default case; the all tab breaks out to the general title below.
    switch (m_sources.filter->state().selectedTab) {
    case FilterTab::video:
        return QStringLiteral("downloads.videoDownloads");
    case FilterTab::audio:
        return QStringLiteral("downloads.audioDownloads");
    case FilterTab::image:
        return QStringLiteral("downloads.imageDownloads");
    case FilterTab::playlist:
        return QStringLiteral("navigation.playlist");
    case FilterTab::all:
        break;
    }
    return QStringLiteral("downloads.allDownloads");
}

int HomeManagerModel::shownCount() const
{
    return listModel()->rowCount();
}

QString HomeManagerModel::searchQuery() const
{
    return m_sources.filter->state().searchQuery;
}

void HomeManagerModel::setSearchQuery(const QString& text)
{
    m_sources.filter->updateSearchQuery(text);
}

HomeSearchField HomeManagerModel::searchField(bool playlistRoot, const QString& filterSearchText) const
{
    return HomeSearchField(downloadSearchFieldConfig(m_sources.brand, playlistRoot, filterSearchText));
}

bool HomeManagerModel::keepSearchVisible(bool searchFocused, const QString& filterSearchText, bool playlistRoot) const
{
    return shouldPreserveDownloadSearchInOverflow(m_sources.brand, searchFocused, filterSearchText, playlistRoot);
}

int HomeManagerModel::sortOption() const
{
    return int(m_sources.filter->state().sortOption);
}

QList<HomeSortOption> HomeManagerModel::sortOptions() const
{
    QList<HomeSortOption> list;
    // Walks the enum by number, so dateNewest and uploaderAZ have to stay its first and last
    // values, with no gaps between them; an option added outside that range would not be offered.
    for (int i = int(SortOption::dateNewest); i <= int(SortOption::uploaderAZ); ++i)
        list << HomeSortOption{i, displayNameKey(SortOption(i))};
    return list;
}

void HomeManagerModel::setSort(int option)
{
    m_sources.filter->updateSort(option);
}

bool HomeManagerModel::hasActiveFilters() const
{
    return m_sources.filter->state().hasActiveFilters();
}

int HomeManagerModel::activeFilterCount() const
{
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // arguments, and not the free function.
    return korvel::activeFilterCount(m_sources.brand, m_sources.filter->state());
}

QList<HomeFilterChip> HomeManagerModel::platformChips() const
{
    const QMap<VideoPlatform, int> counts = m_sources.filtered->platformCounts();
    const FilterState& f = m_sources.filter->state();
    QList<HomeFilterChip> list;
    // The chips follow platformsInOrder(), while the drawer is given platformsByCount(). A
    // platform missing from the counts reads as 0 through QMap::value().
    for (const VideoPlatform platform : m_sources.filtered->platformsInOrder())
        list << HomeFilterChip{.labelKey = QStringLiteral("platforms.") + name(platform),
                               .countText = filterChipCountText(counts.value(platform)),
                               .platform = name(platform),
                               .selected = f.selectedPlatform == platform};
    return list;
}

QList<HomeFilterRow> HomeManagerModel::filterRows() const
{
    FilterDrawerInputs inputs{.filter = m_sources.filter->state(),
                              .anyDownloads = !m_sources.downloads->state().downloads.isEmpty(),
                              .platforms = m_sources.filtered->platformsByCount(),
                              .platformCounts = m_sources.filtered->platformCounts(),
                              .statusCounts = m_sources.filtered->statusCounts()};
    // Serves both a row's chips and its menu. The action is flattened to an int here and, together
    // with the value, is what pickFilterChip() expects back.
    const auto chips = [](const QList<FilterDrawerChip>& list) {
        QList<HomeFilterChip> out;
        for (const FilterDrawerChip& c : list)
            out << HomeFilterChip{c.labelKey, filterChipCountText(c.count), c.icon, c.platform, c.selected,
                                  int(c.action), c.value};
        return out;
    };
    QList<HomeFilterRow> rows;
    for (const FilterDrawerRow& row : filterDrawerRows(m_sources.brand, inputs))
        rows << HomeFilterRow{int(row.kind), row.labelKey, row.icon, chips(row.chips), chips(row.menu)};
    return rows;
}

bool HomeManagerModel::filterHeader() const
{
    return BrandConfig::resolve(m_sources.brand).filterDrawerLeadsWithMediaType();
}

bool HomeManagerModel::filterToggleIconOnly() const
{
    return filterToggleIsIconButton(m_sources.brand);
}

// Takes the action number that filterRows() put into a chip; a number that matches no case does
// nothing. The value's type depends on the action: a string for a platform, an int for a status,
// watch filter, date range or tab, and unused when clearing the statuses.
void HomeManagerModel::pickFilterChip(int action, const QVariant& value)
{
    FilterNotifier& filter = *m_sources.filter;
    switch (FilterDrawerAction(action)) {
    case FilterDrawerAction::clearStatuses:
        // One toggle per status, as every other status chip does; each
        // toggle replaces the set, so the loop goes over a copy.
        for (const DownloadStatus status : QSet<DownloadStatus>(filter.state().statusFilters))
            filter.toggleStatusFilter(int(status));
        return;
    case FilterDrawerAction::toggleStatus:
        filter.toggleStatusFilter(value.toInt());
        return;
    case FilterDrawerAction::setWatch:
        filter.setWatchFilter(value.toInt());
        return;
    case FilterDrawerAction::selectPlatform:
        filter.selectPlatform(value.toString());
        return;
    case FilterDrawerAction::setDateRange:
        filter.setDateRange(value.toInt());
        return;
    case FilterDrawerAction::selectTab:
        filter.selectTab(value.toInt());
        return;
    }
}

void HomeManagerModel::clearDrawerFilters()
{
    FilterNotifier& filter = *m_sources.filter;
    const FilterTab tab = filter.state().selectedTab;
    // Only a media type tab falls back to all; a selected playlist tab stays.
    if (tab == FilterTab::video || tab == FilterTab::audio || tab == FilterTab::image)
        filter.selectTab(int(FilterTab::all));
    pickFilterChip(int(FilterDrawerAction::clearStatuses), {});
    filter.selectPlatform({});
    filter.setDateRange(int(DownloadDateRange::allTime));
}

// Uses the same brand check as filterHeader(), so the reset applies exactly where the drawer has
// its header. Closing the drawer changes nothing.
void HomeManagerModel::drawerToggling(bool opening)
{
    if (opening && BrandConfig::resolve(m_sources.brand).filterDrawerLeadsWithMediaType())
        m_sources.filter->setWatchFilter(int(WatchFilter::all));
}

void HomeManagerModel::selectPlatform(const QString& platformName)
{
    m_sources.filter->selectPlatform(platformName);
}

void HomeManagerModel::clearAllFilters()
{
    m_sources.filter->clearAllFilters();
}

void HomeManagerModel::setListedScope(std::optional<DownloadRecords> downloads)
{
    m_listedScope = std::move(downloads);
    rebuildSelection();
}

// A scope wins over the history, and the history over the filtered rows. A scope holding an empty
// list is still a scope and lists nothing; only an unset one falls through. From the history, just
// the loaded download entries that have a representative count, and they are gathered into a new
// list on each call.
DownloadRecords HomeManagerModel::listedDownloads() const
{
    if (m_listedScope)
        return *m_listedScope;
    if (!m_history)
        return m_sources.filtered->model()->rows();
    QList<DownloadEntity> rows;
    for (const DownloadHistoryEntry& entry : m_history->state().entries)
        if (entry.kind == DownloadHistoryEntryKind::download && entry.representative)
            rows << *entry.representative;
    return rows;
}

QList<qint64> HomeManagerModel::listedSelection() const
{
    // Returning here spares gathering the listed rows when nothing is selected.
    const QList<qint64>& selected = m_sources.selection->state();
    if (selected.isEmpty())
        return {};
    // A scope or the history is compared as a list of rows, while the filtered model can be asked
    // for one id at a time, a negative index meaning it is not listed. With 4, 7 and 9 selected
    // over a list that holds only 7, the result is 7.
    if (m_listedScope || m_history)
        return korvel::listedSelection(selected, listedDownloads());
    const DownloadListModel& rows = *m_sources.filtered->model();
    return korvel::listedSelection(selected, [&rows](qint64 id) { return rows.indexOfId(id) >= 0; });
}

void HomeManagerModel::rebuildSelection()
{
    const DownloadsState& state = m_sources.downloads->state();
    // A search key moves the list, not what the lists read: they are built
    // again only when the listed selection, the downloads or the missing
    // files moved.
    Built built{state.downloads, listedSelection(), state.fileMissingIds};
    // The whole selection is compared as well as the lists, because isSelected() answers from it:
    // selecting an id that is not listed may leave the lists as they were, yet the rows have to
    // ask again.
    bool moved = m_selected != m_sources.selection->state();
    // m_built is empty on the first call, so the lists are built then whatever the state holds.
    if (!m_built || !m_built->sameAs(built)) {
        BatchSelectionLists lists = batchSelectionListsOf(state.downloads, built.chosen, state.fileMissingIds);
        // Moved only after its chosen ids were used for the lists above.
        m_built = std::move(built);
        moved = moved || lists != m_batch;
        m_batch = std::move(lists);
    }
    m_selected = m_sources.selection->state();
    if (moved)
        Q_EMIT selectionChanged();
    // Runs even when the selection did not move, since the overflow depends on the listed rows: a
    // search key can bring in a retryable download with nothing selected.
    syncOverflow();
}

// Although const, it renews the cached retryable ids when the listed rows are no longer the list
// they were read from. The missing files are not part of that list, so they are read afresh on
// each call.
HomeManagerModel::Overflow HomeManagerModel::overflow() const
{
    const DownloadRecords listed = listedDownloads();
    if (!m_retryableFrom || !m_retryableFrom->isSharedWith(listed)) {
        QList<qint64> retryable;
        for (const DownloadEntity& row : listed)
            if (row.canRetry())
                retryable << row.id;
        m_retryable = std::move(retryable);
        m_retryableFrom = listed;
    }
    return {m_retryable, !m_sources.downloads->state().fileMissingIds.isEmpty()};
}

void HomeManagerModel::syncOverflow()
{
    if (!dunvaleRow()) {
        // Forgetting the last offer makes the next one differ from none, so overflowChanged() goes
        // out when the menu shows again even if it offers the same as before.
        m_shownOverflow.reset();
        return;
    }
    Overflow now = overflow();
    if (now == m_shownOverflow)
        return;
    m_shownOverflow = std::move(now);
    Q_EMIT overflowChanged();
}

bool HomeManagerModel::dunvaleRow() const
{
    // The playlist library keeps the classic row, with its create button.
    return BrandConfig::resolve(m_sources.brand).listsDownloadsAsHistory() && !playlistView();
}

QList<HomeMenuEntry> HomeManagerModel::historyOverflowEntries() const
{
    const Overflow offered = overflow();
    QList<HomeMenuEntry> entries{{QStringLiteral("refresh"), QStringLiteral("downloads.refresh"), QStringLiteral("refresh")}};
    // The entry carries the number of retryable downloads, so three of them give it a count of 3;
    // with none the entry is left out.
    if (!offered.retryable.isEmpty())
        entries << HomeMenuEntry{QStringLiteral("retryFailed"), QStringLiteral("downloads.retryFailedLoaded"),
                                 QStringLiteral("replay"), int(offered.retryable.size())};
    if (offered.anyFileMissing)
        entries << HomeMenuEntry{QStringLiteral("cleanMissing"), QStringLiteral("downloads.cleanMissing"),
                                 QStringLiteral("cleaning_services")};
    return entries;
}

void HomeManagerModel::runHistoryOverflow(const QString& action)
{
    if (action == QLatin1String("refresh"))
        refreshHistory();
    else if (action == QLatin1String("retryFailed")) {
        // Asked again at the moment of the click, so the ids fit the list as it is now and not as
        // it was when the menu was drawn. If none are left, no request is sent, whereas
        // cleanMissing goes out with an empty id list.
        const QList<qint64> retryable = overflow().retryable;
        if (!retryable.isEmpty())
            Q_EMIT batchActionRequested(QStringLiteral("retry"), retryable);
    } else if (action == QLatin1String("cleanMissing"))
        Q_EMIT batchActionRequested(QStringLiteral("cleanMissing"), {});
}

// Counts what was built from the listed selection, so a selected download that the current list
// does not hold is not passed into it.
int HomeManagerModel::selectionCount() const
{
    return int(m_batch.selection.size());
}

HomeBatchCounts HomeManagerModel::batch() const
{
    return {.selection = int(m_batch.selection.size()),
            .pause = int(m_batch.pause.size()),
            .resume = int(m_batch.resume.size()),
            .retry = int(m_batch.retry.size()),
            .file = int(m_batch.file.size()),
            .remove = int(m_batch.remove.size())};
}

bool HomeManagerModel::isSelected(qint64 id) const
{
    return m_sources.selection->isSelected(id);
}

void HomeManagerModel::toggleSelected(qint64 id)
{
    m_sources.selection->toggle(id);
}

void HomeManagerModel::toggleSelectVisible()
{
    QList<qint64> visible;
    for (const DownloadEntity& row : listedDownloads())
        visible << row.id;
    const QSet<qint64> selected(m_sources.selection->state().cbegin(), m_sources.selection->state().cend());
    // An empty list must not pass as fully selected; the selection is then set to what it already
    // was.
    bool all = !visible.isEmpty();
    for (const qint64 id : visible)
        all = all && selected.contains(id);
    // Ids outside the list survive both ways. With 1 and 2 listed and 1, 2 and 9 selected, 1 and 2
    // are removed and 9 stays; with 1 and 9 selected, 2 joins them.
    if (all)
        m_sources.selection->remove(QSet<qint64>(visible.cbegin(), visible.cend()));
    else
        m_sources.selection->set(m_sources.selection->state() + visible);
}

void HomeManagerModel::deselectAll()
{
    m_sources.selection->clear();
}

// Rename and move share the file list. Any name not matched here, such as addToPlaylist, gets the
// whole listed selection, so a new action that suits only some downloads needs its own branch.
void HomeManagerModel::runBatchAction(const QString& action)
{
    QList<qint64> ids;
    if (action == QLatin1String("pause"))
        ids = m_batch.pause;
    else if (action == QLatin1String("resume"))
        ids = m_batch.resume;
    else if (action == QLatin1String("retry"))
        ids = m_batch.retry;
    else if (action == QLatin1String("rename") || action == QLatin1String("move"))
        ids = m_batch.file;
    else if (action == QLatin1String("delete"))
        ids = m_batch.remove;
    else
        ids = m_batch.selection;
    // The ids are a local copy, so a handler that changes the selection, and with it m_batch, does
    // not alter the list it was handed.
    if (!ids.isEmpty())
        Q_EMIT batchActionRequested(action, ids);
}

// m_history exists only while the history is paged; without it, this and the history methods below
// answer false or 0, or do nothing.
bool HomeManagerModel::historyLoading() const
{
    return m_history && m_history->state().isInitialLoading;
}

bool HomeManagerModel::historyLoadingMore() const
{
    return m_history && m_history->state().isLoadingMore;
}

bool HomeManagerModel::historyHasMore() const
{
    return m_history && m_history->state().hasMore;
}

bool HomeManagerModel::historyFailed() const
{
    return m_history && m_history->state().error.has_value();
}

bool HomeManagerModel::historyHeld() const
{
    return m_history && m_history->state().hasPendingResults;
}

int HomeManagerModel::historyMatchingCount() const
{
    return m_history ? int(m_history->state().matchingCount) : 0;
}

void HomeManagerModel::loadMoreHistory()
{
    if (m_history)
        detach(m_history->loadMore(), this);
}

void HomeManagerModel::refreshHistory()
{
    if (m_history)
        detach(m_history->refresh(), this);
}

void HomeManagerModel::applyPendingResults()
{
    if (m_history)
        detach(m_history->applyPendingResults(), this);
}

void HomeManagerModel::setHistoryAtTop(bool atTop)
{
    if (m_history)
        m_history->setInteractionContext(atTop, std::nullopt);
}

} // namespace korvel
