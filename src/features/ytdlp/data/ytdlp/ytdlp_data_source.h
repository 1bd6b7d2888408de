#pragma once

#include "core/config/brand_config.h"
#include "core/platform/clock.h"
#include "features/media_output/data/media_output_delivery.h"
#include "features/media_output/data/media_output_service.h"
#include "features/media_output/domain/media_output_request.h"
#include "features/ytdlp/data/ytdlp/in_app_cookie_texts.h"
#include "features/ytdlp/data/ytdlp/ytdlp_analysis_records.h"
#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"
#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"
#include "features/ytdlp/data/ytdlp/ytdlp_download_request.h"
#include "features/ytdlp/data/ytdlp/ytdlp_event_stream.h"
#include "features/ytdlp/data/ytdlp/ytdlp_workspaces.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"
#include "features/ytdlp/domain/ytdlp_extract_options.h"
#include "features/ytdlp/domain/ytdlp_extractor.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <map>
#include <memory>

namespace korvel {

class CircuitBreakerService;
class NativeYouTubeDataSource;
class ProcessWorkAdmissionGate;
class SubtitlesSkippedReporter;
class TimerSource;
class UsageEvents;
class UserAgentSource;
class YouTubeWatchPages;
class YtDlpPrivateFile;
struct YtDlpPluginSources;

namespace bridge {
class EngineApiSource;
class ContainedProcessHandle;
class ContainedProcessRunner;
} // namespace bridge

// The yt-dlp download engine: extraction, downloads with progress events,
// process control by download id and the workspaces the runs use. Every run
// is a contained process tree in the native engine. One per process; it is
// the extraction use case's yt-dlp extractor.
class YtDlpDataSource final : public QObject, public YtDlpExtractor {
    Q_OBJECT
public:
    // Each collaborator is required unless its comment says what none does.
    struct Dependencies {
        std::shared_ptr<YtDlpToolRegistry> tools;
        std::shared_ptr<const bridge::EngineApiSource> engine;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<const Clock> clock;
        // The user's private temporary folder; the workspace root lives in it.
        QString tempFolder;
        Brand brand = Brand::korvel;
        // Finishes and verifies each run's output before it is published.
        MediaOutputEnvironment mediaOutput;
        // Admits the output steps; none makes them at once.
        std::shared_ptr<ProcessWorkAdmissionGate> admissionGate;
        // Asked before every extraction.
        std::shared_ptr<CircuitBreakerService> circuitBreaker;
        std::shared_ptr<YtDlpRecoveryRecords> recoveryRecords;
        // The in-app browser's cookie text for a URL, used when a run allows
        // it and brings no cookies of its own; none asks nothing.
        std::shared_ptr<const InAppCookieTexts> inAppCookies;
        // The browser identity a download presents when its request names none.
        std::shared_ptr<UserAgentSource> userAgents;
        // The remote YouTube attempt policy for a yt-dlp version, over the built-in one.
        std::shared_ptr<const RemoteYouTubePolicies> youtubePolicies;
        // Where the outcomes of YouTube attempts are reported.
        std::shared_ptr<UsageEvents> usageEvents;
        // Told the requested subtitle languages a finished run found no subtitles for.
        std::shared_ptr<const SubtitlesSkippedReporter> skippedSubtitles;
        // The process-wide map of running HTTP 403 recoveries.
        std::shared_ptr<YouTubeHttpRecovery> httpRecovery;
        // The tools folder the yt-dlp plug-ins are installed in; none: no run uses them.
        std::optional<QString> toolsFolder;
        // The watch pages the in-app browser captured, read while fresh.
        std::shared_ptr<YouTubeWatchPages> watchPages;
        // The native engine's own YouTube attempts; none: there are none.
        std::shared_ptr<NativeYouTubeDataSource> nativeYouTube;
        // How often a running tool's output is read; none: the runner's own pace.
        std::optional<Microseconds> outputPollInterval;
    };

    // Throws naming a required collaborator left unset.
    explicit YtDlpDataSource(Dependencies dependencies, QObject* parent = nullptr);
    ~YtDlpDataSource() override;

