#pragma once

#include "features/download_runtime/data/direct_download/daemon_projection_feed.h"
#include "features/download_runtime/data/direct_download/native_download_daemon.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

class TimerSource;

namespace bridge {
class EngineApiSource;
}

// One reading of an engine task: the raw status normalised, and the message a
// failed status carries.
struct NativeDownloadProgress {
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0;
    QString status;
    std::optional<QString> errorMessage;

    static NativeDownloadProgress fromRawStatus(qint64 downloadedBytes, const QString& rawStatus, qint64 totalBytes);
    bool operator==(const NativeDownloadProgress&) const = default;
};

// The thin client of the native engine's direct downloads.
class DownloadNativeDataSource final {
public:
    struct StartRequest {
        QString taskId;
        QString url;
        QString outputPath;
        std::optional<qint64> resumeOffset;
        std::optional<qint64> maxSpeedBytes;
        std::optional<int> segments;
        std::optional<QString> userAgent;
        std::optional<QString> proxyUrl;
        std::optional<QString> cookieHeader;
        std::optional<QString> headersJson;
        std::optional<QString> requestMethod;
        std::optional<QString> requestBodyBase64;
    };

    explicit DownloadNativeDataSource(std::shared_ptr<const bridge::EngineApiSource> engine);

    // The task of one download. The id takes part: two rows with the same URL
    // and file name must never drive one task.
    static QString generateNativeId(qint64 downloadId, const QString& url, const QString& filename);

    QCoro::Task<> startDownload(StartRequest request);
    QCoro::Task<NativeDownloadProgress> getProgress(QString taskId);
    // The progress as the task's transfer stops, as the engine reports it (at
    // once when it is not running).
    QCoro::Task<NativeDownloadProgress> waitForStop(QString taskId);
    QCoro::Task<> pauseDownload(QString taskId);
    QCoro::Task<> resumeDownload(QString taskId);
    QCoro::Task<> cancelDownload(QString taskId);
    // Frees the engine's record; never fails.
    QCoro::Task<> cleanupDownload(QString taskId);

    // The download daemon's jobs after `afterSequence`, waiting up to `wait`
    // (0 to 30 s) for a change.
    QCoro::Task<NativeDownloadDaemonProjection> readDaemonProjection(qint64 afterSequence = 0,
                                                                     std::chrono::milliseconds wait = {});
    // Long polls until the feed is cancelled, handing each projection to `listener`.
    std::shared_ptr<DaemonProjectionFeed> watchDaemonProjection(std::shared_ptr<TimerSource> timers,
                                                                DaemonProjectionFeed::Listener listener);
    QCoro::Task<NativeDownloadDaemonCreateOutcome> createDaemonJob(QString commandId,
                                                                   std::optional<QString> browserIntentId,
                                                                   QString destinationPath, QString url);
    // Each names the revision the caller last saw; a stale one fails with
    // an error whose text contains "revisionConflict".
    QCoro::Task<NativeDownloadDaemonCommandOutcome> pauseDaemonJob(QString commandId, qint64 expectedRevision,
                                                                   QString jobId);
    QCoro::Task<NativeDownloadDaemonCommandOutcome> resumeDaemonJob(QString commandId, qint64 expectedRevision,
                                                                    QString jobId);
    QCoro::Task<NativeDownloadDaemonCommandOutcome> cancelDaemonJob(QString commandId, qint64 expectedRevision,
                                                                    QString jobId);
    QCoro::Task<NativeDownloadDaemonCommandOutcome> retryDaemonJob(QString commandId, qint64 expectedRevision,
                                                                   QString jobId);
    QCoro::Task<NativeDownloadDaemonCommandOutcome> removeDaemonJob(QString commandId, qint64 expectedRevision,
                                                                    QString jobId);
    QCoro::Task<NativeDownloadDaemonCommandOutcome> setDaemonJobPriority(QString commandId, qint64 expectedRevision,
                                                                         QString jobId, quint32 priority);

private:
    std::shared_ptr<const bridge::EngineApiSource> m_engine;
};

} // namespace korvel
