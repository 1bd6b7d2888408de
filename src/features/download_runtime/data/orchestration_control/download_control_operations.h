#pragma once

#include "core/errors/app_exception.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/media_output/domain/media_output_request.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QSet>
#include <functional>
#include <memory>

namespace korvel {

class DaemonDownloadCommands;
class FileIntegrityService;
class DownloadRefererHolder;
class DownloadRepositoryImpl;
class GalleryDownloadControl;
class NativeDirectDownloads;
class RandomSource;
class TimerSource;
class VaultDirectDownloadAdmission;
class YtDlpDownloadControl;
class YtDlpRetryRuns;

struct DownloadControlDeps {
    std::shared_ptr<DownloadRepositoryImpl> repository;
    std::shared_ptr<YtDlpDownloadControl> ytdlp;
    std::shared_ptr<VaultDirectDownloadAdmission> vaultAdmission;
    std::shared_ptr<GalleryDownloadControl> gallery;
    std::shared_ptr<NativeDirectDownloads> native;
    // Absent while the daemon is switched off.
    std::shared_ptr<DaemonDownloadCommands> daemon;
    // Deletes a vault-bound download's inbox and workspace and frees its
    // reservation; false when it could not.
    std::function<QCoro::Task<bool>(qint64 downloadId)> releaseVaultCapacity;
    RuntimeLog log;
    // Checks a saved live recording; none takes it as it is.
    std::shared_ptr<FileIntegrityService> fileIntegrity;

    // Retries. The yt-dlp side and the random source of the back-off jitter
    // are required; the timers (Qt's), the disk-space question (the
    // disk-space service) and the temporary folder (the system's) fall back
    // when empty.
    std::shared_ptr<YtDlpRetryRuns> ytdlpRetry;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<RandomSource> random;
    // Whether the path's volume can take the bytes; none when it cannot be told.
    std::function<QCoro::Task<std::optional<bool>>(QString path, qint64 bytes)> hasEnoughSpace;
    // The user's private temporary folder, whose volume holds the yt-dlp workspaces.
    QString temporaryFolder;
    // Where the browser context of a retried media URL is stamped; none skips it.
    std::shared_ptr<DownloadRefererHolder> refererHolder;
};

// How a retry was asked for.
struct RetryOptions {
    // A browser recipe is restored with its retry format selector.
    bool browserRecipeFallback = false;
    // The user asked: a spent budget is reset, nothing is waited for.
    bool manualRetry = false;
    // Every partial is discarded and the download starts over.
    bool restartFromBeginning = false;
};

// The user's commands on a download that already exists: pause, resume,
// cancel and delete, carried out on whichever engine runs it. Every status
// change is a compare-and-set, so a command that loses a race to an engine
// (or the other way round) sees no change and backs off.
class DownloadControlOperations final : public std::enable_shared_from_this<DownloadControlOperations> {
public:
    // The repository, the engines' routes (yt-dlp, gallery-dl, direct), the
    // vault admission and the yt-dlp retry side are required: a missing one
    // throws std::invalid_argument naming it.
    explicit DownloadControlOperations(DownloadControlDeps deps);

    // The native engine's transfers, which the one-shot POST rows start on.
    const std::shared_ptr<NativeDirectDownloads>& nativeDownloads() const { return m_deps.native; }

    QCoro::Task<Result<Unit>> cancelDownload(qint64 id);
    QCoro::Task<Result<Unit>> deleteDownload(qint64 id, bool deleteFile = false, bool removeHistoryProjection = false);
    // The number of rows taken out of the history.
    QCoro::Task<Result<qint64>> deleteFailedDownloads(bool deleteFiles, QSet<qint64> keepIds);
    QCoro::Task<Result<qint64>> deleteCompletedDownloads(bool deleteFiles);
    QCoro::Task<Result<Unit>> pauseDownload(qint64 id);
    // Runs under a work lease; without one nothing changes.
    QCoro::Task<Result<Unit>> resumeDownload(qint64 id);

