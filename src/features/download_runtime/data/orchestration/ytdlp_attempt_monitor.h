#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_context.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_services.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_steps.h"
#include "features/ytdlp/data/ytdlp/ytdlp_download_request.h"
#include "features/ytdlp/data/ytdlp/ytdlp_progress_event.h"

#include <QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

// The code of the exception's type; for an unknown type, the classification
// of its decisive failure line.
class YtDlpEventStream;

DownloadErrorCode effectiveErrorCode(const YtDlpException& error);

// Signals once that a live download delivered its first bytes.
class LiveDownloadStartedSignalGate final {
public:
    LiveDownloadStartedSignalGate(bool enabled, qint64 downloadId, std::shared_ptr<LiveStartRecords> records);
    // True when this call signalled; a failing record leaves the gate open
    // for the next sample and passes its error on.
    QCoro::Task<bool> observe(qint64 downloadedBytes, double percent);

private:
    bool m_enabled;
    qint64 m_downloadId;
    std::shared_ptr<LiveStartRecords> m_records;
    bool m_signalled = false;
    LifetimeScope m_life;
};

// Owns one yt-dlp download from the launch until its row settles for this
// run: calls the engine once per attempt, writes progress and status, arms
// the post-processing watchdog and decides what each attempt came to
// (completion, a further YouTube attempt, failure, pause, cancellation,
// interruption, a deferred live start). Nothing waits for it; it never fails.
class YtDlpAttemptMonitor final : public std::enable_shared_from_this<YtDlpAttemptMonitor> {
public:
    YtDlpAttemptMonitor(YtDlpRunServices services, YtDlpRunContext context);
    ~YtDlpAttemptMonitor();

    QCoro::Task<> monitorDownload();

    static QString formatSpeed(std::optional<double> bytesPerSecond);

private:
    // State of one attempt, created afresh each time.
    struct Attempt {
        PostProcessingGuard guard;
        bool paused = false;
        bool interrupted = false;
        bool liveDeferred = false;
        bool cancelled = false;
        std::optional<YtDlpDownloadComplete> completion;
        DeliveredQualityLabels labels;
        std::optional<YtDlpException> error;
    };
    enum class Next { settled, furtherAttempt };

    // Attempts one after another until one settles the row.
    QCoro::Task<> runAttempts();
    QCoro::Task<Next> runAttempt();
    // Records the stream's events in the attempt until the stream ends.
    QCoro::Task<> followEvents(Attempt& attempt, YtDlpEventStream& stream);
    YtDlpDownloadRequest engineRequest();
    QCoro::Task<> onProgress(Attempt& attempt, const YtDlpProgress& progress);
    void onWatchdogTimeout(Attempt& attempt);
    void recordOutcome(const Attempt& attempt);

    // End of an attempt.
    QCoro::Task<Next> settle(Attempt& attempt);
    QCoro::Task<> settleTimedOut(const Attempt& attempt);
    QCoro::Task<> settleCancelled(const Attempt& attempt);
    QCoro::Task<Next> settleError(const Attempt& attempt);
    QCoro::Task<bool> tryYouTubeRecovery(const Attempt& attempt, DownloadErrorCode code);
    QCoro::Task<> finalFailure(const YtDlpException& error, DownloadErrorCode code);
    QCoro::Task<> complete(const Attempt& attempt);
    QCoro::Task<bool> isDownloadPaused();
    void emitFailureTelemetry(DownloadErrorCode code, const QString& message, const QVariantMap& details);
    QCoro::Task<> fail(QString message, std::optional<DownloadErrorCode> code = {});
    QCoro::Task<> onUnexpectedError(std::exception_ptr error);
    void exitCleanup();
    qint64 id() const { return m_context.row.id; }
    bool vault() const { return m_context.isVault(); }

    YtDlpRunServices m_services;
    YtDlpRunContext m_context;
    LiveDownloadStartedSignalGate m_liveGate;

    // Run state, carried across attempts.
    std::optional<YouTubeAttempt> m_attempt;
    bool m_allowCookieSnapshot = true;
    std::optional<QString> m_resolvedMediaInfo;
    int m_processAttemptIndex = 0;
    QString m_recoveryReason = QStringLiteral("initial");
    bool m_hlsFallbackUsed = false;
    int m_locatorRefreshesUsed = 0;
    struct PreSwitchFailure {
        DownloadErrorCode code;
        QString message;
        QVariantMap details;
    };
    std::optional<PreSwitchFailure> m_preSwitchFailure;
    YtDlpTransferCounts m_counts;
    std::optional<DownloadStatus> m_lastPostProcessingStatus;
    std::optional<Instant> m_lastStatusWrite;
    std::optional<QString> m_workspace;
    bool m_terminalCommitted = false;
    Attempt* m_current = nullptr;
};

} // namespace korvel
