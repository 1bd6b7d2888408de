#include "features/downloads/presentation/filtered_downloads.h"

#include "features/downloads/presentation/download_list_model.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"

#include <algorithm>

namespace korvel {

FilteredDownloads::FilteredDownloads(std::shared_ptr<DownloadsNotifier> downloads,
                                     std::shared_ptr<FilterNotifier> filter,
                                     std::shared_ptr<DownloadProgressRegistry> progress,
                                     FilteredDownloadsSources sources, QObject* parent)
    : QObject(parent)
    , m_downloads(std::move(downloads))
    , m_filter(std::move(filter))
    , m_sources(std::move(sources))
    , m_model(std::make_unique<DownloadListModel>(std::move(progress))) {
    connect(m_downloads.get(), &StateNotifierBase::stateChanged, this,
            &FilteredDownloads::onDownloadsChanged);
    connect(m_filter.get(), &StateNotifierBase::stateChanged, this, &FilteredDownloads::onFilterChanged);
    refresh();
}

FilteredDownloads::~FilteredDownloads() = default;

void FilteredDownloads::onDownloadsChanged() {
    // Other fields of the downloads state (errors, boosts, parked ids) leave
    // the list as it is.
    if (!m_downloads->state().downloads.isSharedWith(m_rows))
        refresh();
}

void FilteredDownloads::onFilterChanged() {
    // The counts follow the rows, the tab and the platform; a search, a sort
    // or another filter leaves them as they are.
    const FilterState& filter = m_filter->state();
    if (filter.selectedTab == m_countedTab && filter.selectedPlatform == m_countedPlatform)
        filterRows();
    else
        refresh();
}

void FilteredDownloads::filterRows() {
    DownloadFilterContext context;
    context.userPlaylistMemberIds = m_members;
    context.watchFraction = m_sources.watchFraction;
    context.now = toLocalDateTime(m_sources.clock->now());
    context.tr = m_sources.tr;
    context.searchCache = &m_searchCache;
    m_model->setRows(filterDownloads(m_rows, m_filter->state(), context));
    Q_EMIT rowsFiltered();
}

void FilteredDownloads::refresh() {
    m_rows = m_downloads->state().downloads;
    m_members = m_sources.userPlaylistMemberIds ? m_sources.userPlaylistMemberIds() : QSet<qint64>{};
    const QSet<qint64>& members = m_members;
    filterRows();
    m_countedTab = m_filter->state().selectedTab;
    m_countedPlatform = m_filter->state().selectedPlatform;
    const QMap<FilterTab, int> counts = downloadCounts(
        m_rows, m_sources.playlistGroups ? m_sources.playlistGroups() : PlaylistGroupSources{});
    // A row that finishes leaves the tabs' counts as they were but moves
    // between two status counts, which the filter chips show.
    const QMap<DownloadStatus, int> statuses = statusCountsForTab(m_rows, m_filter->state(), members);
    TabPlatforms platforms = platformsForTab(m_rows, m_filter->state().selectedTab, members);
    if (counts != m_counts || statuses != m_statusCounts || platforms != m_platforms) {
        m_counts = counts;
        m_statusCounts = statuses;
        m_platforms = std::move(platforms);
        Q_EMIT countsChanged();
    }
}

QVariantMap FilteredDownloads::tabCounts() const {
    QVariantMap map;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        map.insert(toString(it.key()), it.value());
    return map;
}

QList<int> FilteredDownloads::availableTabs() const {
    QList<int> tabs;
    for (const FilterTab tab : korvel::availableTabs(m_rows, m_counts))
        tabs << int(tab);
    return tabs;
}

QMap<VideoPlatform, int> FilteredDownloads::platformCounts() const { return m_platforms.counts; }

QMap<DownloadStatus, int> FilteredDownloads::statusCounts() const { return m_statusCounts; }

QList<VideoPlatform> FilteredDownloads::platformsByCount() const {
    QList<std::pair<QString, VideoPlatform>> named;
    for (auto it = m_platforms.counts.cbegin(); it != m_platforms.counts.cend(); ++it)
        named.append({m_sources.tr ? VideoPlatformX::displayName(it.key(), m_sources.tr) : name(it.key()), it.key()});
    std::sort(named.begin(), named.end(), [this](const auto& a, const auto& b) {
        const int countA = m_platforms.counts.value(a.second);
        const int countB = m_platforms.counts.value(b.second);
        return countA != countB ? countA > countB : a.first < b.first;
    });
    QList<VideoPlatform> platforms;
    for (const auto& entry : named)
        platforms << entry.second;
    return platforms;
}

} // namespace korvel
