#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

namespace bridge {
class EngineLibApi;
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

    explicit DownloadNativeDataSource(std::function<bridge::EngineLibApi&()> engine);

    // The task of one download. The id takes part: two rows with the same URL
    // and file name must never drive one task.
    static QString generateNativeId(qint64 downloadId, const QString& url, const QString& filename);

    QCoro::Task<> startDownload(StartRequest request);
    QCoro::Task<NativeDownloadProgress> getProgress(QString taskId);
    QCoro::Task<> pauseDownload(QString taskId);
    QCoro::Task<> resumeDownload(QString taskId);
    QCoro::Task<> cancelDownload(QString taskId);
    // Frees the engine's record; never fails.
    QCoro::Task<> cleanupDownload(QString taskId);

private:
    std::function<bridge::EngineLibApi&()> m_engine;
};

} // namespace korvel
