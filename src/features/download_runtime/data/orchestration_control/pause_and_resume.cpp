/*
 * Pauses and resumes one download by reading its row and letting daemon ownership and the download
 * method pick the backend that must act. Both directions refuse one-shot POSTs first, then ask
 * about the daemon, and only then look at the other methods. Where a backend is called, the status
 * is written here only after that call has returned, so a failed call leaves the row's status as
 * it was. Resume ends in one of three ways: the task goes on where it was, the row returns to the
 * queue, or the native engine starts it again.
 */
#include "core/utils/url/platform_detector.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "features/download_runtime/data/download_store/daemon_download_commands.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "core/errors/result.h"

namespace korvel {

namespace {

constexpr int kRetryLimit = 3;

// Returned rather than thrown, because the pause path throws it while the resume path wraps it in
// a failed Result.
AppException oneShotPostRefusal()
{
    return AppException::download(QStringLiteral("A one-shot browser POST cannot be paused or resumed."));
}

} // namespace

// Runs without the work admission that resume goes through; whatever pauseAdmitted throws comes
// back as a failed Result.
QCoro::Task<Result<Unit>> DownloadControlOperations::pauseDownload(qint64 id)
{
    auto self = shared_from_this();
    std::function<QCoro::Task<>()> action = [self, id]() { return self->pauseAdmitted(id); };
    auto run = runCatching<void>(std::move(action));
    co_return co_await std::move(run);
}

QCoro::Task<> DownloadControlOperations::pauseAdmitted(qint64 id)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const auto read = co_await m_deps.repository->getDownloadById(id);
    const DownloadEntity row = read.dataOrThrow();
    // A completed row counts as a successful pause and no backend is called.
    if (row.status == DownloadStatus::completed)
        co_return;
    if (isOneShotPostMethod(row.downloadMethod))
        throw oneShotPostRefusal();
    // Ownership comes before the method: a daemon-owned row whose method is direct must end here,
    // or the pause would go to the native engine.
    if (co_await isDaemonOwned(id)) {
        if (!m_deps.daemon)
            throw daemonUnavailableError();
        co_await m_deps.daemon->pause(id);
        co_await data.updateDownloadStatus(id, DownloadStatus::paused);
        co_return;
    }
    // This branch writes no status itself and skips the commit at the end.
    if (row.downloadMethod == DownloadMethod::galleryDl) {
        co_await m_deps.gallery->pause(id);
        co_return;
    }
    if (row.downloadMethod == DownloadMethod::direct) {
        co_await m_deps.native->pauseDownload(m_deps.native->taskIdFor(row));
    } else if (row.downloadMethod == DownloadMethod::ytdlp) {
        // The second lookup runs only if the first answers false. If both do, the throw keeps the
        // row from being marked paused while its process was never found.
        if (!co_await m_deps.ytdlp->pauseNativeYouTubeByDownloadId(id) && !co_await m_deps.ytdlp->pauseByDownloadId(id))
            throw AppException::download(QStringLiteral("The active yt-dlp process could not be found."));
    }
    // The transfer can finish while the backend's pause is awaited, which makes the completed
    // check above stale, so the commit is conditional instead of a plain status write. Methods
    // without a branch above come straight here.
    co_await m_deps.repository->commitPauseUnlessCompleted(id);
}

QCoro::Task<Result<Unit>> DownloadControlOperations::resumeDownload(qint64 id)
{
    auto self = shared_from_this();
    std::function<QCoro::Task<Result<Unit>>()> action = [self, id]() { return self->resumeAdmitted(id); };
    auto run = m_deps.repository->runWithWorkAdmission(std::move(action), id);
    co_return co_await std::move(run);
}

