#include "features/download_runtime/data/orchestration_control/native_direct_download_route.h"

#include "core/errors/result.h"
#include "core/network/proxy_url.h"
#include "core/utils/required_port.h"
#include "core/platform/timer_source.h"
#include "bridge/completion_latch.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_system_exception.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "features/download_runtime/data/orchestration_control/daemon_direct_start.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"

#include "core/utils/json.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

void addBrowserRequest(DownloadNativeDataSource::StartRequest& request, const BrowserDirectRequestContext& context)
{
    QMap<QString, QString> headers = context.headersForUrl;
    // A Cookie header among the scoped headers wins over the context's own,
    // which wins over what its cookie list gives for the URL.
    const QString cookie = headers.take(QStringLiteral("cookie"));
    if (!cookie.isEmpty())
        request.cookieHeader = cookie;
    else
        request.cookieHeader = context.cookieHeader ? context.cookieHeader : context.cookieListHeader;
    if (!headers.isEmpty()) {
        Json object = Json::object();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            object[toStdString(it.key())] = toStdString(it.value());
        request.headersJson = toQString(object.dump());
    }
    if (context.isOneShotPost()) {
        request.requestMethod = context.method;
        request.requestBodyBase64 = context.bodyBase64;
    }
}

} // namespace

NativeDirectDownloadRoute::NativeDirectDownloadRoute(NativeDirectDownloadDeps deps)
    : m_deps(std::move(deps))
{
    requiredPort(m_deps.proxy, "NativeDirectDownloadRoute", "ProxySource");
    m_detachContext.setObjectName(QStringLiteral("NativeDirectDownloadRoute"));
}

void NativeDirectDownloadRoute::warn(const QString& line) const
{
    if (m_deps.log)
        m_deps.log(LogLevel::warning, line);
    else
        appLogger().warning(line);
}

QString NativeDirectDownloadRoute::taskIdFor(const DownloadEntity& row) const
{
    return DownloadNativeDataSource::generateNativeId(row.id, row.url, row.filename);
}

QCoro::Task<> NativeDirectDownloadRoute::pauseDownload(QString taskId) { return m_deps.native->pauseDownload(taskId); }
QCoro::Task<> NativeDirectDownloadRoute::resumeDownload(QString taskId) { return m_deps.native->resumeDownload(taskId); }
QCoro::Task<> NativeDirectDownloadRoute::cancelDownload(QString taskId) { return m_deps.native->cancelDownload(taskId); }
QCoro::Task<> NativeDirectDownloadRoute::cleanupDownload(QString taskId) { return m_deps.native->cleanupDownload(taskId); }

QCoro::Task<Result<std::monostate>> NativeDirectDownloadRoute::startDownload(qint64 downloadId)
{
    auto self = shared_from_this();
    // Every start of a direct file goes through the proxy the settings give now.
    const std::optional<QString> proxy = captureProxyRoute(*m_deps.proxy).proxyUrl;
    std::function<QCoro::Task<Result<Unit>>()> admitted = [self, downloadId, proxy]() -> QCoro::Task<Result<Unit>> {
        std::function<QCoro::Task<>()> start = [self, downloadId, proxy]() {
            return self->startAdmitted(downloadId, std::nullopt, proxy);
        };
        auto run = runCatching<void>(std::move(start));
        co_return co_await std::move(run);
    };
    auto run = m_deps.repository->runWithWorkAdmission(std::move(admitted));
    co_return co_await std::move(run);
}

