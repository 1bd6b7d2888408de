/*
 * Carries the update install's pause and resume calls to the downloads notifier, the stored
 * download rows and the source executions. The notifier and the executions are held weakly and
 * locked anew in each call that uses them, while the row store is owned. When the notifier is
 * gone, calls that need it answer an empty result or false, or do nothing.
 */
#include "features/shell/presentation/shell_pausable_work.h"

#include "core/errors/app_exception.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/executions/domain/source_execution_controls.h"

#include <stdexcept>

namespace korvel {

namespace {

// The repository's answer for a row that is gone.
bool shellDownloadNotFound(const std::exception_ptr& error)
{
    // The match rests on the wording of the error, ignoring case. If that wording changes, a
    // deleted row is no longer told apart from a failed read, and `downloadStatus` throws for it.
    return errorText(error).contains(QStringLiteral("Download not found"), Qt::CaseInsensitive);
}

} // namespace

ShellPausableWork::ShellPausableWork(std::shared_ptr<DownloadsNotifier> downloads,
                                     std::shared_ptr<DownloadQueueStore> repository,
                                     std::shared_ptr<SourceExecutionControls> executions)
    : m_downloads(downloads)
    , m_repository(std::move(repository))
    , m_executions(executions)
{
}

// Reads the in-memory list, not the stored rows, and keeps its order.
QList<qint64> ShellPausableWork::pausableDownloadIds()
{
    QList<qint64> ids;
    if (const auto held = m_downloads.lock()) {
        for (const DownloadEntity& row : held->state().downloads) {
            if (row.canPause())
                ids << row.id;
        }
    }
    return ids;
}

QCoro::Task<QSet<qint64>> ShellPausableWork::pauseDownloads(QList<qint64> ids)
{
    // The strong reference lives in the coroutine frame, so the notifier can't be destroyed while
    // the pause is awaited.
    const auto held = m_downloads.lock();
    if (!held)
        co_return QSet<qint64>();
    auto pausing = held->bulkPauseAcceptedIds(std::move(ids));
    co_return co_await std::move(pausing);
}

// The work gate knows the running recovery, so the layers under the resume
// let exactly these downloads pass a required update's hold.
QCoro::Task<bool> ShellPausableWork::resumeDownload(qint64 id, RecoveryScope)
{
    const auto held = m_downloads.lock();
    if (!held)
        co_return false;
    auto resuming = held->resumeDownload(id);
    co_return co_await std::move(resuming);
}

// Has three results: the status of a stored row, nullopt for a row that is gone, and an exception
// for any other failure, so a caller never takes a failed read for a deleted download.
QCoro::Task<std::optional<DownloadStatus>> ShellPausableWork::downloadStatus(qint64 id)
{
    auto reading = m_repository->getDownloadById(id);
    const Result<DownloadEntity> row = co_await std::move(reading);
    if (row.isFailure()) {
        const std::exception_ptr error = row.exceptionOrNull();
        if (shellDownloadNotFound(error))
            co_return std::nullopt;
        std::rethrow_exception(error);
    }
    co_return row.dataOrNull()->status;
}

void ShellPausableWork::wakeDownloadQueue()
{
    if (const auto held = m_downloads.lock())
        held->wakeQueue();
}

QCoro::Task<QSet<QString>> ShellPausableWork::activeExecutionIds()
{
    const auto repository = m_executions.lock();
    if (!repository)
        co_return QSet<QString>();
    auto reading = repository->activeExecutionIds();
    co_return co_await std::move(reading);
}

QCoro::Task<bool> ShellPausableWork::setExecutionControlIntent(QString executionId, SourceExecutionControlIntent intent)
{
    const auto repository = m_executions.lock();
    // Losing the executions is an error here, though the read above answers an empty set: a false
    // would look like an answer from `setControlIntent` itself.
    if (!repository)
        throw std::runtime_error("the source executions are gone");
    auto writing = repository->setControlIntent(std::move(executionId), intent);
    co_return co_await std::move(writing);
}

} // namespace korvel
