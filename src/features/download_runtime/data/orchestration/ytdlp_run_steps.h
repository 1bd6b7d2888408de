#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_services.h"
#include "features/download_runtime/domain/orchestration/post_processing_budget.h"
#include "features/download_runtime/domain/orchestration/ytdlp_completion_rules.h"
#include "features/media_types/domain/playback_policies.h"
#include "features/ytdlp/data/recovery/youtube_recovery_checkpoint.h"
#include "features/ytdlp/data/ytdlp/ytdlp_download_request.h"
#include "features/ytdlp/data/ytdlp/ytdlp_progress_event.h"
#include "features/ytdlp/domain/ytdlp_exception.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The steps that the first run of a yt-dlp download and its retry run take
// alike: progress counting, the post-processing watchdog, the checks of a
// reported output, the delivered quality labels and the workspace retirement.
namespace korvel {

class LiveDownloadStartedSignalGate;

// The failure of a run whose live stream had not begun and was not queued again.
extern const QString kLiveStartupDeferredMessage;
class PostProcessingWatchdog;

// The options a stored plan carries into every run of its download:
// subtitles, thumbnails and embeds, SponsorBlock, chapters, network and
// filters. The format and container choices are each run's own.
void applyStoredRunOptions(YtDlpDownloadRequest& request, const RetryDownloadPlan& plan);

// The row status that a post-processing phase of the engine stands for.
std::optional<DownloadStatus> rowStatusForPhase(YtDlpDownloadStatus status);

// The transfer counts of a run. The largest downloaded count never shrinks,
// so a restarted fragment never moves the row backwards.
struct YtDlpTransferCounts {
    qint64 knownTotal = 0;
    qint64 largestDownloaded = 0;
};

// Counts one sample, tells the live gate of the first bytes, reports the
// sample to the progress registry and writes the row through `writeRow`
// (downloaded, speed, total) when the services' progress throttle lets it.
using ProgressRowWrite = std::function<QCoro::Task<>(qint64 downloaded, qint64 speed, qint64 total)>;
QCoro::Task<> recordProgressSample(const YtDlpRunServices& services, qint64 downloadId,
                                   LiveDownloadStartedSignalGate& liveGate, YtDlpTransferCounts& counts,
                                   const YtDlpProgress& progress, ProgressRowWrite writeRow);

// The post-processing watchdog of one engine attempt and what it learnt.
struct PostProcessingGuard {
    std::chrono::seconds budget{0};
    bool recodeOutputPhase = false;
    bool timedOut = false;
    std::unique_ptr<PostProcessingWatchdog> watchdog;

    PostProcessingGuard();
    ~PostProcessingGuard();
    void drop();
};

// Arms the watchdog on the first post-processing sample of a phase, with
// the run's budget for the phase (its merge bytes, whether it recodes the
// output). The watchdog waits while the download queues for an output slot
// and restarts its count with every media output report; `onTimeout` runs once.
QCoro::Task<> armPostProcessingWatchdog(const YtDlpRunServices& services, qint64 downloadId,
                                        PostProcessingGuard& guard, const YtDlpProgress& progress,
                                        qint64 knownBytes, std::optional<QString> workspace,
                                        PostProcessingBudget::RunBudget budget,
                                        std::function<void()> onTimeout);

// Retires the hardware encoder that the download's media output was using.
void retireStalledEncoder(const YtDlpRunServices& services, qint64 downloadId);

// The file an engine reported as its output.
struct ReportedOutput {
    bool exists = false;
    qint64 size = 0;
    // The resolved path, when it lies directly in the save folder.
    std::optional<QString> insideSaveFolder;
};
QCoro::Task<ReportedOutput> inspectReportedOutput(QString path, QString saveFolder);

// The expected and actual extension of an output whose container is not the
// planned one, unless the run is exempt (a verified media checkpoint, a
// planned source fallback, a verified playback target).
std::optional<YtdlpCompletionRules::FinalExtensionMismatch>
guardedContainerMismatch(const YtDlpDownloadComplete& done, const QString& path,
                         const std::optional<QString>& audioFormat, bool extractAudio,
                         const std::optional<QString>& videoFormat,
                         const std::optional<PlaybackPlatformTarget>& target);

// The labels a completed download delivers, each to be written when present.
struct DeliveredQualityLabels {
    std::optional<QString> hlsFallback;
    std::optional<QString> video;
    std::optional<QString> audio;
};
// `audioForEveryDownload`: the delivered audio label is computed for video
// downloads too (it only rewrites labels of the audio form).
DeliveredQualityLabels deliveredQualityLabels(const YtDlpDownloadComplete& done, bool extractAudio,
                                              const std::optional<QString>& requestedLabel,
                                              bool audioForEveryDownload);

// What an engine failure of a YouTube attempt tells about recovering it.
struct YouTubeFailureFacts {
    qint64 maxPartial = 0;
    YouTubeHttp403Phase phase = YouTubeHttp403Phase::notApplicable;
    int refreshesUsed = 0;
    bool handled = false;
    bool receiptValid = false;
    bool resumable = false;
    bool guardFailure = false;
    bool refreshEligible = false;
    // One of the codes after which an isolated HLS attempt may help.
    bool hlsCode = false;
};
// `largestDownloaded`: the run's count; `workspace`: measured for YouTube
// runs; `refreshesUsed`: the locator refreshes the run knows of.
QCoro::Task<YouTubeFailureFacts> youtubeFailureFacts(YtDlpException error, bool youtube,
                                                     qint64 largestDownloaded,
                                                     std::optional<QString> workspace, int refreshesUsed);
// The engine's number detail of a failure, when it is one.
std::optional<qint64> failureNumber(const QVariantMap& details, const QString& key);

// Discards a completed run's workspace; true when it is gone (or there was
// none), so the row may forget it. A failure is logged at debug level with
// `failureLine` of the error text.
QCoro::Task<bool> retireRunWorkspace(const YtDlpRunServices& services, qint64 downloadId,
                                     std::optional<QString> workspace,
                                     std::function<QString(const QString& error)> failureLine);

} // namespace korvel