QCoro::Task<> NativeDirectDownloadRoute::startAdmitted(qint64 downloadId, std::optional<qint64> maxSpeedBytes,
                                                       std::optional<QString> proxyUrl)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const auto read = co_await m_deps.repository->getDownloadById(downloadId);
    const DownloadEntity row = read.dataOrThrow();
    co_await m_deps.repository->guardVaultDispatch(row);
    if (const auto link = co_await data.getDaemonOwnership(downloadId)) {
        auto starting = startDaemonOwnedRow(m_deps.repository, m_deps.daemon, row, *link);
        co_await std::move(starting);
        co_return;
    }
    const QString& method = row.downloadMethod;
    if (method == DownloadMethod::ytdlp || method == DownloadMethod::ytdlpSubtitle || method == DownloadMethod::ytdlpPostOnce) {
        warn(QStringLiteral("Download #%1 uses yt-dlp but startDownload() was called.").arg(downloadId));
        throw AppException::download(QStringLiteral("yt-dlp downloads are handled by usecase, not repository"));
    }
    if (method != DownloadMethod::direct && method != DownloadMethod::directPostOnce) {
        const QString message = QStringLiteral("Unsupported download method: ") + method;
        co_await m_deps.repository->failDownload(downloadId, message);
        throw AppException::download(message);
    }
    bool daemonEligible = m_deps.daemon && canClaimDaemonDirectDownload(row, maxSpeedBytes, proxyUrl);
    if (daemonEligible) {
        // The daemon cannot send a browser's request again, so a row with one stays here.
        const bool hasBrowserRequest = co_await m_deps.repository->hasBrowserRequestContext(downloadId, row.url);
        daemonEligible = !hasBrowserRequest;
    }
    if (daemonEligible) {
        auto claiming = startDaemonClaim(m_deps.repository, m_deps.daemon, row);
        co_await std::move(claiming);
        co_return;
    }
    // A second task for a download whose poll still runs would write into the
    // same workspace; the engine would refuse it anyway.
    if (m_polling.contains(downloadId))
        throw AppException::download(QStringLiteral("This download is already running."));
    const bool oneShot = method == DownloadMethod::directPostOnce;
    // Taken before the claim: a one-shot POST whose claim is then refused
    // has lost its body, which is what sending it at most once means.
    auto taking = m_deps.repository->takeBrowserRequestContext(downloadId, row.url, oneShot);
    const std::optional<BrowserDirectRequestContext> context = co_await std::move(taking);
    if (oneShot && !context)
        throw AppException::download(QStringLiteral("The one-shot browser POST request is no longer available."));
    if (!co_await claimDirectStart(data, downloadId))
        co_return;
    const auto workspace = co_await DirectDownloadWorkspace::open(!oneShot && row.downloadedBytes > 0, downloadId,
                                                                  row.filename, row.tempDirPath, row.savePath);
    co_await data.updateTempDirPath(downloadId, workspace.directory);
    DownloadNativeDataSource::StartRequest request;
    request.taskId = taskIdFor(row);
    request.url = row.url;
    request.outputPath = workspace.transferFile;
    const QFileInfo transfer(workspace.transferFile);
    if (!oneShot && row.downloadedBytes >= 1 && transfer.exists())
        request.resumeOffset = transfer.size();
    if (context)
        addBrowserRequest(request, *context);
    if (oneShot)
        request.segments = 1;
    request.maxSpeedBytes = maxSpeedBytes;
    request.proxyUrl = proxyUrl;
    if (m_deps.userAgent)
        request.userAgent = m_deps.userAgent();
    const Caught<void> started = co_await caught(m_deps.native->startDownload(request));
    if (started.isFailure()) {
        // Nothing polls a task the engine refused: the row must not stay downloading.
        co_await m_deps.repository->failDownload(downloadId, errorText(started.exceptionOrNull()));
        std::rethrow_exception(started.exceptionOrNull());
    }
    const auto after = co_await data.getDownloadById(downloadId);
    if (after && DownloadMapper::toDomain(*after).status == DownloadStatus::cancelled) {
        co_await stopTaskIgnoringMissing(request.taskId);
        co_return;
    }
    m_polling.insert(downloadId);
    detach(poll(downloadId, request.taskId, workspace), &m_detachContext);
}

QCoro::Task<> NativeDirectDownloadRoute::stopTaskIgnoringMissing(QString taskId)
{
    auto self = shared_from_this();
    const Caught<void> cancelled = co_await caught(m_deps.native->cancelDownload(taskId));
    if (cancelled.isFailure() && !isMissingNativeDownload(cancelled.exceptionOrNull()))
        std::rethrow_exception(cancelled.exceptionOrNull());
    co_await m_deps.native->cleanupDownload(taskId);
}

