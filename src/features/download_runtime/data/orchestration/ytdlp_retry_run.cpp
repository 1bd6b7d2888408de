/*
 * Runs one retry of a stored yt-dlp download from folder checks to a settled row. The start step
 * fixes the policy, recovery state and time budget, then the engine's event stream drives progress
 * writes, completion, cancellation or failure. A recoverable YouTube failure does not restart at
 * once: it leaves a pending continuation, which begins as a nested run after the stream has
 * closed. The monitor wraps the whole chain and settles a row that was left in an active status.
 * Handlers share the run's fields, so start must succeed before events are followed.
 */
#include "features/download_runtime/data/orchestration/ytdlp_retry_run.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/files/worker.h"
#include "features/download_model/domain/services/resolution_filter_utils.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "features/download_runtime/domain/orchestration/post_processing_budget.h"
#include "features/download_runtime/domain/orchestration/subtitle_output_names.h"
#include "features/download_runtime/domain/orchestration/ytdlp_output_naming.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/domain/runtime/live_start_records.h"
#include "features/download_runtime/domain/runtime/run_settings.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/ytdlp/data/recovery/youtube_recovery_checkpoint.h"
#include "features/ytdlp/data/recovery/youtube_recovery_receipt.h"
#include "features/ytdlp/data/ytdlp/ytdlp_workspaces.h"
#include "features/ytdlp/domain/download_error_classifier.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace korvel {

namespace {

// The match is exact and case-sensitive. An unknown name gives no mode, and the attempt is then
// chosen as if none had been recorded.
std::optional<YouTubeAuthMode> authModeNamed(const QString& name) {
    if (name == QLatin1String("anonymous")) {
        return YouTubeAuthMode::anonymous;
    }
    if (name == QLatin1String("authenticated")) {
        return YouTubeAuthMode::authenticated;
    }
    return std::nullopt;
}

// "45s", "1 minute" or "3 minutes": the budget as the stored failure says it.
QString budgetInWords(std::chrono::seconds budget) {
    // Integer division rounds down to whole minutes: 45 seconds give 0 and read "45s", 100 give 1
    // and read "1 minute", 200 give 3 and read "3 minutes".
    const auto minutes = budget.count() / 60;
    if (minutes < 1) {
        return QString::number(budget.count()) + QLatin1Char('s');
    }
    if (minutes == 1) {
        return QStringLiteral("1 minute");
    }
    return QString::number(minutes) + QStringLiteral(" minutes");
}

// The statuses from which an abandoned retry may still be settled. A row that has reached another
// status, such as failed or cancelled, is left as it is.
const QList<DownloadStatus> kActiveRunStatuses{DownloadStatus::downloading, DownloadStatus::postProcessing,
                                               DownloadStatus::merging, DownloadStatus::remuxing,
                                               DownloadStatus::converting};

// Each delivered label with the debug line of its failing write.
QList<std::pair<std::optional<QString>, QString>> labelWrites(const DeliveredQualityLabels& labels) {
    // The order matters because the caller writes each present label to the same qualityLabel
    // field: with both a video and an audio label, the audio one is written last and stays.
    QList<std::pair<std::optional<QString>, QString>> writes;
    writes.append(
        {labels.hlsFallback, QStringLiteral("[YouTube HLS] actual-quality metadata update failed after "
                                            "retry completion for #%1: %2")});
    writes.append(
        {labels.video, QStringLiteral("[Resolution] delivered-height label update failed after retry "
                                      "completion for #%1: %2")});
    writes.append({labels.audio, QStringLiteral("[Audio] delivered-bitrate label update failed after retry "
                                                "completion for #%1: %2")});
    return writes;
}

QString outputCheckFailure(bool vault, bool empty) {
    return storedDownloadFailure(
        vault, empty ? DownloadErrorCode::ffmpegError : DownloadErrorCode::pathNotFound,
        empty
            ? QStringLiteral("Download could not be finalized — the saved file is empty. Please try again.")
            : QStringLiteral("Download could not be finalized — the saved file is missing. It may have been "
                             "moved or deleted during the download. Please try again."));
}

DownloadStatus failureStatus(bool waitsForNetwork) {
    return waitsForNetwork ? DownloadStatus::waitingForNetwork : DownloadStatus::failed;
}

} // namespace

// The plan is taken from m_args because args has been moved from by then, so m_args must stay
// declared before m_plan. A missing plan becomes a default one here, while m_args.plan stays empty
// and later rules out an authentication switch.
YtDlpRetryRun::YtDlpRetryRun(YtDlpRetryServices services, YtDlpRetryRunArgs args)
    : m_services(std::move(services))
    , m_args(std::move(args))
    , m_plan(m_args.plan.value_or(RetryDownloadPlan{})) {}

YtDlpRetryRun::~YtDlpRetryRun() = default;

// The folder reported by the engine during this run wins over the one the caller handed in.
std::optional<QString> YtDlpRetryRun::knownWorkspace() const {
    return m_workspace ? m_workspace : m_args.existingWorkspace;
}

// A false start has already stored its failure, so there is nothing to follow. An exception from
// here reaches the monitor, which logs it and settles the row.
QCoro::Task<> YtDlpRetryRun::run() {
    auto self = shared_from_this();
    const bool started = co_await start();
    if (!started) {
        co_return;
    }
    m_stream = m_services.run.engine->downloadWithProgress(engineRequest());
    auto following = followEvents();
    // Errors are held back so that the watchdog is dropped and the stream cancelled on failure
    // too, then rethrown. The continuation comes last because its nested run uses the same
    // download id and perhaps the same workspace, which must not be shared with a stream still
    // open.
    const Caught<void> followed = co_await caught(std::move(following));
    m_guard.drop();
    if (!m_stream->isClosed()) {
        co_await m_stream->cancel();
    }
    followed.dataOrThrow();
    co_await runContinuation();
}