    // Resolves the tool paths and reads the installed yt-dlp version.
    QCoro::Task<> initialize();
    // Null until known.
    const std::optional<QString>& installedVersion() const override { return m_version; }
    const std::optional<QString>& ffmpegPath() const { return m_ffmpegPath; }
    // Looks ffmpeg up again, repairing it once when it is missing.
    QCoro::Task<bool> ensureFFmpegOrRepair();

    // Throws YtDlpException for a classified failure, other errors as they are.
    // Runs yt-dlp itself when the engine could not start it or its run timed out.
    QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, YtDlpExtractOptions options = {}) override;
    // The facts of the URL's last extraction, removed from the record.
    std::optional<YtDlpAnalysisFacts> takeAnalysisFacts(const QString& url) override;
    // The policy for the installed yt-dlp version, initialising first when
    // the version is not known yet.
    QCoro::Task<YouTubeAttemptPolicy> resolveYouTubeAttemptPolicy() override;

    // Starts one attempt; its events end with at most one terminal event.
    std::shared_ptr<YtDlpEventStream> downloadWithProgress(YtDlpDownloadRequest request);

    // A native YouTube attempt of the id is cancelled in place of the run.
    QCoro::Task<bool> cancelByDownloadId(qint64 downloadId, bool preserveWorkspace = false);
    // Pause and resume of the id's native YouTube attempt; false when there is none.
    QCoro::Task<bool> pauseNativeYouTubeByDownloadId(qint64 downloadId);
    QCoro::Task<bool> resumeNativeYouTubeByDownloadId(qint64 downloadId);
    QCoro::Task<int> activeNativeYouTubeDownloads();
    // False when the native attempts did not stop in time; may throw.
    QCoro::Task<bool> shutdownNativeYouTube();
    bool canStopForRestart(qint64 downloadId) const;
    // Ends the run as paused, keeping its workspace.
    QCoro::Task<bool> stopForRestartByDownloadId(qint64 downloadId);
    // Suspends the run's whole process tree.
    QCoro::Task<bool> pauseByDownloadId(qint64 downloadId);
    QCoro::Task<bool> resumeByDownloadId(qint64 downloadId);
    // Stops the live recording of the id, packages the largest stream partial
    // of `workspace` into `output` in a new workspace (told to `onWorkspace`),
    // publishes it into the save folder without replacing and discards
    // `workspace`. Answers the published path; throws YtDlpException when
    // nothing was captured, a tool is missing, or a save of the id is running.
    QCoro::Task<QString> stopAndFinalizeLiveHls(QString filename, qint64 downloadId,
                                                std::function<QCoro::Task<>(QString)> onWorkspace, QString saveFolder,
                                                MediaOutputRequest output, QString workspace);
    bool prepareRetryAfterCancellation(qint64 downloadId);
    bool ownsDownloadWork(qint64 downloadId) const;
    bool isAwaitingMediaOutputSlot(qint64 downloadId) const;
    bool hasReleasedNetworkSlot(qint64 downloadId) const;
    // Whether yt-dlp fetches the URL in HTTP chunks.
    bool shouldUseHttpChunkingForUrl(const QString& url) const;

    // Records the outcome unless one of its values is out of range.
    void emitYouTubeAttemptOutcome(const YouTubeAttemptOutcome& outcome) const;
    // An extraction attempt's outcome, with the attempt's telemetry fields.
    void emitYouTubeAttemptOutcome(const YouTubeAttempt& attempt, bool succeeded,
                                   std::optional<DownloadErrorCode> errorCode, std::optional<qint64> durationMs,
                                   const QVariantMap& analysis) override;
    const std::shared_ptr<YouTubeHttpRecovery>& httpRecovery() const { return m_deps.httpRecovery; }

