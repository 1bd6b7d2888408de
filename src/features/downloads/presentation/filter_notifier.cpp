/*
 * Holds the filter state of the downloads list and changes it by copying the state, editing the
 * copy and publishing it. Numbers passed as tab, status, watch, date or sort values are checked
 * against their enum first, and one out of range changes nothing. Tab and sort order are also
 * saved, in detached tasks that the setters don't wait for.
 */
#include "features/downloads/presentation/filter_notifier.h"

#include "core/utils/async/detach.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"

namespace korvel {

namespace {

// The last enumerator is included, so 0 to int(last) pass and -1 fails. Callers name that
// enumerator themselves: one added after it is refused until the call is changed.
template <class E> bool inRange(int value, E last) {
    return value >= 0 && value <= int(last);
}

} // namespace

// The base is initialised before m_persistence, so initial() reads the argument before it is moved
// from. The body has to use the member.
FilterNotifier::FilterNotifier(std::shared_ptr<FilterPersistenceService> persistence,
                               bool playlistTabAvailable, QObject* parent)
    : StateNotifier<FilterState>(initial(*persistence, playlistTabAvailable), parent)
    , m_persistence(std::move(persistence)) {
    // Replaces the stored tab as well, as initial() corrects only the state in memory.
    if (!playlistTabAvailable && m_persistence->getFilterTab() == FilterTab::playlist)
        detach(m_persistence->saveFilterTab(FilterTab::all), this);
}

// Static because it runs while the base is still being built.
FilterState FilterNotifier::initial(const FilterPersistenceService& persistence, bool playlistTabAvailable) {
    FilterState state;
    state.selectedTab = persistence.getFilterTab();
    if (!playlistTabAvailable && state.selectedTab == FilterTab::playlist)
        state.selectedTab = FilterTab::all;
    state.sortOption = persistence.getSortOption();
    return state;
}

// Changing the tab also drops the platform filter; the other filters stay.
void FilterNotifier::selectTab(int tab) {
    if (!inRange(tab, FilterTab::playlist))
        return;
    FilterState next = state();
    next.selectedTab = FilterTab(tab);
    next.selectedPlatform.reset();
    setState(next);
    detach(m_persistence->saveFilterTab(FilterTab(tab)), this);
}

void FilterNotifier::updateSearchQuery(const QString& text) {
    FilterState next = state();
    next.searchQuery = text;
    setState(next);
}

void FilterNotifier::selectPlatform(const QString& platformName) {
    FilterState next = state();
    if (platformName.isEmpty())
        next.selectedPlatform.reset();
    else
        next.selectedPlatform = VideoPlatformX::fromDbString(platformName);
    setState(next);
}

QString FilterNotifier::selectedPlatform() const {
    return state().selectedPlatform ? name(*state().selectedPlatform) : QString();
}

void FilterNotifier::toggleStatusFilter(int status) {
    if (!inRange(status, DownloadStatus::waitingForNetwork))
        return;
    FilterState next = state();
    const auto value = DownloadStatus(status);
    // remove() reports whether the status was in the set, so one call both tests and clears: {a}
    // toggled with a gives {}, and toggled again gives {a}.
    if (!next.statusFilters.remove(value))
        next.statusFilters.insert(value);
    setState(next);
}

void FilterNotifier::setStatusFilters(const QSet<DownloadStatus>& statuses) {
    FilterState next = state();
    next.statusFilters = statuses;
    setState(next);
}

void FilterNotifier::setWatchFilter(int filter) {
    if (!inRange(filter, WatchFilter::unwatched))
        return;
    FilterState next = state();
    next.watchFilter = WatchFilter(filter);
    setState(next);
}

void FilterNotifier::setDateRange(int range) {
    if (!inRange(range, DownloadDateRange::last12Months))
        return;
    FilterState next = state();
    next.dateRange = DownloadDateRange(range);
    setState(next);
}

void FilterNotifier::updateSort(int option) {
    if (!inRange(option, SortOption::uploaderAZ))
        return;
    FilterState next = state();
    next.sortOption = SortOption(option);
    setState(next);
    detach(m_persistence->saveSortOption(SortOption(option)), this);
}

// Tab and sort order are kept, so nothing needs saving.
void FilterNotifier::clearAllFilters() {
    FilterState next = state();
    next.searchQuery.clear();
    next.selectedPlatform.reset();
    next.statusFilters.clear();
    next.watchFilter = WatchFilter::all;
    next.dateRange = DownloadDateRange::allTime;
    setState(next);
}

} // namespace korvel