// Ends when the stream has no more events or when a handler answers false. In the second case the
// stream may still be open, and run() cancels it.
QCoro::Task<> YtDlpRetryRun::followEvents() {
    auto self = shared_from_this();
    while (true) {
        auto event = co_await m_stream->next();
        if (!event) {
            co_return;
        }
        const bool goOn = co_await onEvent(*event);
        if (!goOn) {
            co_return;
        }
    }
}

// Prepares the fields that the event handlers and the engine request read. False means the
// destination folder was unusable and the row already says failed.
QCoro::Task<bool> YtDlpRetryRun::start() {
    auto self = shared_from_this();
    auto& data = m_services.store->localDataSource();
    // Decided before anything is logged or stored, since this flag selects wording that leaves out
    // paths and error details.
    m_vault = looksLikeVaultInboxPath(m_args.saveFolder);
    bool checkpointResume = false;
    if (m_args.existingWorkspace && !m_args.existingWorkspace->isEmpty()) {
        checkpointResume = co_await MediaOutputCheckpoint::hasState(*m_args.existingWorkspace);
    }
    const QString lowerUrl = m_args.url.toLower();
    m_youtube =
        lowerUrl.contains(QLatin1String("youtube.com")) || lowerUrl.contains(QLatin1String("youtu.be"));
    // When media output state is already on disk, no policy is set, not even the caller's. Without
    // a policy, onError can choose neither the HLS fallback nor an authentication switch.
    if (!checkpointResume) {
        if (m_args.youtubePolicy) {
            m_policy = m_args.youtubePolicy;
        } else if (m_youtube) {
            m_policy = co_await m_services.run.engine->resolveYouTubeAttemptPolicy();
        }
    }
    co_await resolveRecoveryState(checkpointResume);

    auto ensuring = FileUtils::ensureDirectoryExists(m_args.saveFolder);
    const auto ensured = co_await caught(std::move(ensuring));
    const std::exception_ptr folderError = ensured.exceptionOrNull();
    // Only a file system error becomes a stored folder failure. Anything else is rethrown for the
    // monitor, so an unrelated fault is not reported to the user as a missing folder.
    if (folderError && !errorIs<FileSystemException>(folderError)) {
        std::rethrow_exception(folderError);
    }
    if (folderError) {
        write(LogLevel::error,
              m_vault
                  ? QStringLiteral(
                        "[DL-001 retry-folder] Vault staging unavailable for retry #%1: file_system_error")
                        .arg(id())
                  : QStringLiteral("❌ [DL-001 retry-folder] Save folder unavailable for retry #%1: %2 at %3")
                        .arg(id())
                        .arg(errorText(folderError), m_args.saveFolder));
        co_await data.updateDownloadStatus(
            id(), DownloadStatus::failed,
            storedDownloadFailure(
                m_vault, DownloadErrorCode::pathNotFound,
                QStringLiteral("Cannot save the download — the destination folder is missing and "
                               "could not be recreated. Choose a new download folder and try again.")));
        co_return false;
    }
    // A folder can exist and still refuse writes, so this is tested separately and stored under
    // the permission code instead of the path code.
    const bool writable = co_await FileUtils::canWriteToDirectory(m_args.saveFolder);
    if (!writable) {
        write(LogLevel::error,
              m_vault ? QStringLiteral("[DL-001 retry-folder] Vault staging is not writable for retry #%1")
                            .arg(id())
                      : QStringLiteral("❌ [DL-001 retry-folder] Save folder not writable for retry #%1 at %2")
                            .arg(id())
                            .arg(m_args.saveFolder));
        co_await data.updateDownloadStatus(
            id(), DownloadStatus::failed,
            storedDownloadFailure(
                m_vault, DownloadErrorCode::permissionDenied,
                QStringLiteral("Cannot save the download — no write permission to the destination "
                               "folder. Choose a new download folder and try again.")));
        co_return false;
    }

    // Bytes kept from earlier runs set the starting count. With 5000 bytes on disk and a failure
    // that reports 3000, the recorded outcome still says 5000, and the failure is judged as one
    // with data already transferred.
    if (m_args.existingWorkspace) {
        auto measure = [folder = *m_args.existingWorkspace]() {
            return YtDlpWorkspaces::partialBytesInDirectory(folder);
        };
        m_counts.largestDownloaded = co_await runOnWorker(std::move(measure));
    }
    const auto stored = co_await data.getDownloadById(id());
    std::optional<int> height;
    std::optional<std::chrono::seconds> duration;
    if (stored) {
        const DownloadEntity row = DownloadMapper::toDomain(*stored);
        m_qualityLabel = row.qualityLabel;
        height = QualityResolutionParser::parseHeight(row.qualityLabel.value_or(QString()));
        m_rowTotalBytes = row.totalBytes;
        // A duration below one second is treated as unknown. The budget is then worked out without
        // it, and the engine request carries no expected length.
        if (row.duration && *row.duration >= 1) {
            duration = std::chrono::seconds(*row.duration);
            m_rowSeconds = double(*row.duration);
        }
    }
    m_budget = PostProcessingBudget::runBudgetFor(m_plan.extractAudio, m_plan.recodeVideo.has_value(), height,
                                                  duration);
    // Audio is required unless the row's label contains "video only" in any letter case. A row
    // without a label, or no row at all, therefore requires audio.
    m_requireAudioStream =
        !m_qualityLabel.value_or(QString()).toLower().contains(QLatin1String("video only"));
    // The progress handler dereferences this gate without a test, so it must exist before the
    // first event is followed.
    m_liveGate =
        std::make_unique<LiveDownloadStartedSignalGate>(true, id(), m_services.run.liveStarts);
    co_return true;
}