// Each stage either settles the resume or hands the row to the next: row checks, daemon, queue for
// non-native methods, then the native engine.
QCoro::Task<Result<Unit>> DownloadControlOperations::resumeAdmitted(qint64 id)
{
    auto self = shared_from_this();
    std::function<QCoro::Task<DownloadEntity>()> readRow = [self, id]() -> QCoro::Task<DownloadEntity> {
        const auto read = co_await self->m_deps.repository->getDownloadById(id);
        DownloadEntity row = read.dataOrThrow();
        // Runs before any backend is touched; a throw here ends the resume as a failure with the
        // row unchanged by this method.
        co_await self->m_deps.repository->guardVaultDispatch(row);
        co_return row;
    };
    auto readRun = runCatching<DownloadEntity>(std::move(readRow));
    const auto checked = co_await std::move(readRun);
    if (checked.isFailure())
        co_return Result<Unit>::failure(checked.exceptionOrNull());
    const DownloadEntity row = checked.dataOrThrow();
    // A direct POST may still go on while pending or queued, and then reaches startDownload below;
    // the same row when paused is refused. The yt-dlp POST is refused in every status.
    const bool directPost = row.downloadMethod == DownloadMethod::directPostOnce;
    if (row.downloadMethod == DownloadMethod::ytdlpPostOnce
        || (directPost && row.status != DownloadStatus::pending && row.status != DownloadStatus::queued))
        co_return Result<Unit>::failure(oneShotPostRefusal());

    // Three outcomes: a failure ends the resume, true means the daemon took the row, and false
    // lets the stages below go on.
    std::function<QCoro::Task<bool>()> resumeOnDaemon = [self, row]() -> QCoro::Task<bool> {
        auto awaiting = self->isDaemonOwned(row.id);
        if (!co_await std::move(awaiting))
            co_return false;
        if (looksLikeVaultInboxPath(row.savePath))
            throw AppException::download(QStringLiteral("Vault downloads cannot be resumed by the daemon."));
        if (!self->m_deps.daemon)
            throw daemonUnavailableError();
        co_await self->m_deps.daemon->resume(row.id);
        co_await self->m_deps.repository->localDataSource().updateDownloadStatus(row.id, DownloadStatus::queued);
        co_return true;
    };
    auto daemonRun = runCatching<bool>(std::move(resumeOnDaemon));
    const auto daemonResult = co_await std::move(daemonRun);
    if (daemonResult.isFailure() || daemonResult.dataOrThrow())
        co_return daemonResult.isFailure() ? Result<Unit>::failure(daemonResult.exceptionOrNull()) : Result<Unit>::success(Unit{});

    const bool native = row.downloadMethod == DownloadMethod::direct || directPost;
    if (!native) {
        std::function<QCoro::Task<>()> resumeOrRequeue = [self, row]() -> QCoro::Task<> {
            bool resumedInPlace = false;
            // Only a paused yt-dlp row has a process worth looking for; a failed one, or a gallery
            // row, is requeued at once.
            if (row.downloadMethod == DownloadMethod::ytdlp && row.status == DownloadStatus::paused)
                co_await self->resumeYtDlpInPlaceOrReset(row, &resumedInPlace);
            // Also reached after the orphaned partial was reset, since that path leaves the flag
            // false.
            if (!resumedInPlace)
                co_await self->requeue(row);
        };
        auto run = runCatching<void>(std::move(resumeOrRequeue));
        co_return co_await std::move(run);
    }
    // A row in any other status skips the in-place attempt and goes directly to startDownload.
    if (row.status == DownloadStatus::paused) {
        std::function<QCoro::Task<>()> resumeTask = [self, row]() -> QCoro::Task<> {
            co_await self->m_deps.native->resumeDownload(self->m_deps.native->taskIdFor(row));
            co_await self->m_deps.repository->localDataSource().updateDownloadStatus(row.id, DownloadStatus::downloading);
        };
        auto run = runCatching<void>(std::move(resumeTask));
        const auto resumed = co_await std::move(run);
        // Only a missing task falls through to a fresh start. Any other failure is returned, so a
        // task the engine may still hold is not started a second time.
        if (resumed.isSuccess() || !isMissingNativeDownload(resumed.exceptionOrNull()))
            co_return resumed;
    }
    // The engine no longer holds the task (after a restart): start it again
    // from what the row's workspace kept.
    auto start = m_deps.native->startDownload(id);
    co_return co_await std::move(start);
}

// Sets the flag only when a process really went on. Returning with it false tells the caller to
// requeue, while a throw prevents the requeue too.
QCoro::Task<> DownloadControlOperations::resumeYtDlpInPlaceOrReset(DownloadEntity row, bool* resumed)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    bool nativeResumed = false;
    try {
        nativeResumed = co_await m_deps.ytdlp->resumeNativeYouTubeByDownloadId(row.id);
    } catch (...) {
        // An error here counts as not resumed, so the general lookup below still gets its turn; an
        // error from that one does reach the caller.
        nativeResumed = false;
    }
    if (nativeResumed || co_await m_deps.ytdlp->resumeByDownloadId(row.id)) {
        co_await data.updateDownloadStatus(row.id, DownloadStatus::downloading);
        *resumed = true;
        co_return;
    }
    if (!row.tempDirPath)
        co_return;
    // Must come before the reset: if it throws, neither the reset nor the requeue happens.
    co_await refuseResumeThatDiscardsLiveRecording(row);
    if (PlatformDetector::detectPlatform(row.url) == VideoPlatform::youtube || !co_await m_deps.ytdlp->hasOrphanedHlsPartial(*row.tempDirPath))
        co_return;
    warn(QStringLiteral("The original HLS process for paused download %1 is no longer available; restarting the row from the beginning.")
             .arg(row.id));
    co_await resetOrphanedHlsForRestart(row.id, *row.tempDirPath);
}

QCoro::Task<> DownloadControlOperations::requeue(DownloadEntity row)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    // A row that used up its retries gets a fresh count before it is queued: with retryCount 3 it
    // is reset, with 2 it is kept. Resetting first means the row is not seen as queued with a
    // spent count.
    if (row.retryCount >= kRetryLimit)
        co_await data.resetRetryCount(row.id);
    co_await data.updateDownloadStatus(row.id, DownloadStatus::queued);
}

} // namespace korvel
