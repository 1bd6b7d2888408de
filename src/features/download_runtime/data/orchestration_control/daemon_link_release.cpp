#include "features/download_runtime/data/orchestration_control/daemon_link_release.h"

#include "core/database/database_session.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"

namespace korvel {

QCoro::Task<> releaseDaemonLinkLocally(DownloadLocalDataSource& dataSource, qint64 downloadId)
{
    auto release = dataSource.transaction([downloadId](DatabaseSession& s) {
        s.connection().execute(QStringLiteral("DELETE FROM download_engine_links WHERE download_id = ?"), {downloadId});
    });
    co_await std::move(release);
}

} // namespace korvel
