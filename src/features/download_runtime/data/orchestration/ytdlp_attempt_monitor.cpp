/*
 * Drives one yt-dlp run from its launch to a settled row. An outer loop builds an engine request,
 * follows the event stream to its end, reports the YouTube outcome and then lets the settling step
 * decide whether another attempt follows. Progress samples are written as they arrive, while the
 * other events are only noted in the attempt and judged after the stream has ended. The workspace,
 * transfer counts and YouTube state live in the monitor and carry over between attempts; the
 * watchdog and the event flags belong to one attempt. The monitor must be owned by a shared
 * pointer, because its coroutines hold on to themselves.
 */
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/orchestration/ytdlp_attempt_monitor.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/domain/orchestration/post_processing_budget.h"
#include "features/download_runtime/domain/orchestration/ytdlp_completion_rules.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_runtime/domain/runtime/live_start_records.h"
#include "features/download_runtime/domain/runtime/post_processing_watchdog.h"
#include "features/download_model/domain/services/delivered_audio_bitrates.h"

#include <cmath>

namespace korvel {

using namespace std::chrono_literals;

LiveDownloadStartedSignalGate::LiveDownloadStartedSignalGate(bool enabled, qint64 downloadId,
                                                             std::shared_ptr<LiveStartRecords> records)
    : m_enabled(enabled)
    , m_downloadId(downloadId)
    , m_records(requiredPort(std::move(records), "LiveDownloadStartedSignalGate", "live-start records")) {}

// The first sample with data marks the download as started, and later calls return false at once.
// Zero bytes at 0 percent is no start, but 1 byte is, and so is any percent above 0. An unknown
// percent (NaN) also counts as a start, even with zero bytes.
QCoro::Task<bool> LiveDownloadStartedSignalGate::observe(qint64 downloadedBytes, double percent) {
    if (!m_enabled || m_signalled ||
        (downloadedBytes < 1 && !std::isnan(percent) && percent <= 0)) {
        co_return false;
    }
    const Lifetime life(m_life);
    auto marking = m_records->markStarted(m_downloadId);
    co_await std::move(marking);
    // The gate may have been destroyed during the wait. The record is already made, so the call
    // still reports true but must not touch a member.
    if (!life) {
        co_return true;
    }
    m_signalled = true;
    co_return true;
}

// The parameters are moved from first, so the gate and the media info read the members instead.
// This relies on m_services and m_context being declared before m_liveGate in the class.
YtDlpAttemptMonitor::YtDlpAttemptMonitor(YtDlpRunServices services, YtDlpRunContext context)
    : m_services(std::move(services))
    , m_context(std::move(context))
    , m_liveGate(m_context.request.requireProcessTreeContainment, m_context.row.id,
                 m_services.liveStarts)
    , m_resolvedMediaInfo(m_context.request.resolvedMediaInfoJson) {
    // Without a YouTube context m_attempt stays empty, which switches off the YouTube options and
    // the outcome telemetry for the whole run.
    if (m_context.youtube) {
        m_attempt = m_context.youtube->initialAttempt;
        m_allowCookieSnapshot = m_attempt->allowCookieSnapshot;
    }
}

YtDlpAttemptMonitor::~YtDlpAttemptMonitor() = default;

QCoro::Task<> YtDlpAttemptMonitor::monitorDownload() {
    // The run must finish whoever else lets go of it.
    auto self = shared_from_this();
    // Exceptions are held as a value so that both the error handling and the clean-up below run;
    // no caller is waiting to receive one.
    const Caught<void> attempted = co_await caught(runAttempts());
    if (attempted.isFailure()) {
        co_await onUnexpectedError(attempted.exceptionOrNull());
    }
    exitCleanup();
}

QCoro::Task<> YtDlpAttemptMonitor::runAttempts() {
    Next next = Next::furtherAttempt;
    while (next == Next::furtherAttempt) {
        next = co_await runAttempt();
    }
}

// Called anew for each attempt, so the workspace, media info, cookie permission, attempt index and
// fallback flag reflect what earlier attempts left in the members.
YtDlpDownloadRequest YtDlpAttemptMonitor::engineRequest() {
    const auto& r = m_context.request;
    const auto& plan = m_context.plan;
    const bool audio = m_context.extractAudio();
    YtDlpDownloadRequest out;
    out.downloadId = id();
    // The engine leaves the workspace in place; complete() retires it once the row is committed.
    out.callerRetiresWorkspace = true;
    out.url = plan.url;
    // The launch knows the site of the media's page; a resolved media URL is the run's to tell.
    if (plan.url == r.videoInfo.url) {
        out.platform = m_context.platform;
    }
    out.outputFolder = r.savePath;
    out.outputTemplate = m_context.outputTemplate;
    // The page's duration is passed on only while the plan still uses the page's own URL, and only
    // if it is known.
    if (plan.url == r.videoInfo.url && r.videoInfo.duration) {
        out.extractedSeconds = double(r.videoInfo.duration->count());
    }
    out.cookiesFile = r.cookiesFile;
    out.cookiesFromBrowser = m_context.cookies.browser;
    out.contentBlind = vault();
    out.requireProcessTreeContainment = r.requireProcessTreeContainment;
    // Applied before the option fields below are filled in, so where both set the same field the
    // later assignment wins.
    applyStoredRunOptions(out, m_context.executionPlan);
    // The callback holds the monitor weakly: a stored request does not keep the run alive, and a
    // late call finds nothing and returns.
    std::weak_ptr<YtDlpAttemptMonitor> weak = weak_from_this();
    out.onWorkspace = [weak](QString folder) -> QCoro::Task<> {
        auto self = weak.lock();
        if (!self) {
            co_return;
        }
        // Remembered in the member as well as in the row, because the next attempt hands it back
        // as its existing temp folder.
        self->m_workspace = folder;
        co_await self->m_services.repository->updateTempDirPath(self->id(), folder);
    };

    auto& o = out.options;
    // Media seen on a page is asked for as that page asked for it.
    if (m_services.refererHolder) {
        if (const std::optional<QString> referer = m_services.refererHolder->lookup(plan.url))
            o.referer = *referer;
    }
    o.format = plan.format;
    o.sortOptions = plan.sortOptions;
    o.mergeFormatPriority = plan.mergeFormatPriority;
    o.extractAudio = audio;
    // Audio and video options exclude each other; a plan without a format falls back to mp3 or
    // mp4.
    if (audio) {
        o.audioFormat = plan.audioFormat.value_or(QStringLiteral("mp3"));
        o.audioBitrateKbps = r.audioBitrateKbps;
    } else {
        o.videoFormat = plan.videoFormat.value_or(QStringLiteral("mp4"));
        o.remuxVideo = plan.remuxVideo;
        o.recodeVideo = plan.recodeVideo;
    }
    if (!r.customPostprocessorArgs.isEmpty()) {
        o.customPostprocessorArgs = r.customPostprocessorArgs;
    }
    o.forceKeyframesAtCuts = r.forceKeyframesAtCuts;
    o.resolvedMediaInfoJson = m_resolvedMediaInfo;
    o.existingTempDir = m_workspace;
    o.allowCookieSnapshot = m_allowCookieSnapshot;
    o.adaptiveOneShotRequest = r.adaptiveOneShotRequest;
    o.youtubeGvsPoToken = r.youtubeGvsPoToken;
    if (m_attempt && m_context.youtube) {
        o.youtubePlayerClients = m_attempt->clients;
        o.youtubeAttempt = m_attempt;
        o.youtubeRecoveryChainId = m_context.youtube->recoveryChainId;
    }
    o.youtubeProcessAttemptIndex = m_processAttemptIndex;
    o.youtubeHlsFallback = m_hlsFallbackUsed;
    return out;
}

// The attempt lives in this coroutine's frame, and both the event loop and the watchdog callback
// refer to it there. It therefore has to stay in place until settle has finished.
QCoro::Task<YtDlpAttemptMonitor::Next> YtDlpAttemptMonitor::runAttempt() {
    auto self = shared_from_this();
    Attempt attempt;
    // Only the total is reset, so one attempt's expected size does not pass for the next one's.
    // The largest byte count is left as it is.
    m_counts.knownTotal = 0;
    auto stream = m_services.engine->downloadWithProgress(engineRequest());
    auto following = followEvents(attempt, *stream);
    const Caught<void> followed = co_await caught(std::move(following));
    // The guard is dropped even when the stream threw, and before the error is thrown on.
    // Otherwise a running watchdog could call back into an attempt that no longer exists.
    attempt.guard.drop();
    followed.dataOrThrow();
    // The outcome is reported before settle, while m_attempt and the process index still describe
    // the attempt that just ended.
    recordOutcome(attempt);
    co_return co_await settle(attempt);
}

// An engine failure arrives as an event and is stored, not thrown. The loop does not stop at a
// completion or an error but reads until the stream yields nothing, so settling starts only after
// the engine is done.
QCoro::Task<> YtDlpAttemptMonitor::followEvents(Attempt& attempt, YtDlpEventStream& stream) {
    auto self = shared_from_this();
    while (true) {
        auto event = co_await stream.next();
        if (!event) {
            co_return;
        }
        if (const auto* update = std::get_if<YtDlpProgressUpdate>(&*event)) {
            co_await onProgress(attempt, update->progress);
            continue;
        }
        // Any event other than progress ends the post-processing phase as far as the watchdog is
        // concerned.
        attempt.guard.drop();
        if (const auto* done = std::get_if<YtDlpDownloadComplete>(&*event)) {
            attempt.completion = *done;
            attempt.labels = deliveredQualityLabels(*done, m_context.extractAudio(),
                                                    m_context.plan.qualityLabel, false);
            m_services.write(LogLevel::info,
                             vault() ? QStringLiteral("[yt-dlp] Vault payload completed")
                                     : QStringLiteral("✅ [yt-dlp] Completed: ") + done->outputPath);
        } else if (const auto* failed = std::get_if<YtDlpDownloadError>(&*event)) {
            attempt.error = failed->exception;
            m_services.write(LogLevel::error, vault() ? QStringLiteral("[yt-dlp] Vault engine error")
                                                      : QStringLiteral("❌ [yt-dlp] Error: ") +
                                                            failed->exception.message());
        } else if (std::holds_alternative<YtDlpDownloadCancelled>(*event)) {
            attempt.cancelled = true;
            m_services.write(LogLevel::warning, QStringLiteral("🛑 [yt-dlp] Cancelled"));
        } else if (std::holds_alternative<YtDlpDownloadPaused>(*event)) {
            attempt.paused = true;
            m_services.write(LogLevel::info, QStringLiteral("⏸️ [yt-dlp] Paused"));
        } else if (std::holds_alternative<YtDlpDownloadInterrupted>(*event)) {
            attempt.interrupted = true;
            m_services.write(LogLevel::warning, QStringLiteral("[yt-dlp] Interrupted by app shutdown"));
        } else if (std::holds_alternative<YtDlpLiveStartupDeferred>(*event)) {
            attempt.liveDeferred = true;
        }
    }
}

QCoro::Task<> YtDlpAttemptMonitor::onProgress(Attempt& attempt, const YtDlpProgress& p) {
    auto self = shared_from_this();
    auto repository = m_services.repository;
    const qint64 downloadId = id();
    // The row write captures the repository and the id by value and so needs nothing from the
    // monitor.
    ProgressRowWrite writeRow = [repository, downloadId](qint64 downloaded, qint64 speed,
                                                         qint64 total) -> QCoro::Task<> {
        co_await repository->updateDownloadProgress(downloadId, downloaded, speed, total);
    };
    co_await recordProgressSample(m_services, id(), m_liveGate, m_counts, p, std::move(writeRow));

    if (p.status == YtDlpDownloadStatus::error) {
        m_services.write(LogLevel::error,
                         QStringLiteral("❌ [yt-dlp] FFmpeg/Merger error detected in stdout"));
    } else if (const auto status = rowStatusForPhase(p.status)) {
        std::weak_ptr<YtDlpAttemptMonitor> weak = weak_from_this();
        Attempt* armed = &attempt;
        // The watchdog belongs to the attempt, which cancels it before it ends.
        auto onTimeout = [weak, armed]() {
            if (auto self = weak.lock()) {
                self->onWatchdogTimeout(*armed);
            }
        };
        // The size handed to the watchdog is the larger of the two counts. With an unknown total
        // of 0 and 5,000,000 bytes seen, it works with 5,000,000.
        co_await armPostProcessingWatchdog(m_services, id(), attempt.guard, p,
                                           std::max(m_counts.knownTotal, m_counts.largestDownloaded),
                                           m_workspace, m_context.postProcessingBudget, std::move(onTimeout));
        // A post-processing phase reports many samples a second; its row is
        // written when the phase changes and at most once a second otherwise.
        const Instant now = m_services.clock->now();
        // With an unchanged phase, samples at 0.0, 0.4 and 1.1 seconds write the row at 0.0 and
        // 1.1. A phase change at 0.5 would be written at once and start a new second.
        if (m_lastPostProcessingStatus != status || !m_lastStatusWrite || now - *m_lastStatusWrite >= 1s) {
            m_lastPostProcessingStatus = status;
            m_lastStatusWrite = now;
            co_await m_services.repository->updateDownloadStatus(id(), *status);
        }
        m_services.write(LogLevel::info, QStringLiteral("🔄 [yt-dlp] Post-processing (") + toString(p.status) +
                                             QLatin1Char(')'));
    }
    const qint64 eta = p.eta ? p.eta->count() : 0;
    m_services.write(
        LogLevel::debug,
        QStringLiteral("[yt-dlp] ") +
            (std::isnan(p.percent) ? QStringLiteral("NaN") : QString::number(p.percent, 'f', 1)) +
            QStringLiteral("% | ") + formatSpeed(p.speed) + QStringLiteral(" | ETA: ") +
            QString::number(eta) + QLatin1Char('s'));
}

// Runs from the watchdog's callback and cannot wait, so the cancellation is detached. The timeout
// is flagged first, which puts it on record before the cancelled engine can answer; the event loop
// then sees the stream end as usual.
void YtDlpAttemptMonitor::onWatchdogTimeout(Attempt& attempt) {
    attempt.guard.timedOut = true;
    retireStalledEncoder(m_services, id());
    m_services.write(LogLevel::error, QStringLiteral("⏰ [FFmpeg] Post-processing timeout (") +
                                          PostProcessingBudget::formatDurationForLog(attempt.guard.budget) +
                                          QStringLiteral(") — killing process"));
    detach(m_services.engine->cancelByDownloadId(id(), true), nullptr);
}

void YtDlpAttemptMonitor::recordOutcome(const Attempt& attempt) {
    if (!m_attempt || !m_context.youtube) {
        return;
    }
    YouTubeAttemptOutcome outcome;
    outcome.attempt = attemptTelemetry(*m_attempt);
    outcome.recoveryChainId = m_context.youtube->recoveryChainId;
    outcome.recoveryReason = m_recoveryReason;
    outcome.processAttemptIndex = m_processAttemptIndex;
    qint64 partial = m_counts.largestDownloaded;
    // The engine may report partial bytes with its error, and the larger figure wins: 300 counted
    // here and 450 reported give 450. A value that does not convert to a number is ignored.
    if (attempt.error) {
        const QVariant reported = attempt.error->metadata().value(QStringLiteral("partial_bytes"));
        bool ok = false;
        const qint64 bytes = reported.toLongLong(&ok);
        if (ok) {
            partial = std::max(partial, bytes);
        }
    }
    outcome.partialBytes = partial;
    // A completion takes precedence over an error if the attempt holds both.
    if (attempt.completion) {
        outcome.success = true;
        outcome.selectedFormatIdentity = attempt.completion->youtubeSelectedFormatIdentity;
        outcome.engineRevision = attempt.completion->youtubeEngineRevision;
    } else if (attempt.error) {
        const auto& details = attempt.error->metadata();
        outcome.selectedFormatIdentity =
            details.value(QStringLiteral("selected_format_identity")).toStringList();
        if (details.contains(QStringLiteral("engine_revision"))) {
            outcome.engineRevision = details.value(QStringLiteral("engine_revision")).toString();
        }
        // An attempt with neither completion nor error, such as a paused or cancelled one, leaves
        // through the branch below and sends no outcome.
        outcome.errorCode = effectiveErrorCode(*attempt.error);
    } else {
        return;
    }
    m_services.engine->emitYouTubeAttemptOutcome(outcome);
}

// Units step by 1024 and the number has one decimal from KB upward: 512 gives "512 B/s", 1536
// gives "1.5 KB/s" and 1048576 gives "1.0 MB/s".
QString YtDlpAttemptMonitor::formatSpeed(std::optional<double> s) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up as "0 B/s" together with missing, zero and negative speeds.
    if (!s || !(*s > 0)) {
        return QStringLiteral("0 B/s");
    }
    if (*s >= 1048576.0) {
        return QString::number(*s / 1048576.0, 'f', 1) + QStringLiteral(" MB/s");
    }
    if (*s < 1024.0) {
        return QString::number(std::llround(*s)) + QStringLiteral(" B/s");
    }
    return QString::number(*s / 1024.0, 'f', 1) + QStringLiteral(" KB/s");
}

} // namespace korvel
