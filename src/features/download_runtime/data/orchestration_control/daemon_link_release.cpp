/*
 * Releases the link inside a single database transaction and returns once that has finished; the
 * daemon is not contacted, so a job it still runs is not stopped here.
 */
#include "features/download_runtime/data/orchestration_control/daemon_link_release.h"

#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/engine_link_queries.h"

namespace korvel {

QCoro::Task<> releaseDaemonLinkLocally(DownloadLocalDataSource& dataSource, qint64 downloadId)
{
    auto release = dataSource.transaction(
        [downloadId](DatabaseSession& s) { EngineLinkSql::releaseDownloadEngineLink(s, downloadId); });
    co_await std::move(release);
}

} // namespace korvel
