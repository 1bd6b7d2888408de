#pragma once

#include "features/downloads/domain/state/download_filters.h"

#include <QFuture>
#include <optional>

namespace korvel {

// The counts of one list: every tab's, and the current tab's statuses and
// platforms.
struct DownloadListCounts {
    QMap<FilterTab, int> tabs;
    QMap<DownloadStatus, int> statuses;
    TabPlatforms platforms;

    bool operator==(const DownloadListCounts&) const = default;
};

// What a match gives: the rows through the filter and, when it counted,
// the counts of the very rows it matched.
struct DownloadMatchResult {
    DownloadRecords rows;
    std::optional<DownloadListCounts> counts;
};

// One match: the rows, the filter and what the filter reads, all copied
// when it starts, so the match reads nothing the main thread changes while
// it runs. Its search cache is the match's alone until the match ends.
struct DownloadMatch {
    DownloadRecords rows;
    FilterState filter;
    DownloadFilterContext context;
    // Set when the match counts the rows too: the playlist groups the
    // playlist tab's count reads.
    std::optional<PlaylistGroupSources> countedGroups;

    DownloadMatchResult operator()() const;
};

// Where a match runs. The result is read on the main thread once the
// future has finished; a future finished on return is applied at once.
class DownloadMatchRunner {
public:
    virtual ~DownloadMatchRunner() = default;
    virtual QFuture<DownloadMatchResult> run(DownloadMatch match) = 0;
};

// Runs each match on the application's thread pool.
class PooledDownloadMatchRunner final : public DownloadMatchRunner {
public:
    QFuture<DownloadMatchResult> run(DownloadMatch match) override;
};

} // namespace korvel
