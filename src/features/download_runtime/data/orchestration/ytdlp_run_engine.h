#pragma once

#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"
#include "features/ytdlp/data/ytdlp/ytdlp_download_request.h"
#include "features/ytdlp/data/ytdlp/ytdlp_event_stream.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

class YtDlpDataSource;

// What a download run needs of the yt-dlp engine: its attempts, their stop
// by download id, the workspaces and the tools. Runs hold it for as long as
// they last.
class YtDlpRunEngine {
public:
    virtual ~YtDlpRunEngine() = default;

    virtual std::shared_ptr<YtDlpEventStream> downloadWithProgress(YtDlpDownloadRequest request) = 0;
    virtual QCoro::Task<bool> cancelByDownloadId(qint64 downloadId, bool preserveWorkspace) = 0;
    virtual bool isAwaitingMediaOutputSlot(qint64 downloadId) const = 0;
    // Whether the engine still holds any work of the download.
    virtual bool ownsDownloadWork(qint64 downloadId) const = 0;
    // False, changing nothing, while the engine owns work of the download;
    // else forgets its cancel and pause marks.
    virtual bool prepareRetryAfterCancellation(qint64 downloadId) = 0;
    virtual QCoro::Task<bool> discardTempDownload(qint64 downloadId, QString folder) = 0;
    virtual void emitYouTubeAttemptOutcome(const YouTubeAttemptOutcome& outcome) = 0;
    virtual QCoro::Task<YouTubeAttemptPolicy> resolveYouTubeAttemptPolicy() = 0;

    virtual std::optional<QString> ffmpegPath() const = 0;
    virtual QCoro::Task<bool> ensureFFmpegOrRepair() = 0;
    virtual std::optional<QString> installedVersion() const = 0;
    virtual QString worstCaseIsolatedTempDir() const = 0;
};

// The engine of the process. Without a remote policy source the built-in
// YouTube policy for the installed version applies.
class YtDlpDataSourceRunEngine final : public YtDlpRunEngine {
public:
    using PolicySource =
        std::function<QCoro::Task<std::optional<YouTubeAttemptPolicy>>(QString ytdlpVersion)>;

    explicit YtDlpDataSourceRunEngine(std::shared_ptr<YtDlpDataSource> source,
                                      PolicySource remotePolicy = {});

    std::shared_ptr<YtDlpEventStream> downloadWithProgress(YtDlpDownloadRequest request) override;
    QCoro::Task<bool> cancelByDownloadId(qint64 downloadId, bool preserveWorkspace) override;
    bool isAwaitingMediaOutputSlot(qint64 downloadId) const override;
    bool ownsDownloadWork(qint64 downloadId) const override;
    bool prepareRetryAfterCancellation(qint64 downloadId) override;
    QCoro::Task<bool> discardTempDownload(qint64 downloadId, QString folder) override;
    void emitYouTubeAttemptOutcome(const YouTubeAttemptOutcome& outcome) override;
    QCoro::Task<YouTubeAttemptPolicy> resolveYouTubeAttemptPolicy() override;
    std::optional<QString> ffmpegPath() const override;
    QCoro::Task<bool> ensureFFmpegOrRepair() override;
    std::optional<QString> installedVersion() const override;
    QString worstCaseIsolatedTempDir() const override;

private:
    std::shared_ptr<YtDlpDataSource> m_source;
    PolicySource m_remotePolicy;
};

// The telemetry fields of an attempt.
QVariantMap attemptTelemetry(const YouTubeAttempt& attempt);

} // namespace korvel
