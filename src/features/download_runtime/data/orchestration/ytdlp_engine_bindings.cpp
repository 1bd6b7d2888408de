/*
 * Passes commands on yt-dlp downloads to one shared data source and starts retry runs that report
 * through the stored row instead of a return value. The control class forwards cancel, pause,
 * resume and restart calls by download id, and answers questions about a workspace by reading the
 * folder on a worker. The runner inspects or discards what an earlier run left behind, then builds
 * a retry run and detaches it under its monitor. Either class can be destroyed while a call is
 * pending, so the coroutines copy the shared pointers they still need after suspending.
 */
#include "features/download_runtime/data/orchestration/ytdlp_engine_bindings.h"

#include "core/utils/async/detach.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/data/orchestration/ytdlp_attempt_monitor.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/ytdlp/data/recovery/youtube_recovery_checkpoint.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_live_partials.h"

#include <QFileInfo>
#include <tuple>

namespace korvel {

YtDlpDataSourceControl::YtDlpDataSourceControl(std::shared_ptr<YtDlpDataSource> source)
    : m_source(std::move(source)) {}

// The shared pointer is copied into the coroutine frame before the first suspension, so the data
// source outlives the call even if this object goes away meanwhile. The other forwarding
// coroutines here rely on the same copy.
QCoro::Task<bool> YtDlpDataSourceControl::cancelByDownloadId(qint64 downloadId) {
    auto source = m_source;
    co_return co_await source->cancelByDownloadId(downloadId);
}

QCoro::Task<bool> YtDlpDataSourceControl::discardTempDownload(qint64 downloadId, QString workspace) {
    auto source = m_source;
    co_return co_await source->workspaces().discardTempDownload(downloadId, std::move(workspace));
}

QCoro::Task<bool> YtDlpDataSourceControl::pauseNativeYouTubeByDownloadId(qint64 downloadId) {
    auto source = m_source;
    co_return co_await source->pauseNativeYouTubeByDownloadId(downloadId);
}

QCoro::Task<bool> YtDlpDataSourceControl::pauseByDownloadId(qint64 downloadId) {
    auto source = m_source;
    co_return co_await source->pauseByDownloadId(downloadId);
}

QCoro::Task<bool> YtDlpDataSourceControl::resumeNativeYouTubeByDownloadId(qint64 downloadId) {
    auto source = m_source;
    co_return co_await source->resumeNativeYouTubeByDownloadId(downloadId);
}

QCoro::Task<bool> YtDlpDataSourceControl::resumeByDownloadId(qint64 downloadId) {
    auto source = m_source;
    co_return co_await source->resumeByDownloadId(downloadId);
}

// Answers synchronously from the source's present state. Nothing suspends here, so m_source is
// used directly, and the answer can be out of date by the time a later stop runs.
bool YtDlpDataSourceControl::canStopForRestart(qint64 downloadId) const {
    return m_source->canStopForRestart(downloadId);
}

QCoro::Task<bool> YtDlpDataSourceControl::stopForRestartByDownloadId(qint64 downloadId) {
    auto source = m_source;
    co_return co_await source->stopForRestartByDownloadId(downloadId);
}

bool YtDlpDataSourceControl::ownsDownloadWork(qint64 downloadId) const {
    return m_source->ownsDownloadWork(downloadId);
}

// True means stopping costs nothing that a later start would need. With no workspace, or a path
// that is not a folder, there is nothing to lose. An orphaned HLS partial gives false at once. A
// YouTube folder with bytes in it then depends on its recovery checkpoint, so 500 bytes without a
// checkpoint give false while 0 bytes give true.
QCoro::Task<bool> YtDlpDataSourceControl::stopKeepsProgress(std::optional<QString> workspace, bool youtube) {
    if (!workspace) {
        co_return true;
    }
    const QString folder = *workspace;
    // The three facts are gathered in one trip to the worker, from a copy of the path, so the
    // decision below does no file access until the checkpoint test.
    auto reading = runOnWorker([folder] {
        return std::make_tuple(QFileInfo(folder).isDir(), YtDlpLivePartials::hasOrphanedHlsPartial(folder),
                               YtDlpWorkspaces::partialBytesInDirectory(folder) +
                                   YtDlpWorkspaces::intermediateBytesInDirectory(folder));
    });
    const auto facts = co_await std::move(reading);
    const auto [exists, orphaned, bytes] = facts;
    if (!exists) {
        co_return true;
    }
    if (orphaned) {
        co_return false;
    }
    if (youtube && bytes > 0) {
        auto checking = YouTubeRecoveryCheckpoint::hasCheckpoint(folder);
        co_return co_await std::move(checking);
    }
    co_return true;
}

QCoro::Task<QString> YtDlpDataSourceControl::stopAndFinalizeLiveHls(QString filename, qint64 downloadId,
                                                                    std::function<QCoro::Task<>(QString)> onWorkspace,
                                                                    QString saveFolder, MediaOutputRequest output,
                                                                    QString workspace) {
    auto source = m_source;
    // The exception is copied out of the handler and thrown again as an AppException whose details
    // carry the error code's name. Exceptions of other types pass through unchanged.
    std::optional<YtDlpException> failure;
    try {
        auto saving = source->stopAndFinalizeLiveHls(std::move(filename), downloadId, std::move(onWorkspace),
                                                     std::move(saveFolder), std::move(output), std::move(workspace));
        co_return co_await std::move(saving);
    } catch (const YtDlpException& error) {
        failure = error;
    }
    throw AppException::download(failure->message(), std::nullopt,
                                 Json(toStdString(toString(effectiveErrorCode(*failure)))));
}

QCoro::Task<bool> YtDlpDataSourceControl::hasSavableLiveRecording(QString workspace) {
    auto reading = runOnWorker([workspace] { return YtDlpLivePartials::hasSavableLiveRecording(workspace); });
    co_return co_await std::move(reading);
}

QCoro::Task<bool> YtDlpDataSourceControl::hasOrphanedHlsPartial(QString workspace) {
    auto reading = runOnWorker([workspace] { return YtDlpLivePartials::hasOrphanedHlsPartial(workspace); });
    co_return co_await std::move(reading);
}

QString YtDlpDataSourceControl::durableWorkspaceFor(qint64 downloadId) const {
    return m_source->workspaces().durableWorkspaceFor(downloadId);
}

QString YtDlpDataSourceControl::temporaryRoot() const {
    return m_source->workspaces().root();
}

QCoro::Task<int> YtDlpDataSourceControl::cleanupTempDownloads(QStringList protectedPaths) {
    auto source = m_source;
    co_return co_await source->workspaces().cleanupTempDownloads(std::move(protectedPaths));
}

// The check reads m_services because the parameter has already been moved from.
YtDlpRetryRunner::YtDlpRetryRunner(YtDlpRetryServices services)
    : m_services(std::move(services)) {
    requireRunServices(m_services.run, "YtDlpRetryRunner");
}

bool YtDlpRetryRunner::prepareRetryAfterCancellation(qint64 downloadId) {
    return m_services.run.engine->prepareRetryAfterCancellation(downloadId);
}

QCoro::Task<bool> YtDlpRetryRunner::hasMediaOutputCheckpoint(QString workspace) {
    co_return co_await MediaOutputCheckpoint::hasState(std::move(workspace));
}

// False covers two cases: the workspace holds no media output state and nothing was discarded, or
// the engine's own discard answered false. The path is copied into the first call because the
// second still needs it.
QCoro::Task<bool> YtDlpRetryRunner::discardFinishedCheckpoint(qint64 downloadId, QString workspace) {
    auto engine = m_services.run.engine;
    const bool held = co_await MediaOutputCheckpoint::hasState(workspace);
    if (!held) {
        co_return false;
    }
    co_return co_await engine->discardTempDownload(downloadId, std::move(workspace));
}

// Adds partial and intermediate bytes, so 300 of one and 200 of the other give 500.
QCoro::Task<qint64> YtDlpRetryRunner::reusableBytes(QString workspace) {
    auto measure = [workspace]() {
        return YtDlpWorkspaces::partialBytesInDirectory(workspace) +
               YtDlpWorkspaces::intermediateBytesInDirectory(workspace);
    };
    co_return co_await runOnWorker(std::move(measure));
}

// The id is read before args is moved into the run. The local pointer dies on return, and the run
// stays alive through the reference that run() takes to itself. QCoro tasks start eagerly, so the
// run proceeds to its first suspension before the monitor is entered.
void YtDlpRetryRunner::startRetryRun(YtDlpRetryRunArgs args, bool vault) {
    const qint64 downloadId = args.downloadId;
    auto run = std::make_shared<YtDlpRetryRun>(m_services, std::move(args));
    detach(monitorYtdlpRetry(m_services, downloadId, run->run(), vault), nullptr);
}

} // namespace korvel
