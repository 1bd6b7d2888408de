#include "features/download_list/presentation/notifier_command_target.h"

namespace korvel {

QCoro::Task<bool> NotifierCommandTarget::redownloadMissingFileAccepted(qint64 id)
{
    // The missing file's row goes through the user's retry, which starts it afresh.
    return m_downloads->retryDownloadAccepted(id);
}

QCoro::Task<QSet<qint64>> NotifierCommandTarget::bulkDeleteAcceptedIds(QList<qint64> ids, bool deleteFiles)
{
    auto deleting = m_downloads->bulkDelete(std::move(ids), deleteFiles);
    const DownloadsNotifier::BulkDeletion outcome = co_await std::move(deleting);
    co_return outcome.acceptedIds;
}

} // namespace korvel
