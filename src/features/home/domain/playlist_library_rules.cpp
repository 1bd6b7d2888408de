#include "features/home/domain/playlist_library_rules.h"

#include "core/utils/files/file_utils.h"
#include "core/utils/text_folding.h"
#include "features/downloads/domain/state/download_filters.h"

namespace korvel {

QString playlistKindLabelKey(PlaylistLibraryKind kind) {
    switch (kind) {
    case PlaylistLibraryKind::source:
        return QStringLiteral("youtubePlaylist.title");
    case PlaylistLibraryKind::user:
        return QStringLiteral("rightPanel.tabs.playlist");
    case PlaylistLibraryKind::batch:
        return QStringLiteral("homeBatchDownload.title");
    }
    return QStringLiteral("homeBatchDownload.title");
}

bool isPlayableMember(const DownloadEntity& download) {
    return download.status == DownloadStatus::completed &&
           (FileUtils::isVideoFile(download.filename) || FileUtils::isAudioFile(download.filename));
}

QList<PlaylistLibraryItem> visiblePlaylistsForManager(
    const QList<PlaylistLibraryItem>& items, const FilterState& filter, const QDateTime& now,
    const std::function<double(const DownloadEntity&)>& watchFraction, const TextLookup& tr) {
    const bool memberFilters = filter.selectedPlatform || !filter.statusFilters.isEmpty() ||
                               filter.dateRange != DownloadDateRange::allTime ||
                               filter.watchFilter != WatchFilter::all;
    const QString platformName = filter.selectedPlatform ? name(*filter.selectedPlatform) : QString();
    const QString query = foldForSearch(filter.searchQuery.trimmed());
    DownloadFilterContext watch;
    watch.watchFraction = watchFraction;
    QList<PlaylistLibraryItem> shown;
    for (const PlaylistLibraryItem& item : items) {
        const bool titleHolds = query.isEmpty() || foldForSearch(item.title).contains(query);
        QList<DownloadEntity> kept;
        for (const DownloadEntity& row : item.downloads) {
            if (filter.selectedPlatform && row.platform != platformName)
                continue;
            if (!filter.statusFilters.isEmpty() && !filter.statusFilters.contains(row.status))
                continue;
            if (filter.dateRange != DownloadDateRange::allTime &&
                !containsTimestamp(filter.dateRange, row.createdAt, now))
                continue;
            if (!matchesWatch(row, filter.watchFilter, watch))
                continue;
            if (!titleHolds && !matchesDownloadSearch(row, filter.searchQuery, tr))
                continue;
            kept << row;
        }
        const bool emptyGroupShown = item.downloads.isEmpty() && !memberFilters && titleHolds;
        if (kept.isEmpty() && !emptyGroupShown)
            continue;
        PlaylistLibraryItem narrowed = item;
        narrowed.downloads = kept;
        shown << narrowed;
    }
    return shown;
}

std::optional<QList<qint64>> movedPlaylistOrder(const QList<qint64>& order, qint64 id, int step) {
    const qsizetype from = order.indexOf(id);
    const qsizetype to = from + step;
    if (from < 0 || to < 0 || to >= order.size())
        return std::nullopt;
    QList<qint64> moved = order;
    moved.move(from, to);
    return moved;
}

} // namespace korvel
