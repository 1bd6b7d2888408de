#pragma once

#include "features/download_runtime/data/orchestration/ytdlp_attempt_monitor.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_services.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_steps.h"
#include "features/ytdlp/data/ytdlp/ytdlp_event_stream.h"
#include "features/download_runtime/domain/orchestration/ytdlp_retry_request.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

class DownloadRepositoryImpl;
struct YouTubeRecoveryReceipt;

// The retry run's collaborators: those of every yt-dlp run, and the store,
// whose row writes the retry run makes directly.
struct YtDlpRetryServices {
    YtDlpRunServices run;
    std::shared_ptr<DownloadRepositoryImpl> store;
};

// One engine call for an existing row, acting on each terminal event as it
// arrives. A recoverable YouTube failure continues, after the stream ended,
// in a nested run with the next attempt; the chain of one retry is one task.
class YtDlpRetryRun final : public std::enable_shared_from_this<YtDlpRetryRun> {
public:
    YtDlpRetryRun(YtDlpRetryServices services, YtDlpRetryRunArgs args);
    ~YtDlpRetryRun();

    // Engine failures arrive as events; exceptions of the stream, the file
    // checks and the row writes reach the caller.
    QCoro::Task<> run();

private:
    enum class ContinuationKind { locatorRefresh, hlsFallback, authSwitch };
    struct Continuation {
        ContinuationKind kind;
        std::optional<YouTubeAttempt> next;
        QString firstStoredText;
    };

    QCoro::Task<bool> start();
    QCoro::Task<> resolveRecoveryState(bool checkpointResume);
    YtDlpDownloadRequest engineRequest();
    QString outputTemplate() const;
    // Acts on the stream's events until it ends or an event ends the run.
    QCoro::Task<> followEvents();
    // False when the run ends with this event.
    QCoro::Task<bool> onEvent(const YtDlpProgressEvent& event);
    QCoro::Task<> onProgress(const YtDlpProgress& progress);
    void onWatchdogTimeout();
    void recordOutcome(const YtDlpDownloadComplete* done, const YtDlpException* error);
    QCoro::Task<bool> complete(const YtDlpDownloadComplete& done);
    QCoro::Task<> onError(const YtDlpException& error);
    QCoro::Task<> onCancelled();
    QCoro::Task<> runContinuation();
    QCoro::Task<> runNested(YtDlpRetryRunArgs args);
    QCoro::Task<> failWith(QString storedText);
    std::optional<QString> knownWorkspace() const;
    qint64 id() const { return m_args.downloadId; }
    void write(LogLevel level, const QString& line) const { m_services.run.write(level, line); }

    YtDlpRetryServices m_services;
    YtDlpRetryRunArgs m_args;
    // The plan's values, its defaults without a plan.
    RetryDownloadPlan m_plan;
    bool m_vault = false;
    bool m_youtube = false;
    std::optional<YouTubeAttemptPolicy> m_policy;
    std::optional<YouTubeAttempt> m_attempt;
    std::optional<QString> m_chainId;
    int m_processAttemptIndex = 0;
    QString m_recoveryReason;
    int m_locatorRefreshesUsed = 0;
    bool m_locatorRefreshAllowed = false;
    std::optional<QString> m_workspace;
    YtDlpTransferCounts m_counts;
    qint64 m_rowTotalBytes = 0;
    std::optional<double> m_rowSeconds;
    // The budgets of the stored plan, the row's label height and duration,
    // worked out once at the start.
    PostProcessingBudget::RunBudget m_budget;
    std::optional<QString> m_qualityLabel;
    PostProcessingGuard m_guard;
    std::unique_ptr<LiveDownloadStartedSignalGate> m_liveGate;
    bool m_requireAudioStream = true;
    bool m_terminalFailureRecorded = false;
    std::optional<Continuation> m_pending;
    std::shared_ptr<YtDlpEventStream> m_stream;
};

// Awaits a retry run, logs a run that threw and settles a row that it left
// active. Never throws.
QCoro::Task<> monitorYtdlpRetry(YtDlpRetryServices services, qint64 downloadId, QCoro::Task<> run,
                                bool vault);

// Fails (or parks for the network) a row that a retry run left downloading
// or post-processing, unless a pause or shutdown stopped the run or the
// engine still works on the download.
QCoro::Task<> settleAbandonedYtdlpRetry(YtDlpRetryServices services, qint64 downloadId, bool vault,
                                        std::exception_ptr error);

} // namespace korvel
