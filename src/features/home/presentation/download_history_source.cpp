#include "features/home/presentation/download_history_source.h"

namespace korvel {

bool managerUsesPagedHistory(Brand brand, bool playlistView)
{
    return BrandConfig::resolve(brand).listsDownloadsAsHistory() && !playlistView;
}

DownloadHistoryQuery downloadHistoryQueryFor(const FilterState& filter, const QSet<qint64>& watchProgressDownloadIds,
                                             const QDateTime& now)
{
    DownloadHistoryQuery query;
    query.searchQuery = filter.searchQuery;
    switch (filter.selectedTab) {
    case FilterTab::video:
    case FilterTab::audio:
    case FilterTab::image:
        query.tab = toString(filter.selectedTab);
        break;
    case FilterTab::all:
    case FilterTab::playlist:
        query.tab = QStringLiteral("all");
        break;
    }
    for (const DownloadStatus status : filter.statusFilters)
        query.statusNames.insert(toString(status));
    if (filter.selectedPlatform)
        query.platform = name(*filter.selectedPlatform);
    query.watchFilter = toString(filter.watchFilter);
    query.watchProgressDownloadIds = watchProgressDownloadIds;
    const DownloadDateBounds bounds = dateBounds(filter.dateRange, now);
    query.createdFrom = bounds.from;
    query.createdBefore = bounds.before;
    query.sortOption = toString(filter.sortOption);
    return query;
}

} // namespace korvel
