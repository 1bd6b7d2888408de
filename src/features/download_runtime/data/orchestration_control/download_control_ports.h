#pragma once

#include "core/errors/result.h"
#include "features/media_output/domain/media_output_request.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

// What pause, resume, cancel, delete and start-up recovery need of the engines
// that run downloads: one narrow interface each, bound by the composition root
// to the yt-dlp engine, the gallery-dl route and the native direct engine.
namespace korvel {

struct DownloadEntity;
struct YtDlpRetryRunArgs;

// yt-dlp work of a download, by its id.
class YtDlpDownloadControl {
public:
    virtual ~YtDlpDownloadControl() = default;
    // Stops every run of the id; the workspace goes unless it is preserved.
    virtual QCoro::Task<bool> cancelByDownloadId(qint64 downloadId) = 0;
    // Deletes the workspace when it belongs to the download; false when it stays.
    virtual QCoro::Task<bool> discardTempDownload(qint64 downloadId, QString workspace) = 0;
    virtual QCoro::Task<bool> pauseNativeYouTubeByDownloadId(qint64 downloadId) = 0;
    // Suspends the run's process tree, else ends the run as paused.
    virtual QCoro::Task<bool> pauseByDownloadId(qint64 downloadId) = 0;
    virtual QCoro::Task<bool> resumeNativeYouTubeByDownloadId(qint64 downloadId) = 0;
    // Continues the suspended process tree in place; false without one.
    virtual QCoro::Task<bool> resumeByDownloadId(qint64 downloadId) = 0;
    // Whether the id has a yt-dlp process that a stop for a restart can end.
    virtual bool canStopForRestart(qint64 downloadId) const = 0;
    // Ends that process as paused, keeping its workspace; false without one.
    virtual QCoro::Task<bool> stopForRestartByDownloadId(qint64 downloadId) = 0;
    virtual bool ownsDownloadWork(qint64 downloadId) const = 0;
    // Whether a new process can continue from what the workspace holds:
    // not from an orphaned HLS partial, and for YouTube partials only with
    // a recovery checkpoint.
    virtual QCoro::Task<bool> stopKeepsProgress(std::optional<QString> workspace, bool youtube) = 0;
    virtual QCoro::Task<bool> hasSavableLiveRecording(QString workspace) = 0;
    // Stops the live recording and publishes what it captured in `output`;
    // the new workspace is told to `onWorkspace`. Answers the published path.
    // A failure is a download error whose data names its DownloadErrorCode.
    virtual QCoro::Task<QString> stopAndFinalizeLiveHls(QString filename, qint64 downloadId,
                                                        std::function<QCoro::Task<>(QString)> onWorkspace,
                                                        QString saveFolder, MediaOutputRequest output,
                                                        QString workspace) = 0;
    virtual QCoro::Task<bool> hasOrphanedHlsPartial(QString workspace) = 0;
    // The workspace that survives restarts, and the root every workspace lives in.
    virtual QString durableWorkspaceFor(qint64 downloadId) const = 0;
    virtual QString temporaryRoot() const = 0;
    // Deletes root entries older than a day that are not protected.
    virtual QCoro::Task<int> cleanupTempDownloads(QStringList protectedPaths) = 0;
};

// The yt-dlp side of a retry: what the engine and a workspace still hold of
// a download, and the start of the retry run.
class YtDlpRetryRuns {
public:
    virtual ~YtDlpRetryRuns() = default;
    // False, changing nothing, while the engine still owns work of the id.
    virtual bool prepareRetryAfterCancellation(qint64 downloadId) = 0;
    virtual QCoro::Task<bool> hasMediaOutputCheckpoint(QString workspace) = 0;
    // Discards the folder when it holds media-output checkpoint state.
    virtual QCoro::Task<bool> discardFinishedCheckpoint(qint64 downloadId, QString workspace) = 0;
    // Partial media bytes plus yt-dlp's intermediate bytes; 0 without the folder.
    virtual QCoro::Task<qint64> reusableBytes(QString workspace) = 0;
    // Starts the run under its supervision, which settles a row the run
    // left active; nothing waits for either.
    virtual void startRetryRun(YtDlpRetryRunArgs args, bool vault) = 0;
};

// The gallery-dl route of a download.
class GalleryDownloadControl {
public:
    virtual ~GalleryDownloadControl() = default;
    // Kills the gallery-dl run of the row's plan; nothing when the plan does not read.
    virtual QCoro::Task<> cancelRun(DownloadEntity row) = 0;
    // Whether the row's execution plan reads as a gallery plan.
    virtual bool hasReadablePlan(const DownloadEntity& row) const = 0;
    // Whether the row's gallery plan carries an output request.
    virtual bool planHasOutputRequest(const DownloadEntity& row) const = 0;
    // Stops the run and commits the pause; single flight per download.
    virtual QCoro::Task<> pause(qint64 downloadId) = 0;
    // Runs the row's gallery plan again with these cookies and proxy; a
    // leased cookie file is held until the run ends.
    virtual QCoro::Task<> start(DownloadEntity row, std::optional<QString> cookiesFile,
                                std::optional<QString> cookiesFromBrowser, std::optional<QString> proxyUrl,
                                std::shared_ptr<const void> cookiesFileLease = {}) = 0;
};

// The native engine's direct transfers, each a task keyed by its download.
class NativeDirectDownloads {
public:
    virtual ~NativeDirectDownloads() = default;
    virtual QString taskIdFor(const DownloadEntity& row) const = 0;
    virtual QCoro::Task<> pauseDownload(QString taskId) = 0;
    virtual QCoro::Task<> resumeDownload(QString taskId) = 0;
    virtual QCoro::Task<> cancelDownload(QString taskId) = 0;
    // Never fails.
    virtual QCoro::Task<> cleanupDownload(QString taskId) = 0;
    // The repository's start of a direct row (claim, workspace, engine task and poll).
    virtual QCoro::Task<Result<std::monostate>> startDownload(qint64 downloadId) = 0;
};

} // namespace korvel