QCoro::Task<> NativeDirectDownloadRoute::poll(qint64 downloadId, QString taskId, DirectDownloadWorkspace workspace)
{
    // The poll must settle its row even when the route is dropped meanwhile.
    auto self = shared_from_this();
    auto following = followProgress(downloadId, taskId, workspace);
    const Caught<void> followed = co_await caught(std::move(following));
    m_polling.remove(downloadId);
    if (followed.isFailure()) {
        // The task stays known to the engine and the row keeps its workspace,
        // so a retry continues from what was written.
        const QString message = QStringLiteral("Progress monitoring failed: ") + errorText(followed.exceptionOrNull());
        appLogger().error(QStringLiteral("Direct download #%1: %2").arg(downloadId).arg(message));
        co_await m_deps.repository->failDownload(downloadId, message);
    }
}

namespace {
// Completes `stopped` when the engine reports that the task's transfer has
// stopped; a failed watch leaves it open, and the reads keep their interval.
QCoro::Task<> watchStop(std::shared_ptr<DownloadNativeDataSource> native, QString taskId,
                        std::shared_ptr<bridge::CompletionLatch> stopped)
{
    const Caught<NativeDownloadProgress> watched = co_await caught(native->waitForStop(taskId));
    if (watched.isSuccess())
        stopped->complete();
}
} // namespace

QCoro::Task<> NativeDirectDownloadRoute::followProgress(qint64 downloadId, QString taskId,
                                                        DirectDownloadWorkspace workspace)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    // The stop of the transfer now running; watched again after a pause.
    std::shared_ptr<bridge::CompletionLatch> stopped;
    for (;;) {
        const Caught<NativeDownloadProgress> read = co_await caught(m_deps.native->getProgress(taskId));
        const NativeDownloadProgress value = read.isSuccess()
            ? read.dataOrThrow()
            : NativeDownloadProgress{0, 0, QStringLiteral("failed"),
                                     QStringLiteral("Progress poll error: ") + errorText(read.exceptionOrNull())};
        if (value.status == QLatin1String("downloading")) {
            ProgressWriteThrottle::Write write = [&data, downloadId, value] {
                return data.updateDownloadProgressWithTotal(downloadId, value.downloadedBytes, 0, value.totalBytes);
            };
            auto writing = m_deps.progressWrites->writeIfDue(downloadId, std::move(write));
            co_await std::move(writing);
        } else if (value.status == QLatin1String("completed")) {
            co_await complete(downloadId, taskId, workspace, value);
            co_return;
        } else if (value.status == QLatin1String("failed")) {
            QString message = value.errorMessage.value_or(QString()).trimmed();
            if (message.isEmpty())
                message = QStringLiteral("Download failed");
            const auto failed = co_await m_deps.repository->failDownload(downloadId, message);
            if (failed.isFailure())
                warn(QStringLiteral("Could not record the failure of download #%1").arg(downloadId));
            co_await m_deps.native->cleanupDownload(taskId);
            co_return;
        } else if (value.status == QLatin1String("cancelled")) {
            co_await data.updateDownloadStatus(downloadId, DownloadStatus::cancelled);
            const auto row = co_await data.getDownloadById(downloadId);
            std::optional<QString> intentId;
            std::optional<QString> url;
            if (row) {
                intentId = DownloadMapper::toDomain(*row).browserIntentId;
                url = DownloadMapper::toDomain(*row).url;
            }
            co_await m_deps.repository->deleteBrowserSecrets(intentId, downloadId, url);
            co_await m_deps.native->cleanupDownload(taskId);
            co_return;
        }
        const bool running = value.status == QLatin1String("downloading") || value.status == QLatin1String("queued");
        if (!running) {
            co_await m_deps.timers->delay(kPollInterval);
            continue;
        }
        if (!stopped || stopped->isCompleted()) {
            stopped = std::make_shared<bridge::CompletionLatch>();
            detach(watchStop(m_deps.native, taskId, stopped), &m_detachContext);
        }
        co_await stopped->wait(*m_deps.timers, kPollInterval);
    }
}

