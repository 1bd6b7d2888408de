/*
 * Declares the two adapters through which control code reaches yt-dlp: one for commands and
 * workspace questions, one for retries. Both implement ports declared elsewhere, so callers depend
 * on the interfaces and not on the engine. The control adapter shares ownership of the data
 * source, while the runner keeps a bundle of services that it hands to the runs it starts.
 */
#pragma once

#include "features/download_runtime/data/orchestration/ytdlp_retry_run.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"

#include <memory>

namespace korvel {

// A forward declaration is enough because the class is held through a shared pointer; code that
// calls into it must include the full definition.
class YtDlpDataSource;

// The yt-dlp engine of the process as the user's commands and start-up
// recovery see it. A live recording is read from what its workspace holds.
class YtDlpDataSourceControl final : public YtDlpDownloadControl {
public:
    explicit YtDlpDataSourceControl(std::shared_ptr<YtDlpDataSource> source);

    QCoro::Task<bool> cancelByDownloadId(qint64 downloadId) override;
    QCoro::Task<bool> discardTempDownload(qint64 downloadId, QString workspace) override;
    QCoro::Task<bool> pauseNativeYouTubeByDownloadId(qint64 downloadId) override;
    QCoro::Task<bool> pauseByDownloadId(qint64 downloadId) override;
    QCoro::Task<bool> resumeNativeYouTubeByDownloadId(qint64 downloadId) override;
    QCoro::Task<bool> resumeByDownloadId(qint64 downloadId) override;
    bool canStopForRestart(qint64 downloadId) const override;
    QCoro::Task<bool> stopForRestartByDownloadId(qint64 downloadId) override;
    bool ownsDownloadWork(qint64 downloadId) const override;
    // Without a workspace the answer is true. The youtube flag matters once the folder holds
    // bytes, when a recovery checkpoint is also required.
    QCoro::Task<bool> stopKeepsProgress(std::optional<QString> workspace, bool youtube) override;
    QCoro::Task<bool> hasSavableLiveRecording(QString workspace) override;
    QCoro::Task<QString> stopAndFinalizeLiveHls(QString filename, qint64 downloadId,
                                                std::function<QCoro::Task<>(QString)> onWorkspace, QString saveFolder,
                                                MediaOutputRequest output, QString workspace) override;
    QCoro::Task<bool> hasOrphanedHlsPartial(QString workspace) override;
    QString durableWorkspaceFor(qint64 downloadId) const override;
    QString temporaryRoot() const override;
    QCoro::Task<int> cleanupTempDownloads(QStringList protectedPaths) override;

private:
    std::shared_ptr<YtDlpDataSource> m_source;
};

// Retry runs of yt-dlp rows over the run engine, each under its supervision.
class YtDlpRetryRunner final : public YtDlpRetryRuns {
public:
    explicit YtDlpRetryRunner(YtDlpRetryServices services);

    bool prepareRetryAfterCancellation(qint64 downloadId) override;
    QCoro::Task<bool> hasMediaOutputCheckpoint(QString workspace) override;
    QCoro::Task<bool> discardFinishedCheckpoint(qint64 downloadId, QString workspace) override;
    QCoro::Task<qint64> reusableBytes(QString workspace) override;
    // Returns without waiting for the retry to finish, so success or failure has to be read from
    // the download's row.
    void startRetryRun(YtDlpRetryRunArgs args, bool vault) override;

private:
    YtDlpRetryServices m_services;
};

} // namespace korvel