    // Runs an existing row again: an automatic or manual retry, a restart, or
    // the start of a queued row (no back-off, no attempt counted). Runs under
    // a work lease; a skipped retry succeeds without a change.
    QCoro::Task<Result<Unit>> retryDownload(qint64 id, bool applyRetryBackoff, bool consumeRetryAttempt,
                                            std::optional<RetryDownloadPlan> plan, RetryOptions options = {});

    // Stops a live recording and completes the row with what it captured.
    QCoro::Task<Result<Unit>> stopAndSaveDownload(qint64 id);
    // Whether a stalled download can be stopped and resumed without losing
    // what it fetched; never fails.
    QCoro::Task<bool> canRestartStalledDownload(qint64 id);
    // Stops the stalled download, keeps its workspace and commits the pause.
    QCoro::Task<Result<Unit>> stopStalledDownloadForRestart(qint64 id);

    // Whether the file at the row's name is one this download wrote; deletes it
    // when so. False when a file of its own could not be deleted.
    QCoro::Task<bool> deleteOwnedDownloadFile(DownloadEntity row);

private:
    QCoro::Task<> cancelAdmitted(qint64 id);
    QCoro::Task<> deleteAdmitted(qint64 id, bool deleteFile, bool removeHistoryProjection);
    QCoro::Task<qint64> deleteHistoryRows(DownloadStatus status, bool deleteFiles, QSet<qint64> keepIds);
    QCoro::Task<> pauseAdmitted(qint64 id);
    QCoro::Task<> stopStalledAdmitted(qint64 id);
    QCoro::Task<> stopAndSaveAdmitted(qint64 id, std::shared_ptr<std::optional<AppException>> saveFailure);
    // `current`: the workspace the row now points at, kept up to date by the engine.
    QCoro::Task<std::optional<AppException>> saveLiveRecording(DownloadEntity row, std::shared_ptr<QString> current);
    QCoro::Task<Result<Unit>> resumeAdmitted(qint64 id);
    QCoro::Task<> requeue(DownloadEntity row);
    QCoro::Task<> retryAdmitted(qint64 id, bool applyRetryBackoff, bool consumeRetryAttempt,
                                std::optional<RetryDownloadPlan> plan, RetryOptions options);
    QCoro::Task<> routeRetry(DownloadEntity row, std::optional<QString> workspace,
                             std::optional<RetryDownloadPlan> plan, bool manual, bool daemonOwned);
    // Retry steps that resume takes as well.
    QCoro::Task<> refuseResumeThatDiscardsLiveRecording(DownloadEntity row);
    QCoro::Task<> resetOrphanedHlsForRestart(qint64 id, QString workspace);
    QCoro::Task<> guardYtdlpFullRestartDiskSpace(DownloadEntity row, std::optional<QString> workspace);
    // The browser context of a retry: the plan to run with; stamps the media URL's context.
    QCoro::Task<std::optional<RetryDownloadPlan>> applyBrowserContext(DownloadEntity row,
                                                                      std::optional<RetryDownloadPlan> plan,
                                                                      bool browserRecipeFallback);
    // The plan of a browser intent's row, rebuilt from its journal entry and
    // the intent's credentials; stamps the recipe URL's browser context.
    QCoro::Task<std::optional<RetryDownloadPlan>> restoreBrowserRecipe(DownloadEntity row,
                                                                       std::optional<RetryDownloadPlan> plan,
                                                                       bool browserRecipeFallback);
    void info(const QString& line) const;
    void log(LogLevel level, const QString& line) const;
    QCoro::Task<> resumeYtDlpInPlaceOrReset(DownloadEntity row, bool* resumed);
    QCoro::Task<bool> prepareVaultBoundDelete(qint64 id);
    QCoro::Task<> releaseDaemonHoldForDelete(qint64 id);
    QCoro::Task<bool> isDaemonOwned(qint64 id);
    QCoro::Task<> stopNativeTask(DownloadEntity row);
    void warn(const QString& line) const;

    DownloadControlDeps m_deps;
};

// The output a live recording is saved in, from the row's plan, else its file name.
MediaOutputRequest liveRecordingOutputFor(const DownloadEntity& row);

// The download error that a row's daemon link cannot be served.
AppException daemonUnavailableError();

} // namespace korvel
