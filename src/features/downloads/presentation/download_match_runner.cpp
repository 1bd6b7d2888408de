/*
 * Filters a list of downloads, counts it when asked, and runs that work on the thread pool behind
 * a future.
 */
#include "features/downloads/presentation/download_match_runner.h"

#include <QtConcurrent/QtConcurrentRun>

namespace korvel {

DownloadMatchResult DownloadMatch::operator()() const {
    DownloadMatchResult result{filterDownloads(rows, filter, context), {}};
    // The counts read the unfiltered rows, so narrowing the filter does not shrink the tab counts.
    if (countedGroups) {
        const QSet<qint64>& members = context.userPlaylistMemberIds;
        result.counts = DownloadListCounts{downloadCounts(rows, *countedGroups),
                                           statusCountsForTab(rows, filter, members),
                                           platformsForTab(rows, filter.selectedTab, members)};
    }
    return result;
}

QFuture<DownloadMatchResult> PooledDownloadMatchRunner::run(DownloadMatch match) {
    return QtConcurrent::run(std::move(match));
}

} // namespace korvel
