#include "features/downloads/presentation/download_match_runner.h"

#include <QtConcurrent/QtConcurrentRun>

namespace korvel {

QFuture<DownloadRecords> PooledDownloadMatchRunner::run(DownloadMatch match) {
    return QtConcurrent::run(std::move(match));
}

} // namespace korvel
