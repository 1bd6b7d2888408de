#pragma once

#include "features/download_runtime/data/direct_download/direct_download_workspace.h"
#include "features/download_runtime/data/direct_download/download_native_datasource.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

namespace korvel {

class DownloadRepositoryImpl;
class FileIntegrityService;
class NativeDaemonOwnershipService;
class ProgressWriteThrottle;
class ProxySource;
class TimerSource;

struct NativeDirectDownloadDeps {
    std::shared_ptr<DownloadRepositoryImpl> repository;
    std::shared_ptr<DownloadNativeDataSource> native;
    std::shared_ptr<TimerSource> timers;
    // The app's one throttle of progress writes, shared with the yt-dlp runs.
    std::shared_ptr<ProgressWriteThrottle> progressWrites;
    // Optional: without it a published file is not checked.
    std::shared_ptr<FileIntegrityService> integrity;
    std::function<std::optional<QString>()> userAgent;
    // The proxy each start takes: the next of the rotation, else the single proxy setting.
    std::shared_ptr<ProxySource> proxy;
    // The download daemon's ownership; absent while the daemon direct engine is off.
    std::shared_ptr<NativeDaemonOwnershipService> daemon;
    RuntimeLog log;
};

// Direct files on the native engine: the start claims the row, opens its
// workspace and hands the engine a task; a progress read every 500 ms writes
// progress as the progress throttle lets it, the engine's report of the
// transfer's stop cuts the wait short, and at the end the route publishes,
// verifies and completes or fails the row.
class NativeDirectDownloadRoute final : public NativeDirectDownloads,
                                        public std::enable_shared_from_this<NativeDirectDownloadRoute> {
public:
    static constexpr std::chrono::milliseconds kPollInterval{500};

    explicit NativeDirectDownloadRoute(NativeDirectDownloadDeps deps);

    QString taskIdFor(const DownloadEntity& row) const override;
    QCoro::Task<> pauseDownload(QString taskId) override;
    QCoro::Task<> resumeDownload(QString taskId) override;
    QCoro::Task<> cancelDownload(QString taskId) override;
    QCoro::Task<> cleanupDownload(QString taskId) override;
    // Runs under a work lease; answers once the engine has accepted the task.
    QCoro::Task<Result<std::monostate>> startDownload(qint64 downloadId) override;

    bool isPolling(qint64 downloadId) const { return m_polling.contains(downloadId); }

private:
    QCoro::Task<> startAdmitted(qint64 downloadId, std::optional<qint64> maxSpeedBytes, std::optional<QString> proxyUrl);
    QCoro::Task<> poll(qint64 downloadId, QString taskId, DirectDownloadWorkspace workspace);
    // Polls the engine until the task ends and settles its row; throws what it cannot handle.
    QCoro::Task<> followProgress(qint64 downloadId, QString taskId, DirectDownloadWorkspace workspace);
    QCoro::Task<> complete(qint64 downloadId, QString taskId, DirectDownloadWorkspace workspace, NativeDownloadProgress last);
    QCoro::Task<> stopTaskIgnoringMissing(QString taskId);
    void warn(const QString& line) const;

    NativeDirectDownloadDeps m_deps;
    QSet<qint64> m_polling;
    QObject m_detachContext;
};

} // namespace korvel