QCoro::Task<> NativeDirectDownloadRoute::complete(qint64 downloadId, QString taskId, DirectDownloadWorkspace workspace,
                                                  NativeDownloadProgress last)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const auto stored = co_await data.getDownloadById(downloadId);
    if (!stored) {
        co_await m_deps.repository->commitCompletionIfActive(last.downloadedBytes, downloadId, last.totalBytes);
        co_await m_deps.native->cleanupDownload(taskId);
        co_return;
    }
    const DownloadEntity row = DownloadMapper::toDomain(*stored);
    const QFileInfo transfer(workspace.transferFile);
    if (!transfer.exists() || transfer.size() == 0) {
        const DownloadErrorCode code = transfer.exists() ? DownloadErrorCode::ffmpegError : DownloadErrorCode::pathNotFound;
        appLogger().error(QStringLiteral("Direct download #%1 finished without output: %2").arg(downloadId).arg(workspace.transferFile));
        const QString failure = storedDownloadFailure(looksLikeVaultInboxPath(row.savePath), code,
                                                      QStringLiteral("Download completed but output file is missing or empty"));
        co_await data.failDownload(downloadId, failure);
        co_await m_deps.native->cleanupDownload(taskId);
        co_return;
    }
    if (row.status == DownloadStatus::cancelled) {
        co_await m_deps.native->cleanupDownload(taskId);
        co_return;
    }
    const qint64 size = transfer.size();
    const QString published = co_await workspace.promote(row.savePath, row.filename);
    const QFileInfo publishedInfo(published);
    co_await data.updateLocation(downloadId, publishedInfo.fileName(), publishedInfo.absolutePath());
    const auto snapshotRow = co_await data.getDownloadById(downloadId);
    std::optional<DownloadEntity> snapshot;
    if (snapshotRow)
        snapshot = DownloadMapper::toDomain(*snapshotRow);
    FileIntegrityResult verdict;
    if (m_deps.integrity)
        verdict = co_await m_deps.integrity->verifyFile(
            published, false, false, row.duration ? std::optional<double>(double(*row.duration)) : std::nullopt);
    if (!verdict.isValid && verdict.isFatal) {
        try {
            co_await workspace.markPromoted(published);
        } catch (const FileSystemException& e) {
            warn(QStringLiteral("Could not mark the kept file of #%1: %2").arg(downloadId).arg(e.message()));
        }
        const QString reason = verdict.reason.value_or(QStringLiteral("Downloaded file failed integrity check"));
        const DownloadErrorCode code = verdict.errorCode.value_or(DownloadErrorCode::ffmpegError);
        co_await m_deps.repository->failDownload(downloadId, reason, code);
        const auto again = co_await data.getDownloadById(downloadId);
        if (snapshot && (verdict.discardOutput ||
                         (again && DownloadMapper::toDomain(*again).status == DownloadStatus::cancelled)))
            co_await m_deps.repository->deleteCancelledOperationOutput(*snapshot, published);
        co_await m_deps.native->cleanupDownload(taskId);
        co_return;
    }
    // The final count lands after a progress write of the row still under way, never beside it.
    bool committed = false;
    ProgressWriteThrottle::Write completing = [&]() -> QCoro::Task<> {
        committed = co_await m_deps.repository->commitCompletionIfActive(size, downloadId, size, std::nullopt, snapshot);
    };
    auto writing = m_deps.progressWrites->writeFinal(downloadId, std::move(completing));
    co_await std::move(writing);
    if (committed) {
        // Without recursion: a workspace still holding other files stays, and so does the pointer.
        if (QDir().rmdir(workspace.directory))
            co_await data.updateTempDirPath(downloadId, std::nullopt);
        co_await m_deps.repository->deleteBrowserSecrets(row.browserIntentId, downloadId, row.url);
    }
    co_await m_deps.native->cleanupDownload(taskId);
}

} // namespace korvel