// Needs m_youtube and m_policy to be set already. It works out the chain id, attempt index,
// recovery reason, refresh allowance and attempt, in that order, because the later values depend
// on the receipt and its last authentication mode.
QCoro::Task<> YtDlpRetryRun::resolveRecoveryState(bool checkpointResume) {
    auto self = shared_from_this();
    std::optional<YouTubeRecoveryReceipt> receipt;
    const auto& existing = m_args.existingWorkspace;
    // The receipt is read only when the caller gave no chain id, which is the case for a retry
    // that does not continue another run. A nested run brings its own id and skips this.
    if (!checkpointResume && m_youtube && !m_args.youtubeRecoveryChainId && existing &&
        !existing->isEmpty()) {
        const bool hasCheckpoint = co_await YouTubeRecoveryCheckpoint::hasCheckpoint(*existing);
        if (hasCheckpoint) {
            auto read = co_await YouTubeRecoveryReceipt::read(*existing);
            // A receipt counts only if it names this download and its last attempt has
            // checkpoints. The test for empty attempts also makes the later calls to
            // attempts.last() valid.
            if (read && read->operationId == id() && !read->attempts.isEmpty() &&
                !read->attempts.last().checkpoints.isEmpty()) {
                receipt = std::move(read);
            }
        }
    }
    // The caller's id comes first, then the receipt's, and a new one is made only for YouTube.
    // Other sites keep no chain id unless the caller passes one.
    if (m_args.youtubeRecoveryChainId) {
        m_chainId = m_args.youtubeRecoveryChainId;
    } else if (receipt) {
        m_chainId = receipt->recoveryChainId;
    } else if (m_youtube) {
        m_chainId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    m_processAttemptIndex = m_args.youtubeProcessAttemptIndex;
    std::optional<QString> lastMode;
    if (receipt) {
        const auto& last = receipt->attempts.last();
        // The index never falls back behind a recorded attempt: with 0 passed in and 2 recorded
        // last, this run gets 3; with 5 passed in, it stays 5.
        m_processAttemptIndex = std::max<int>(m_processAttemptIndex, int(last.processAttemptIndex) + 1);
        if (!last.authMode.isEmpty()) {
            lastMode = last.authMode;
        }
    }
    // The first match wins, so an HLS fallback keeps that reason even though it also arrives with
    // a chain id and a workspace.
    if (m_args.youtubeHlsFallback) {
        m_recoveryReason = QStringLiteral("hls_fallback");
    } else if (receipt || (m_args.youtubeRecoveryChainId && existing)) {
        m_recoveryReason = QStringLiteral("locator_refresh");
    } else if (m_args.youtubeAttempt && m_args.youtubeAttempt->stageIndex == 1) {
        m_recoveryReason = QStringLiteral("auth_switch");
    } else {
        m_recoveryReason = QStringLiteral("initial");
    }
    m_locatorRefreshesUsed = 0;
    if (receipt && lastMode) {
        m_locatorRefreshesUsed = receipt->locatorRefreshesUsedForAuthMode(*lastMode);
    }
    // The allowance is tied to the recorded authentication mode. Without a receipt a refresh is
    // allowed, with one the receipt decides for that mode, and a receipt that names no mode
    // refuses it. An HLS fallback run never refreshes.
    if (!m_args.allowLocatorRefresh || m_args.youtubeHlsFallback) {
        m_locatorRefreshAllowed = false;
    } else if (!receipt) {
        m_locatorRefreshAllowed = true;
    } else {
        m_locatorRefreshAllowed = lastMode && receipt->canRefreshLocatorForAuthMode(*lastMode);
    }

    // An attempt passed in by a continuation is used as it stands. Otherwise a usable receipt
    // keeps the recorded authentication mode, so the resumed data is continued under the login it
    // began with, and without such a mode the policy picks its initial attempt.
    m_attempt = m_args.youtubeAttempt;
    if (!m_attempt && m_policy) {
        std::optional<YouTubeAuthMode> mode;
        if (receipt && lastMode) {
            mode = authModeNamed(*lastMode);
        }
        if (m_args.youtubeHlsFallback && mode) {
            const bool lowerQuality = m_services.run.settings->qualityFallbackEnabled();
            m_attempt = m_policy->hlsFallbackAttempt(lowerQuality, *mode, false);
        } else if (mode) {
            m_attempt = m_policy->recoveryAttempt(*mode, false);
        } else {
            m_attempt = m_policy->initialAttempt(false, m_plan.youtubeAvailability);
        }
    }
}

// A subtitle-only retry in one language has its name reduced to a stem first, and the suffix is
// then put back. If the helper returns "clip" for "clip.en.srt", the name passed on is "clip.srt".
// An empty suffix adds no dot.
QString YtDlpRetryRun::outputTemplate() const {
    if (m_plan.skipDownload && m_plan.subtitlesLanguages.size() == 1) {
        const QString suffix = QFileInfo(m_args.filename).suffix();
        const QString stem =
            SubtitleOutputNames::stemForFilename(m_args.filename, m_plan.subtitlesLanguages.first());
        return YtdlpOutputNaming::outputTemplateFor(
            suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix, m_plan.filenameTemplate);
    }
    return YtdlpOutputNaming::outputTemplateFor(m_args.filename, m_plan.filenameTemplate);
}

YtDlpDownloadRequest YtDlpRetryRun::engineRequest() {
    const RetryDownloadPlan& p = m_plan;
    YtDlpDownloadRequest out;
    out.downloadId = id();
    // Tells the engine to leave the workspace to this run, which retires it in complete() after
    // the completed row has been committed.
    out.callerRetiresWorkspace = true;
    out.url = m_args.url;
    // The length the row was extracted with: a retry's file is held against
    // it as the first run's was.
    out.extractedSeconds = m_rowSeconds;
    out.outputFolder = m_args.saveFolder;
    out.outputTemplate = outputTemplate();
    out.contentBlind = m_vault;
    out.cookiesFile = p.cookiesFile;
    out.cookiesFromBrowser = p.cookiesFromBrowser;
    out.requireProcessTreeContainment = true;
    applyStoredRunOptions(out, p);
    // The callback holds a weak pointer so that it does not keep the run alive. If the run has
    // ended, a late workspace report is ignored.
    std::weak_ptr<YtDlpRetryRun> weak = weak_from_this();
    out.onWorkspace = [weak](QString folder) -> QCoro::Task<> {
        auto self = weak.lock();
        if (!self) {
            co_return;
        }
        // The field is set before the database write suspends, so knownWorkspace() is right even
        // while that write is pending or if it fails.
        self->m_workspace = folder;
        co_await self->m_services.store->localDataSource().updateTempDirPath(self->id(), folder);
    };

    auto& o = out.options;
    o.format = p.format;
    o.sortOptions = p.sortOptions;
    o.videoFormat = p.videoFormat;
    o.audioFormat = p.audioFormat;
    if (p.audioBitrateKbps) {
        o.audioBitrateKbps = int(*p.audioBitrateKbps);
    }
    o.remuxVideo = p.remuxVideo;
    o.recodeVideo = p.recodeVideo;
    o.extractAudio = p.extractAudio;
    o.skipDownload = p.skipDownload;
    o.liveFromStart = p.liveFromStart;
    o.resolvedMediaInfoJson = p.resolvedMediaInfoJson;
    o.existingTempDir = m_args.existingWorkspace;
    o.allowCookieSnapshot = m_args.allowCookieSnapshot;
    o.newHttpRecoveryCycle = m_args.newHttpRecoveryCycle;
    // The client list and the attempt are set together, so the engine never gets clients from one
    // attempt and the details of another. Without an attempt both keep their defaults.
    if (m_attempt) {
        o.youtubePlayerClients = m_attempt->clients;
        o.youtubeAttempt = m_attempt;
    }
    o.youtubeRecoveryChainId = m_chainId;
    o.youtubeProcessAttemptIndex = m_processAttemptIndex;
    o.youtubeHlsFallback = m_args.youtubeHlsFallback;
    return out;
}

// True keeps the stream being followed and false ends it. After an error the answer is still true,
// so the stream can run to its own end before a continuation starts.
QCoro::Task<bool> YtDlpRetryRun::onEvent(const YtDlpProgressEvent& event) {
    auto self = shared_from_this();
    auto& data = m_services.store->localDataSource();
    if (const auto* update = std::get_if<YtDlpProgressUpdate>(&event)) {
        co_await onProgress(update->progress);
        co_return true;
    }
    // Any event other than progress ends the watched phase. The handlers below still read
    // timedOut, and onCancelled the budget too, so drop() must leave both in place.
    m_guard.drop();
    if (const auto* done = std::get_if<YtDlpDownloadComplete>(&event)) {
        recordOutcome(done, nullptr);
        co_return co_await complete(*done);
    }
    if (const auto* failed = std::get_if<YtDlpDownloadError>(&event)) {
        recordOutcome(nullptr, &failed->exception);
        co_await onError(failed->exception);
        co_return true;
    }
    if (std::holds_alternative<YtDlpDownloadCancelled>(event)) {
        co_await onCancelled();
        co_return true;
    }
    const bool paused = std::holds_alternative<YtDlpDownloadPaused>(event);
    if (paused || std::holds_alternative<YtDlpDownloadInterrupted>(event)) {
        // Marks the stop as intended. The settle step finds this mark, removes it and leaves the
        // row alone instead of calling the run abandoned.
        m_services.store->inFlight().ytdlpRetryStoppedIds.insert(id());
        write(paused ? LogLevel::info : LogLevel::warning,
              paused ? QStringLiteral("⏸️ yt-dlp retry paused for #%1").arg(id())
                     : QStringLiteral("yt-dlp retry interrupted by app shutdown for #%1").arg(id()));
        co_return false;
    }
    // The workspace path is cleared before the row goes back for a later start. If it cannot be
    // requeued, the row is failed here so that it does not stay active with no run behind it.
    if (std::holds_alternative<YtDlpLiveStartupDeferred>(event)) {
        co_await data.updateTempDirPath(id(), std::nullopt);
        auto requeueing = m_services.run.liveStarts->requeueDeferred(id());
        if (!co_await std::move(requeueing)) {
            co_await failWith(QStringLiteral("Live stream did not begin within the startup grace. Try again "
                                             "when the stream is available."));
        }
        co_return false;
    }
    co_return true;
}

QCoro::Task<> YtDlpRetryRun::onProgress(const YtDlpProgress& p) {
    auto store = m_services.store;
    const qint64 downloadId = id();
    // Captures the store and id by value instead of the run, so the write stays valid wherever the
    // callee keeps it.
    ProgressRowWrite writeRow = [store, downloadId](qint64 downloaded, qint64 speed,
                                                    qint64 total) -> QCoro::Task<> {
        co_await store->localDataSource().updateDownloadProgressWithTotal(downloadId, downloaded, speed,
                                                                          total);
    };
    co_await recordProgressSample(m_services.run, id(), *m_liveGate, m_counts, p, std::move(writeRow));
    // A phase with no matching row status ends here, after its sample was recorded, leaving the
    // watchdog and the stored status untouched.
    const auto status = rowStatusForPhase(p.status);
    if (!status) {
        co_return;
    }
    std::weak_ptr<YtDlpRetryRun> weak = weak_from_this();
    auto onTimeout = [weak]() {
        if (auto self = weak.lock()) {
            self->onWatchdogTimeout();
        }
    };
    // The largest figure stands for the file size: a row total of 0, 80 bytes downloaded and an
    // announced total of 100 give 100.
    const qint64 known = std::max({m_rowTotalBytes, m_counts.largestDownloaded, m_counts.knownTotal});
    co_await armPostProcessingWatchdog(m_services.run, id(), m_guard, p, known, knownWorkspace(), m_budget,
                                       std::move(onTimeout));
    co_await m_services.store->localDataSource().updateDownloadStatus(id(), *status);
}

void YtDlpRetryRun::onWatchdogTimeout() {
    // Set before the cancel is sent, because the cancel comes back as a Cancelled event and
    // onCancelled uses this flag to tell a timeout from the user's own cancel.
    m_guard.timedOut = true;
    retireStalledEncoder(m_services.run, id());
    write(LogLevel::error,
          QStringLiteral("⏰ [FFmpeg retry] Post-processing timeout — killing process for #%1").arg(id()));
    detach(m_services.run.engine->cancelByDownloadId(id(), true), nullptr);
}

// Exactly one of the two pointers must be set: without done, error is dereferenced untested. Runs
// without a YouTube attempt report nothing.
void YtDlpRetryRun::recordOutcome(const YtDlpDownloadComplete* done, const YtDlpException* error) {
    if (!m_attempt) {
        return;
    }
    YouTubeAttemptOutcome outcome;
    outcome.attempt = attemptTelemetry(*m_attempt);
    outcome.recoveryChainId = m_chainId.value_or(QString());
    outcome.recoveryReason = m_recoveryReason;
    outcome.processAttemptIndex = m_processAttemptIndex;
    outcome.partialBytes = m_counts.largestDownloaded;
    if (done) {
        outcome.success = true;
        outcome.selectedFormatIdentity = done->youtubeSelectedFormatIdentity;
        outcome.engineRevision = done->youtubeEngineRevision;
    } else {
        const auto& details = error->metadata();
        outcome.partialBytes = std::max(m_counts.largestDownloaded,
                                        failureNumber(details, QStringLiteral("partial_bytes")).value_or(0));
        outcome.selectedFormatIdentity =
            details.value(QStringLiteral("selected_format_identity")).toStringList();
        // The revision is filled only when the failure carries the key, which keeps "not reported"
        // apart from an empty value.
        if (details.contains(QStringLiteral("engine_revision"))) {
            outcome.engineRevision = details.value(QStringLiteral("engine_revision")).toString();
        }
        outcome.errorCode = effectiveErrorCode(*error);
    }
    m_services.run.engine->emitYouTubeAttemptOutcome(outcome);
}

QCoro::Task<> YtDlpRetryRun::failWith(QString storedText) {
    co_await m_services.store->localDataSource().updateDownloadStatus(id(), DownloadStatus::failed,
                                                                      std::move(storedText));
}

// Three endings share this event: a timeout is stored as an FFmpeg failure, a plain cancel as
// cancelled, and a cancel that follows a recorded failure changes no status. The temp path is
// cleared in all three.
QCoro::Task<> YtDlpRetryRun::onCancelled() {
    auto self = shared_from_this();
    co_await m_services.store->localDataSource().updateTempDirPath(id(), std::nullopt);
    if (m_guard.timedOut) {
        const QString words = budgetInWords(m_guard.budget);
        // The recode target is preferred, then the requested video format, then a plain word: with
        // no recode and "mkv" requested the message says MKV, with neither it says VIDEO.
        const QString target =
            m_plan.recodeVideo.value_or(m_plan.videoFormat.value_or(QStringLiteral("video"))).toUpper();
        const QString storedText = DownloadErrorCodeX::toStoredMessage(
            DownloadErrorCode::ffmpegError,
            QStringLiteral("FFmpeg post-processing exceeded %1 while converting to %2 (retry).")
                .arg(words, target));
        co_await failWith(storedText);
        write(LogLevel::error,
              QStringLiteral("❌ yt-dlp retry timed out for #%1 (FFmpeg post-process exceeded %2)")
                  .arg(id())
                  .arg(words));
        co_return;
    }
    if (!m_terminalFailureRecorded) {
        co_await m_services.store->localDataSource().updateDownloadStatus(id(), DownloadStatus::cancelled);
        write(LogLevel::info, QStringLiteral("🚫 yt-dlp retry cancelled for #%1").arg(id()));
        co_return;
    }
    write(LogLevel::info,
          QStringLiteral(
              "ℹ️ yt-dlp retry cancel ignored for #%1 — a terminal failure was already recorded")
              .arg(id()));
}

// The file must pass the existence, integrity and container checks before the row is committed;
// labels, workspace and browser secrets follow only after that commit. A failed check stores its
// failure and answers true so the stream can finish, while a refused commit answers false.
QCoro::Task<bool> YtDlpRetryRun::complete(const YtDlpDownloadComplete& done) {
    auto self = shared_from_this();
    auto& data = m_services.store->localDataSource();
    const QString path = done.outputPath;
    const ReportedOutput output = co_await inspectReportedOutput(path, m_args.saveFolder);
    if (!output.exists || output.size < 1) {
        const bool empty = output.exists;
        write(LogLevel::error,
              m_vault ? QStringLiteral("[DL-001 retry-finalize] Vault payload is missing for #%1").arg(id())
                      : QStringLiteral(
                            "❌ [DL-001 retry-finalize] yt-dlp reported complete but the output file is %1 "
                            "at %2 for #%3 — marking failed (no monitor throw).")
                            .arg(empty ? QStringLiteral("empty") : QStringLiteral("missing"), path)
                            .arg(id()));
        co_await data.updateTempDirPath(id(), std::nullopt);
        co_await failWith(outputCheckFailure(m_vault, empty));
        co_return true;
    }
    const qint64 size = output.size;
    // A verified media checkpoint makes a second integrity check unnecessary, and a run that skips
    // the download has no media file to check.
    if (!done.hasVerifiedMediaCheckpoint && !m_plan.skipDownload) {
        auto integrity = m_services.run.fileIntegrity;
        const FileIntegrityResult result =
            co_await integrity->verifyFileAgainstSource(path, m_requireAudioStream, m_args.url);
        // Only a fatal result fails the row. A lesser one is logged below and the download goes on
        // to completion.
        if (!result.isValid && result.isFatal) {
            write(LogLevel::error,
                  m_vault ? QStringLiteral("[FileIntegrity retry] Vault payload failed integrity validation")
                          : QStringLiteral(
                                "❌ [FileIntegrity retry] yt-dlp retry output failed FATAL integrity check: "
                                "%1 (file: %2 bytes at %3)")
                                .arg(result.reason.value_or(QString()))
                                .arg(size)
                                .arg(path));
            co_await data.updateTempDirPath(id(), std::nullopt);
            const QString storedText = storedDownloadFailure(
                m_vault, result.errorCode.value_or(DownloadErrorCode::ffmpegError),
                result.reason.value_or(QStringLiteral("Downloaded file failed integrity check")));
            co_await failWith(storedText);
            co_return true;
        }
        if (!result.isValid) {
            write(
                LogLevel::warning,
                m_vault
                    ? QStringLiteral("[FileIntegrity retry] Vault payload has a non-fatal integrity warning")
                    : QStringLiteral(
                          "⚠️ [FileIntegrity retry] yt-dlp retry output has integrity warning: %1 — "
                          "completing anyway (file: %2 bytes)")
                          .arg(result.reason.value_or(QString()))
                          .arg(size));
        }
    }
    // Reached even when the integrity check was skipped, so a file with the wrong container is
    // failed on those routes too.
    const auto mismatch = guardedContainerMismatch(done, path, m_plan.audioFormat, m_plan.extractAudio,
                                                   m_plan.videoFormat, m_plan.playbackTarget);
    if (mismatch) {
        write(LogLevel::error,
              m_vault
                  ? QStringLiteral("[C3 retry-path guard] Vault payload container mismatch for #%1").arg(id())
                  : QStringLiteral(
                        "❌ [C3 retry-path guard] expected .%1 but got .%2 at %3 for #%4. Marking retry "
                        "failed instead of completing wrong container.")
                        .arg(mismatch->expected, mismatch->actual, path)
                        .arg(id()));
        co_await data.updateTempDirPath(id(), std::nullopt);
        const QString storedText =
            QStringLiteral("Container mismatch on retry — expected .%1 but output is .%2.")
                .arg(mismatch->expected, mismatch->actual);
        co_await failWith(storedText);
        co_return true;
    }

    // Read before the commit, so the label, address and browser intent used afterwards describe
    // the row as it stood. A missing row leaves the snapshot empty, and the steps below cope with
    // that.
    const auto stored = co_await data.getDownloadById(id());
    std::optional<DownloadEntity> snapshot;
    if (stored) {
        snapshot = DownloadMapper::toDomain(*stored);
    }
    const QString baseName = QFileInfo(path).fileName();
    std::optional<QString> renamed;
    // A new name is passed to the commit only when the engine's file differs from the requested
    // name; otherwise the stored one is kept.
    if (baseName != m_args.filename) {
        renamed = baseName;
    }
    // The final count lands after a progress write of the row still under way, never beside it.
    bool committed = false;
    // The lambda refers to locals of this coroutine, so its write must be awaited before they
    // leave scope. If the write never runs, committed stays false and the run counts as not
    // completed.
    ProgressWriteThrottle::Write completing = [&]() -> QCoro::Task<> {
        committed = co_await m_services.store->commitCompletionIfActive(size, id(), size, renamed, snapshot);
    };
    auto writing = m_services.run.progressWrites->writeFinal(id(), std::move(completing));
    co_await std::move(writing);
    // The row was no longer active, so its labels, workspace path and browser secrets are left to
    // whoever changed it.
    if (!committed) {
        co_return false;
    }

    const auto labels = deliveredQualityLabels(
        done, m_plan.extractAudio, snapshot ? snapshot->qualityLabel : std::optional<QString>(), true);
    const auto writes = labelWrites(labels);
    for (const auto& [label, failureLine] : writes) {
        if (!label) {
            continue;
        }
        DownloadMetadataUpdate update;
        update.qualityLabel = *label;
        // Errors are caught per label because the row is already complete: a failed label costs a
        // debug line, and neither undoes the completion nor stops the next label.
        const Caught<void> updated = co_await caught(data.updateDownloadMetadata(id(), update));
        if (updated.isFailure()) {
            write(LogLevel::debug, failureLine.arg(id()).arg(errorText(updated.exceptionOrNull())));
        }
    }

    const bool contentBlind = m_vault;
    const qint64 downloadId = id();
    std::function<QString(const QString&)> failureLine = [contentBlind, downloadId](const QString& error) {
        return contentBlind
                   ? QStringLiteral("Vault recovery checkpoint retirement failed after commit")
                   : QStringLiteral("[YouTube recovery] checkpoint retirement failed after retry completion "
                                    "for #%1: %2")
                         .arg(downloadId)
                         .arg(error);
    };
    const bool retired =
        co_await retireRunWorkspace(m_services.run, id(), knownWorkspace(), std::move(failureLine));
    // The path is cleared only once the workspace has been retired. Otherwise the row keeps
    // pointing at the folder that is still there.
    if (retired) {
        co_await data.updateTempDirPath(id(), std::nullopt);
    }
    std::optional<QString> intentId;
    std::optional<QString> rowUrl;
    if (snapshot) {
        intentId = snapshot->browserIntentId;
        rowUrl = snapshot->url;
    }
    co_await m_services.store->deleteBrowserSecrets(intentId, id(), rowUrl);
    write(LogLevel::info, m_vault
                              ? QStringLiteral("yt-dlp Vault retry completed for #%1").arg(id())
                              : QStringLiteral("✅ yt-dlp retry completed for #%1: %2").arg(id()).arg(path));
    co_return true;
}

// Recovery is tried from the cheapest step up: a fresh locator with the same data, then HLS beside
// the kept checkpoint, then another login. Each of these stores a continuation and returns without
// touching the status. When none applies, the failure is written to the row.
QCoro::Task<> YtDlpRetryRun::onError(const YtDlpException& error) {
    auto self = shared_from_this();
    auto& data = m_services.store->localDataSource();
    const DownloadErrorCode code = effectiveErrorCode(error);
    const QString storedText = DownloadErrorCodeX::toStoredMessage(
        code, m_vault ? QStringLiteral("vault_retry_engine_error") : error.message());
    const auto workspace = knownWorkspace();
    const YouTubeFailureFacts facts = co_await youtubeFailureFacts(
        error, m_youtube, m_counts.largestDownloaded, workspace, m_locatorRefreshesUsed);
    const bool handled = facts.handled;
    const qint64 maxPartial = facts.maxPartial;
    const int refreshesUsed = facts.refreshesUsed;
    const bool midTransfer = facts.phase == YouTubeHttp403Phase::midTransfer;
    const bool beforeTransfer = facts.phase == YouTubeHttp403Phase::beforeTransfer;

    if (!handled && workspace && facts.resumable) {
        const bool eligible = m_locatorRefreshAllowed && facts.refreshEligible;
        // At most three refreshes are made: with 2 used the log says 3/3 and one more run follows,
        // with 3 used this branch is passed over and HLS is considered next.
        if (midTransfer && eligible && refreshesUsed < 3) {
            write(LogLevel::warning,
                  QStringLiteral(
                      "[YtDlp retry] YouTube transfer received HTTP 403 after %1 bytes; waiting for the "
                      "process to close before locator refresh %2/3.")
                      .arg(maxPartial)
                      .arg(refreshesUsed + 1));
            m_pending = Continuation{ContinuationKind::locatorRefresh, std::nullopt, storedText};
            co_return;
        }
    }
    // HLS needs at least one locator refresh and some transferred bytes behind it, and a direct
    // attempt to leave. The test on youtubeHlsFallback keeps a run that is already the fallback
    // from choosing it again.
    if (!handled && m_attempt && m_policy && m_policy->allowsHlsFallback &&
        m_attempt->transport == YouTubeTransport::direct && refreshesUsed >= 1 && maxPartial > 0 &&
        facts.receiptValid && !m_args.youtubeHlsFallback && (facts.guardFailure || facts.hlsCode)) {
        write(LogLevel::warning,
              QStringLiteral("[YtDlp retry] YouTube locator refresh failed; advancing once to "
                             "isolated HLS while retaining the DASH checkpoint."));
        m_pending = Continuation{ContinuationKind::hlsFallback, std::nullopt, storedText};
        co_return;
    }
    // A login switch throws away the workspace, so it is not considered for a failure in
    // mid-transfer. The nested run gets allowCookieFallback as false, which limits the switch to
    // one.
    if (!handled && m_policy && m_attempt && m_args.allowCookieFallback && !midTransfer) {
        const bool hasCookieFile = m_plan.cookiesFile && !m_plan.cookiesFile->trimmed().isEmpty();
        const auto next = m_policy->retryAfter(*m_attempt, code, hasCookieFile, maxPartial);
        if (next) {
            write(
                LogLevel::warning,
                beforeTransfer
                    ? QStringLiteral(
                          "[YtDlp retry] YouTube HTTP 403 before transfer (0 bytes); switching %1->%2")
                          .arg(toString(m_attempt->authMode), toString(next->authMode))
                    : QStringLiteral("[YtDlp retry] YouTube %1 attempt failed (%2); retrying once through %3")
                          .arg(toString(m_attempt->authMode), toString(code), toString(next->authMode)));
            m_pending = Continuation{ContinuationKind::authSwitch, next, storedText};
            co_return;
        }
    }

    const auto stored = co_await data.getDownloadById(id());
    std::optional<DownloadEntity> row;
    if (stored) {
        row = DownloadMapper::toDomain(*stored);
    }
    // This wait can last long enough for the row to change. The status read beforehand is
    // therefore handed to the next call, and if that finds the row settled, the newer status is
    // not overwritten.
    const bool waits = co_await m_services.store->waitsForNetwork(code, row);
    std::optional<DownloadStatus> statusBefore;
    if (row) {
        statusBefore = row->status;
    }
    const bool settled = co_await m_services.store->settledDuringProbe(id(), code, statusBefore);
    if (!settled) {
        const DownloadStatus status = failureStatus(waits);
        co_await data.updateDownloadStatus(id(), status, storedText);
        // A Cancelled event can still follow on the same stream; this flag stops onCancelled from
        // replacing the failure just stored.
        m_terminalFailureRecorded = true;
    }
    if (m_guard.timedOut) {
        write(LogLevel::error,
              m_vault ? QStringLiteral("yt-dlp Vault retry failed for #%1 (post-process timeout)").arg(id())
                      : QStringLiteral("❌ yt-dlp retry failed for #%1 (post-process timeout): %2")
                            .arg(id())
                            .arg(error.message()));
    } else {
        write(LogLevel::error,
              m_vault ? QStringLiteral("yt-dlp Vault retry failed for #%1 (%2)").arg(id()).arg(toString(code))
                      : QStringLiteral("❌ yt-dlp retry failed for #%1: %2").arg(id()).arg(error.message()));
    }
}

// The nested run needs a shared owner because its methods call shared_from_this(). It is awaited,
// not detached, so its errors travel up to the same monitor and the outer run ends after it.
QCoro::Task<> YtDlpRetryRun::runNested(YtDlpRetryRunArgs args) {
    auto nested = std::make_shared<YtDlpRetryRun>(m_services, std::move(args));
    co_await nested->run();
}

QCoro::Task<> YtDlpRetryRun::runContinuation() {
    auto self = shared_from_this();
    if (!m_pending) {
        co_return;
    }
    // The pending step is taken and cleared in one move, so it cannot be run twice.
    const Continuation pending = *std::exchange(m_pending, std::nullopt);
    auto& data = m_services.store->localDataSource();
    const auto workspace = knownWorkspace();
    // The next run inherits the arguments, policy and chain id, and its process index goes up by
    // one, for example from 0 to 1. Passing the chain id also makes its start skip the receipt.
    YtDlpRetryRunArgs next = m_args;
    next.youtubePolicy = m_policy;
    next.youtubeRecoveryChainId = m_chainId;
    next.youtubeProcessAttemptIndex = m_processAttemptIndex + 1;
    next.newHttpRecoveryCycle = false;
    RetryDownloadPlan::BrowserOverrides withoutResolvedInfo;
    // The override is set to a value that is itself empty, which differs from leaving it unset: it
    // asks for the stored media info to be removed so that the next run extracts it afresh.
    withoutResolvedInfo.resolvedMediaInfoJson = std::optional<QString>();

    // Keeps the same attempt and workspace, so the transfer can go on from the bytes already
    // there. The status is set back to downloading before the nested run begins.
    if (pending.kind == ContinuationKind::locatorRefresh && workspace) {
        co_await data.updateDownloadStatus(id(), DownloadStatus::downloading);
        next.existingWorkspace = workspace;
        next.plan = m_plan.copyWithBrowserOverrides(withoutResolvedInfo);
        next.allowLocatorRefresh = true;
        next.youtubeAttempt = m_attempt;
        co_await runNested(std::move(next));
        co_return;
    }
    if (pending.kind == ContinuationKind::hlsFallback && m_policy && m_attempt && workspace) {
        co_await data.updateDownloadStatus(id(), DownloadStatus::downloading);
        const bool lowerQuality = m_services.run.settings->qualityFallbackEnabled();
        next.existingWorkspace = workspace;
        next.plan = m_plan.copyWithBrowserOverrides(withoutResolvedInfo);
        // With both permissions off and youtubeHlsFallback on, none of the three recovery branches
        // in onError can apply, so the fallback run's own failure is final.
        next.allowCookieFallback = false;
        next.allowLocatorRefresh = false;
        next.youtubeAttempt = m_policy->hlsFallbackAttempt(lowerQuality, m_attempt->authMode, false);
        next.youtubeHlsFallback = true;
        co_await runNested(std::move(next));
        co_return;
    }
    // An authentication switch needs the plan the caller supplied; the default that stands in for
    // a missing plan is not enough to start one.
    if (pending.kind != ContinuationKind::authSwitch || !m_args.plan || !pending.next) {
        co_return;
    }
    if (workspace && !workspace->isEmpty()) {
        auto remove = [path = *workspace]() {
            QDir dir(path);
            // A folder that is already gone counts as removed. A failed removal is only logged,
            // because the next run gets no existing workspace and will not pick up the old partial
            // files.
            return !dir.exists() || dir.removeRecursively();
        };
        const bool removed = co_await runOnWorker(std::move(remove));
        if (!removed) {
            write(LogLevel::warning,
                  m_vault ? QStringLiteral(
                                "[YtDlp retry] Vault partial cleanup failed for #%1: file_system_error")
                                .arg(id())
                          : QStringLiteral(
                                "[YtDlp retry] could not clear authenticated partial files for #%1 before "
                                "public fallback: %2")
                                .arg(id())
                                .arg(*workspace));
        }
    }
    co_await data.updateTempDirPath(id(), std::nullopt);
    co_await data.updateDownloadStatus(id(), DownloadStatus::downloading);
    const bool anonymous = pending.next->authMode == YouTubeAuthMode::anonymous;
    next.existingWorkspace = std::nullopt;
    // An anonymous attempt gets a plan without cookies, so the login just abandoned is not sent
    // along. Cookie snapshots are likewise allowed only for an authenticated attempt.
    next.plan = anonymous ? m_plan.withoutCookies() : m_plan;
    next.allowCookieFallback = false;
    next.allowCookieSnapshot = pending.next->authMode == YouTubeAuthMode::authenticated;
    next.youtubeAttempt = pending.next;
    co_await runNested(std::move(next));
    const auto after = co_await data.getDownloadById(id());
    // If the switched attempt fails as well, the first failure's text replaces the second, so the
    // row explains the original problem. Any other final status is kept.
    if (after && DownloadMapper::toDomain(*after).status == DownloadStatus::failed) {
        co_await failWith(pending.firstStoredText);
    }
}

// Nothing awaits this task's result, so errors from the run and from the settle step are caught
// and logged. Settling is tried after a normal end too, where a row with a final status is not
// changed.
QCoro::Task<> monitorYtdlpRetry(YtDlpRetryServices services, qint64 downloadId, QCoro::Task<> run,
                                bool vault) {
    const std::exception_ptr error = (co_await caught(std::move(run))).exceptionOrNull();
    if (error) {
        services.run.write(LogLevel::error,
                           vault ? QStringLiteral("Vault yt-dlp retry monitor failed: internal_error")
                                 : QStringLiteral("yt-dlp retry monitoring failed: ") + errorText(error));
    }
    const Caught<void> settled = co_await caught(settleAbandonedYtdlpRetry(services, downloadId, vault, error));
    if (settled.isFailure()) {
        services.run.write(LogLevel::error, QStringLiteral("yt-dlp retry settle failed for #%1: %2")
                                                .arg(downloadId)
                                                .arg(errorText(settled.exceptionOrNull())));
    }
}

QCoro::Task<> settleAbandonedYtdlpRetry(YtDlpRetryServices services, qint64 downloadId, bool vault,
                                        std::exception_ptr error) {
    const QString message = error ? QStringLiteral("yt-dlp download failed: ") +
                                        AppExceptionX::readableMessage(error, services.run.tr())
                                  : QStringLiteral("Download ended unexpectedly");
    // The code is derived from the message text, so the wording built above influences both the
    // stored code and the network decision.
    const DownloadErrorCode code = DownloadErrorClassifier::classifyMessage(message);
    auto& data = services.store->localDataSource();
    const auto stored = co_await data.getDownloadById(downloadId);
    std::optional<DownloadEntity> row;
    if (stored) {
        row = DownloadMapper::toDomain(*stored);
    }
    // Awaited before the two checks below, so a stop mark or new engine work that appears during
    // the wait is still noticed before the row is written.
    const bool waits = co_await services.store->waitsForNetwork(code, row);
    // Testing and removing in one step uses up the mark, so it cannot hide an abandoned later
    // retry of the same download.
    if (services.store->inFlight().ytdlpRetryStoppedIds.remove(downloadId)) {
        co_return;
    }
    // If the engine still has work for this id, the row belongs to that work and must not be
    // failed from here.
    if (services.run.engine->ownsDownloadWork(downloadId)) {
        co_return;
    }
    const DownloadStatus status = failureStatus(waits);
    const QString storedText = storedDownloadFailure(vault, code, message);
    // The status changes only if the row is still in one of the active statuses at the time of the
    // write. A completed or cancelled row gives false, and then nothing is logged either.
    const bool moved =
        co_await data.transitionDownloadStatusIfCurrent(kActiveRunStatuses, downloadId, status, storedText);
    if (moved) {
        services.run.write(
            LogLevel::warning,
            QStringLiteral("yt-dlp retry for #%1 ended without a terminal status (%2); row settled")
                .arg(downloadId)
                .arg(toString(code)));
    }
}

} // namespace korvel
