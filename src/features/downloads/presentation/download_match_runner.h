#pragma once

#include "features/downloads/domain/state/download_filters.h"

#include <QFuture>

namespace korvel {

// One search key's match: the rows, the filter and what the filter reads,
// all copied when the key comes, so the match reads nothing the main
// thread changes while it runs. Its search cache is the match's alone
// until the match ends.
struct DownloadMatch {
    DownloadRecords rows;
    FilterState filter;
    DownloadFilterContext context;

    DownloadRecords operator()() const { return filterDownloads(rows, filter, context); }
};

// Where a key's match runs. The result is read on the main thread once the
// future has finished; a future finished on return is applied at once.
class DownloadMatchRunner {
public:
    virtual ~DownloadMatchRunner() = default;
    virtual QFuture<DownloadRecords> run(DownloadMatch match) = 0;
};

// Runs each match on the application's thread pool.
class PooledDownloadMatchRunner final : public DownloadMatchRunner {
public:
    QFuture<DownloadRecords> run(DownloadMatch match) override;
};

} // namespace korvel