    const YtDlpWorkspaces& workspaces() const { return m_workspaces; }

private:
    struct Run;
    // Follows the media output of one run for its cancel and its stream.
    class RunOutputWatcher;
    struct Outcome;
    struct PreparedRun;
    QCoro::Task<> runAttempt(std::shared_ptr<YtDlpEventStream> stream, YtDlpDownloadRequest request,
                             std::shared_ptr<Run> run);
    struct AttemptEnd;
    // Prepares the run and supervises yt-dlp, again for each recovery it
    // starts; records in `end` what the attempt came to.
    QCoro::Task<> superviseAttempt(std::shared_ptr<YtDlpEventStream> stream, YtDlpDownloadRequest& request,
                                   std::shared_ptr<Run> run, AttemptEnd& end);
    // The run's files and command line; none when the source went away meanwhile.
    QCoro::Task<std::optional<PreparedRun>> prepareRun(YtDlpDownloadRequest request, std::shared_ptr<Run> run);
    QCoro::Task<Outcome> superviseProcess(std::shared_ptr<YtDlpEventStream> stream, std::shared_ptr<Run> run,
                                          QStringList arguments, QList<std::pair<QString, QString>> environment);
    // The plug-ins the attempt uses, installed, with what they read.
    QCoro::Task<> preparePlugins(const YtDlpDownloadRequest& request, PreparedRun& prepared, std::shared_ptr<Run> run);
    // Tells which languages asked for a finished run fetched no subtitles in.
    void reportSkippedSubtitles(const YtDlpDownloadRequest& request, const QStringList& fetched) const;
    YtDlpPluginSources pluginSources() const;
    QCoro::Task<> finishSuccess(std::shared_ptr<YtDlpEventStream> stream, const YtDlpDownloadRequest& request,
                                std::shared_ptr<Run> run);
    // A run without media publishes the subtitle file it wrote, as it is.
    QCoro::Task<> publishSidecar(std::shared_ptr<YtDlpEventStream> stream, const YtDlpDownloadRequest& request,
                                 std::shared_ptr<Run> run);
    QCoro::Task<QString> finalizeLiveHls(QString filename, qint64 downloadId,
                                         std::function<QCoro::Task<>(QString)> onWorkspace, QString saveFolder,
                                         MediaOutputRequest output, QString workspace);
    // The tools and shared parts of a media output step in `workspace`,
    // publishing through `publisher`.
    MediaOutputHandoff handoffFor(qint64 downloadId, QString workspace,
                                  std::shared_ptr<MediaOutputPublisher> publisher) const;
    // Makes the verified output of `produced` under the workspace's media
    // journal and publishes it through the hand-off; a failure to make it is
    // a post-processing failure. Without ffmpeg the file is published as
    // yt-dlp left it, unverified.
    QCoro::Task<MediaDelivery> makeOutput(QString produced, MediaOutputRequest output, QString saveFolder,
                                          MediaOutputHandoff handoff);
    YtDlpException failureOf(const Outcome& outcome, const Run& run) const;
    // Starts the next recovery of a YouTube transfer refused with HTTP 403
    // after bytes had arrived; false when the failure is not one or the
    // recoveries are used up.
    bool startsHttpRecovery(const YtDlpException& failure, const YtDlpDownloadRequest& request, Run& run);
    YtDlpRecoveryAttempt recordsAttemptOf(const YtDlpDownloadRequest& request, const QString& workspace) const;
    // Fetches what the recorded attempt fetched, or the HLS formats of a
    // fallback, and shows a resumed refused transfer as recovering.
    void applyResume(YtDlpDownloadRequest& request, const YtDlpRecoveryResume& resume, Run& run);
    std::shared_ptr<Run> runOf(qint64 downloadId) const;
    // A private copy of the run's cookies: the given file, else the snapshot
    // when allowed; none without cookies.
    QCoro::Task<std::unique_ptr<YtDlpPrivateFile>> leaseCookies(QString url, std::optional<QString> cookiesFile,
                                                                bool fromBrowser, bool allowSnapshot);

    Dependencies m_deps;
    YtDlpWorkspaces m_workspaces;
    std::unique_ptr<bridge::ContainedProcessRunner> m_runner;
    std::optional<QString> m_ytdlpPath;
    std::optional<QString> m_ffmpegPath;
    std::optional<QString> m_version;
    std::map<qint64, std::shared_ptr<Run>> m_runs;
    QSet<qint64> m_cancelledIds;
    // Downloads whose live recording is being saved.
    QSet<qint64> m_finalizing;
    YtDlpAnalysisRecords m_analysisFacts;
};

} // namespace korvel
