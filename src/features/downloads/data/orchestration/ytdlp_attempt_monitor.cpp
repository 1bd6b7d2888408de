/*
 * Drives one yt-dlp download through its attempts: it builds the engine request, reads the
 * engine's event stream, mirrors progress into the registry and the repository, and guards
 * post-processing with a watchdog. monitorDownload() repeats runAttempt() while the result is
 * Next::furtherAttempt. Each run has its own Attempt, while the workspace, the largest byte count
 * and the write throttles live in the monitor and carry over. Closing events only set marks on the
 * Attempt; once the stream has ended, recordOutcome() reports it and settle() picks the next step.
 */
#include "features/downloads/data/orchestration/ytdlp_attempt_monitor.h"

#include "core/utils/async/detach.h"
#include "features/downloads/data/download_store/download_repository.h"
#include "features/downloads/data/orchestration/ytdlp_run_engine.h"
#include "features/downloads/domain/orchestration/post_processing_budget.h"
#include "features/downloads/domain/orchestration/ytdlp_completion_rules.h"
#include "features/downloads/domain/orchestration/ytdlp_output_naming.h"
#include "features/downloads/domain/runtime/download_progress_registry.h"
#include "features/downloads/domain/runtime/post_processing_watchdog.h"
#include "features/downloads/domain/services/delivered_audio_bitrates.h"
#include "features/downloads/domain/services/resolution_filter_utils.h"

#include <cmath>

namespace korvel {

using namespace std::chrono_literals;

// Constructor and destructor are defined here, where PostProcessingWatchdog is a complete type,
// which the owning pointer needs in order to destroy it.
YtDlpAttemptMonitor::Attempt::Attempt() = default;
YtDlpAttemptMonitor::Attempt::~Attempt() = default;

// Cancels before releasing, and does nothing when no watchdog is armed, so it may be called
// repeatedly.
void YtDlpAttemptMonitor::Attempt::dropWatchdog() {
    if (watchdog) {
        watchdog->cancel();
        watchdog.reset();
    }
}

namespace {
// Maps the phases that follow the transfer to a row status. Anything else gives nullopt, which
// makes onProgress() skip both the watchdog and the status write for that sample.
std::optional<DownloadStatus> rowStatusFor(YtDlpDownloadStatus status) {
    switch (status) {
    case YtDlpDownloadStatus::merging:
        return DownloadStatus::merging;
    case YtDlpDownloadStatus::remuxing:
        return DownloadStatus::remuxing;
    case YtDlpDownloadStatus::converting:
        return DownloadStatus::converting;
    case YtDlpDownloadStatus::postProcessing:
        return DownloadStatus::postProcessing;
    default:
        return std::nullopt;
    }
}

// A missing, NaN or infinite speed becomes 0, because llround() has no usable result for
// non-finite values; 1536.6 becomes 1537.
qint64 roundedSpeed(const std::optional<double>& speed) {
    return speed && std::isfinite(*speed) ? qint64(std::llround(*speed)) : 0;
}
} // namespace

// An empty callback is accepted and keeps the gate shut, just as a false enabled flag does.
LiveDownloadStartedSignalGate::LiveDownloadStartedSignalGate(
    bool enabled, qint64 downloadId, std::function<QCoro::Task<bool>(qint64)> callback)
    : m_enabled(enabled)
    , m_downloadId(downloadId)
    , m_callback(std::move(callback)) {}

QCoro::Task<bool> LiveDownloadStartedSignalGate::observe(qint64 downloadedBytes, double percent) {
    // A transfer counts as started with at least one byte, a percentage above zero, or a NaN
    // percentage. With 0 bytes, 0 percent is ignored while 0.1 percent passes.
    if (!m_enabled || m_signalled || !m_callback ||
        (downloadedBytes < 1 && !std::isnan(percent) && percent <= 0)) {
        co_return false;
    }
    co_await m_callback(m_downloadId);
    // Set only after the callback has returned, so a callback that throws leaves the gate open and
    // the next qualifying sample tries again.
    m_signalled = true;
    co_return true;
}

// The later initialisers read the members because the parameters have been moved from by then;
// m_services and m_context must therefore stay declared before m_liveGate and m_resolvedMediaInfo.
YtDlpAttemptMonitor::YtDlpAttemptMonitor(YtDlpRunServices services, YtDlpRunContext context)
    : m_services(std::move(services))
    , m_context(std::move(context))
    , m_liveGate(m_context.request.requireProcessTreeContainment, m_context.row.id,
                 m_services.markLiveDownloadStarted)
    , m_resolvedMediaInfo(m_context.request.resolvedMediaInfoJson) {
    // Without YouTube context m_attempt starts out empty, and an empty m_attempt means no player
    // clients in the request and no outcome report.
    if (m_context.youtube) {
        m_attempt = m_context.youtube->initialAttempt;
        m_allowCookieSnapshot = m_attempt->allowCookieSnapshot;
    }
}

YtDlpAttemptMonitor::~YtDlpAttemptMonitor() = default;

QCoro::Task<> YtDlpAttemptMonitor::monitorDownload() {
    // The run must finish whoever else lets go of it.
    auto self = shared_from_this();
    // A catch handler may not contain co_await, so the exception is carried out of it and handled
    // below.
    std::exception_ptr unexpected;
    try {
        Next next = Next::furtherAttempt;
        while (next == Next::furtherAttempt) {
            next = co_await runAttempt();
        }
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (unexpected) {
        co_await onUnexpectedError(unexpected);
    }
    // Reached after a settled run and after a handled error alike.
    exitCleanup();
}

// Built afresh for each attempt, because the workspace, media info, cookie permission and player
// clients are read from members at that moment.
YtDlpDownloadRequest YtDlpAttemptMonitor::engineRequest() {
    const auto& r = m_context.request;
    const auto& plan = m_context.plan;
    const bool audio = m_context.extractAudio();
    YtDlpDownloadRequest out;
    out.downloadId = id();
    out.url = plan.url;
    out.outputFolder = r.savePath;
    out.outputTemplate = YtdlpOutputNaming::outputTemplateFor(m_context.outputFilename, r.filenameTemplate);
    out.cookiesFile = r.cookiesFile;
    out.cookiesFromBrowser = m_context.cookies.browser;
    out.contentBlind = vault();
    out.subtitles = {r.subtitlesEnabled, r.subtitlesLanguages, r.subtitlesFormat, r.embedSubtitles,
                     r.includeAutoSubs,  r.autoSubsOnly,       r.requireSubtitles};
    out.requireProcessTreeContainment = r.requireProcessTreeContainment;
    // The request must not own the monitor, hence the weak pointer. Once the monitor is gone, the
    // reported folder is neither remembered nor stored.
    std::weak_ptr<YtDlpAttemptMonitor> weak = weak_from_this();
    out.onWorkspace = [weak](QString folder) -> QCoro::Task<> {
        auto self = weak.lock();
        if (!self) {
            co_return;
        }
        // Kept in memory as well as in the row: the member feeds existingTempDir of a following
        // attempt and the merge budget in armWatchdog().
        self->m_workspace = folder;
        co_await self->m_services.repository->updateTempDirPath(self->id(), folder);
    };

    auto& o = out.options;
    o.format = plan.format;
    o.sortOptions = plan.sortOptions;
    o.mergeFormatPriority = plan.mergeFormatPriority;
    o.extractAudio = audio;
    // Audio and video settings exclude each other: an audio run leaves remux and recode at their
    // defaults. mp3 or mp4 is used when the plan names no format.
    if (audio) {
        o.audioFormat = plan.audioFormat.value_or(QStringLiteral("mp3"));
        o.audioBitrateKbps = r.audioBitrateKbps;
    } else {
        o.videoFormat = plan.videoFormat.value_or(QStringLiteral("mp4"));
        o.remuxVideo = plan.remuxVideo;
        o.recodeVideo = plan.recodeVideo;
    }
    o.writeThumbnail = r.writeThumbnail;
    o.embedThumbnail = r.embedThumbnail;
    o.embedMetadata = r.embedMetadata;
    o.embedChapters = r.embedChapters;
    o.sponsorBlock = {r.sponsorBlockEnabled, r.sponsorBlockAction, r.sponsorBlockCategories};
    o.forceRemux = r.forceRemux;
    o.splitChapters = plan.splitChapters;
    o.proxyUrl = r.proxyUrl;
    o.geoBypass = r.geoBypass;
    o.geoBypassCountry = r.geoBypassCountry;
    o.archiveEnabled = r.archiveEnabled;
    o.archiveFile = r.archiveFile;
    o.dateAfter = r.dateAfter;
    o.dateBefore = r.dateBefore;
    o.minDuration = r.minDuration;
    o.maxDuration = r.maxDuration;
    o.socketTimeout = r.socketTimeout;
    o.maxRetries = r.maxRetries;
    o.httpChunkSizeMb = r.httpChunkSizeMb;
    o.numSegments = r.numSegments;
    o.speedLimitBytes = r.speedLimitBytes;
    if (!r.customPostprocessorArgs.isEmpty()) {
        o.customPostprocessorArgs = r.customPostprocessorArgs;
    }
    if (r.selectedChapterRanges) {
        for (const auto& [start, end] : *r.selectedChapterRanges) {
            // Dividing by a floating-point value keeps the fraction: a count of 90500000 becomes
            // 90.5.
            o.selectedChapterRanges.append({start.count() / 1e6, end.count() / 1e6});
        }
    }
    o.forceKeyframesAtCuts = r.forceKeyframesAtCuts;
    o.resolvedMediaInfoJson = m_resolvedMediaInfo;
    o.existingTempDir = m_workspace;
    o.allowCookieSnapshot = m_allowCookieSnapshot;
    if (m_attempt) {
        o.youtubePlayerClients = m_attempt->clients;
    }
    return out;
}

QCoro::Task<YtDlpAttemptMonitor::Next> YtDlpAttemptMonitor::runAttempt() {
    // The Attempt lives in this coroutine's frame and an armed watchdog holds a raw pointer to it,
    // so the watchdog must be dropped before the frame is left, by return or by exception.
    Attempt attempt;
    // A first estimate without a merge size; armWatchdog() replaces it when post-processing
    // begins.
    attempt.budget = postProcessingBudgetFor(attempt, std::nullopt);
    auto stream = m_services.engine->downloadWithProgress(engineRequest());
    std::exception_ptr streamError;
    try {
        while (true) {
            auto event = co_await stream->next();
            // An empty event marks the end of the stream.
            if (!event) {
                break;
            }
            // Progress leaves the watchdog to armWatchdog(). Any other event drops it first, so it
            // cannot fire while the result is being evaluated.
            if (const auto* update = std::get_if<YtDlpProgressUpdate>(&*event)) {
                co_await onProgress(attempt, update->progress);
                continue;
            }
            attempt.dropWatchdog();
            if (const auto* done = std::get_if<YtDlpDownloadComplete>(&*event)) {
                const bool video = !m_context.extractAudio();
                attempt.completion = *done;
                // Only one of the three labels is set. For video the fallback label has priority;
                // an audio run ignores the fallback flag and is labelled by its bitrate.
                if (done->usedHlsFallback && video) {
                    attempt.hlsFallbackLabel =
                        YtdlpCompletionRules::hlsFallbackLabel(done->actualVideoHeight);
                } else if (video) {
                    attempt.deliveredVideoLabel = YtdlpCompletionRules::deliveredVideoQualityLabel(
                        done->actualVideoHeight, done->height, done->width, m_context.plan.qualityLabel);
                } else {
                    std::optional<qint64> kbps;
                    if (done->audioBitrateKbps) {
                        kbps = *done->audioBitrateKbps;
                    }
                    attempt.deliveredAudioLabel =
                        DeliveredAudioBitrates::deliveredAudioLabel(kbps, m_context.plan.qualityLabel);
                }
                // For a vault run the log line leaves out the output path, and the error branch
                // below likewise leaves out the message.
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
    } catch (...) {
        streamError = std::current_exception();
    }
    // Runs on the normal and the failing path, before a rethrown exception destroys the Attempt.
    attempt.dropWatchdog();
    if (streamError) {
        std::rethrow_exception(streamError);
    }
    // Emitted before settle() chooses what follows, while m_attempt still describes the attempt
    // that has just ended.
    recordOutcome(attempt);
    co_return co_await settle(attempt);
}

QCoro::Task<> YtDlpAttemptMonitor::onProgress(Attempt& attempt, const YtDlpProgress& p) {
    // Within an attempt the total only grows, so a later, smaller figure does not shrink it.
    // Missing and zero totals are ignored.
    if (p.totalBytes && *p.totalBytes >= 1) {
        attempt.knownTotal = std::max(attempt.knownTotal, *p.totalBytes);
    }
    qint64 downloaded = 0;
    // A reported byte count wins. Otherwise it is worked out from the percentage: 25 percent of a
    // known total of 2000 gives 500. With neither, it stays 0 and the maximum below is unchanged.
    if (p.downloadedBytes) {
        downloaded = *p.downloadedBytes;
    } else if (attempt.knownTotal >= 1 && std::isfinite(p.percent)) {
        downloaded = std::llround(p.percent * double(attempt.knownTotal) / 100.0);
    }
    m_largestDownloaded = std::max(m_largestDownloaded, downloaded);

    // A failed live-start notification must not end the download. It is only logged, and the gate
    // tries again with a later sample.
    std::exception_ptr liveFailure;
    try {
        co_await m_liveGate.observe(downloaded, p.percent);
    } catch (...) {
        liveFailure = std::current_exception();
    }
    if (liveFailure) {
        m_services.write(
            LogLevel::warning,
            QStringLiteral("[Source execution] Could not persist live-start notification for Download #") +
                QString::number(id()) + QStringLiteral(": ") + errorText(liveFailure));
    }

    const qint64 speed = roundedSpeed(p.speed);
    // The in-memory registry gets each sample, while the repository write below is throttled.
    if (m_services.progressRegistry) {
        m_services.progressRegistry->reportLive(id(), m_largestDownloaded, attempt.knownTotal, speed);
    }
    // From 99.5 percent on, each sample is written regardless of the throttle, so the row does not
    // lag behind at the end. NaN does not count as nearly done.
    const bool nearlyDone = !std::isnan(p.percent) && p.percent >= 99.5;
    if (!m_lastProgressWrite || m_services.clock->now() - *m_lastProgressWrite >= 1s || nearlyDone) {
        co_await m_services.repository->updateDownloadProgress(id(), m_largestDownloaded, speed,
                                                               attempt.knownTotal);
        // The clock is read again after the write, so the one-second gap runs from its end and a
        // slow write does not trigger the next one at once.
        m_lastProgressWrite = m_services.clock->now();
    }

    if (p.status == YtDlpDownloadStatus::error) {
        m_services.write(LogLevel::error,
                         QStringLiteral("❌ [yt-dlp] FFmpeg/Merger error detected in stdout"));
    } else if (const auto status = rowStatusFor(p.status)) {
        // Called ahead of the throttle, so the watchdog logic also sees the samples whose row
        // write is skipped.
        co_await armWatchdog(attempt, p);
        // A post-processing phase reports many samples a second; its row is
        // written when the phase changes and at most once a second otherwise.
        const Instant now = m_services.clock->now();
        if (m_lastPostProcessingStatus != status || !m_lastStatusWrite || now - *m_lastStatusWrite >= 1s) {
            m_lastPostProcessingStatus = status;
            m_lastStatusWrite = now;
            co_await m_services.repository->updateDownloadStatus(id(), *status);
        }
        m_services.write(LogLevel::info, QStringLiteral("🔄 [yt-dlp] Post-processing (") + toString(p.status) +
                                             QLatin1Char(')'));
    }
    // Spares building the text for each sample when there is no logger.
    if (m_services.log) {
        const qint64 eta = p.eta ? p.eta->count() : 0;
        m_services.write(
            LogLevel::debug,
            QStringLiteral("[yt-dlp] ") +
                (std::isnan(p.percent) ? QStringLiteral("NaN") : QString::number(p.percent, 'f', 1)) +
                QStringLiteral("% | ") + formatSpeed(p.speed) + QStringLiteral(" | ETA: ") +
                QString::number(eta) + QLatin1Char('s'));
    }
}

// Called for each post-processing sample but arms only when no watchdog is running. A sample that
// starts app output, or the first converting sample of the attempt, drops the running one so that
// a new budget begins.
QCoro::Task<> YtDlpAttemptMonitor::armWatchdog(Attempt& attempt, const YtDlpProgress& p) {
    if (p.startsAppOutput) {
        attempt.dropWatchdog();
    }
    if (p.status == YtDlpDownloadStatus::converting && !attempt.recodeOutputPhase) {
        // Stays set for the rest of this phase handling, so later converting samples keep the
        // running watchdog instead of restarting its time again and again.
        attempt.recodeOutputPhase = true;
        attempt.dropWatchdog();
    }
    if (attempt.watchdog) {
        co_return;
    }
    // The larger figure is used because the total may be unknown: with a total of 0 and 800 bytes
    // downloaded, the budget is based on 800.
    const qint64 known = std::max(attempt.knownTotal, m_largestDownloaded);
    const qint64 mergeBytes = co_await PostProcessingBudget::mergeBudgetBytes(known, m_workspace);
    // Checked again because the await above can suspend; a watchdog armed in the meantime must not
    // be replaced.
    if (attempt.watchdog) {
        co_return;
    }
    attempt.budget = postProcessingBudgetFor(attempt, mergeBytes);
    // The watchdog's callbacks hold the monitor weakly. Once it is gone they answer not queued, no
    // progress time, and ignore a timeout.
    std::weak_ptr<YtDlpAttemptMonitor> weak = weak_from_this();
    const qint64 downloadId = id();
    Attempt* armed = &attempt;
    auto queued = [weak, downloadId]() {
        auto self = weak.lock();
        return self && self->m_services.engine->isAwaitingMediaOutputSlot(downloadId);
    };
    auto progress = [weak, downloadId]() -> std::optional<Instant> {
        auto self = weak.lock();
        if (!self || !self->m_services.mediaOutputProgress) {
            return std::nullopt;
        }
        const auto entry = self->m_services.mediaOutputProgress(downloadId);
        return entry ? std::optional<Instant>(entry->at) : std::nullopt;
    };
    // The watchdog belongs to the attempt, which cancels it before it ends.
    auto onTimeout = [weak, armed]() {
        if (auto self = weak.lock()) {
            self->onWatchdogTimeout(*armed);
        }
    };
    attempt.watchdog = std::make_unique<PostProcessingWatchdog>(
        *m_services.timers, attempt.budget, std::move(queued), std::move(onTimeout), std::move(progress));
}

// Once converting has begun, the fixed target "output" replaces the plan's recode setting, so a
// recode target is passed even when the plan names none. An unknown merge size or duration is
// passed on as empty rather than as zero.
std::chrono::seconds YtDlpAttemptMonitor::postProcessingBudgetFor(const Attempt& attempt,
                                                                  std::optional<qint64> mergeBytes) const {
    const std::optional<QString> recodeTarget = attempt.recodeOutputPhase
                                                    ? std::optional<QString>(QStringLiteral("output"))
                                                    : m_context.plan.recodeVideo;
    const auto height = QualityResolutionParser::parseHeight(m_context.plan.qualityLabel);
    std::optional<std::chrono::seconds> duration;
    if (m_context.requestedDurationSeconds) {
        duration = std::chrono::seconds(*m_context.requestedDurationSeconds);
    }
    return PostProcessingBudget::resolvePostProcessingTimeout(m_context.extractAudio(), mergeBytes,
                                                              recodeTarget, height, duration);
}

void YtDlpAttemptMonitor::onWatchdogTimeout(Attempt& attempt) {
    // Marked before the cancellation is requested, so the attempt already carries the timeout when
    // the engine's closing event arrives.
    attempt.timedOut = true;
    if (m_services.mediaOutputProgress && m_services.retireEncoder) {
        // An encoder is retired only if the current media output entry names one; a timeout in
        // another step leaves the encoders alone.
        if (const auto entry = m_services.mediaOutputProgress(id()); entry && entry->encoder) {
            m_services.retireEncoder(*entry->encoder);
        }
    }
    m_services.write(LogLevel::error, QStringLiteral("⏰ [FFmpeg] Post-processing timeout (") +
                                          PostProcessingBudget::formatDurationForLog(attempt.budget) +
                                          QStringLiteral(") — killing process"));
    // This is a plain callback that cannot await, so the cancellation runs detached while
    // runAttempt() goes on reading the stream.
    detach(m_services.engine->cancelByDownloadId(id(), true), nullptr);
}

// Does nothing without a YouTube attempt. A completion takes precedence over an error.
void YtDlpAttemptMonitor::recordOutcome(const Attempt& attempt) {
    if (!m_attempt || !m_context.youtube) {
        return;
    }
    YouTubeAttemptOutcome outcome;
    outcome.attempt = attemptTelemetry(*m_attempt);
    outcome.recoveryChainId = m_context.youtube->recoveryChainId;
    outcome.recoveryReason = m_recoveryReason;
    outcome.processAttemptIndex = m_processAttemptIndex;
    // The error may report more bytes than progress did: 5000 seen and 7000 reported gives 7000.
    // An absent or non-numeric value leaves ok false and the seen count stands.
    qint64 partial = m_largestDownloaded;
    if (attempt.error) {
        const QVariant reported = attempt.error->metadata().value(QStringLiteral("partial_bytes"));
        bool ok = false;
        const qint64 bytes = reported.toLongLong(&ok);
        if (ok) {
            partial = std::max(partial, bytes);
        }
    }
    outcome.partialBytes = partial;
    if (attempt.completion) {
        outcome.success = true;
        outcome.selectedFormatIdentity = attempt.completion->youtubeSelectedFormatIdentity;
        outcome.engineRevision = attempt.completion->youtubeEngineRevision;
    } else if (attempt.error) {
        const auto& details = attempt.error->metadata();
        outcome.selectedFormatIdentity =
            details.value(QStringLiteral("selected_format_identity")).toStringList();
        // Copied only when present, so an absent revision is not turned into an empty string.
        if (details.contains(QStringLiteral("engine_revision"))) {
            outcome.engineRevision = details.value(QStringLiteral("engine_revision")).toString();
        }
        outcome.errorCode = effectiveErrorCode(*attempt.error);
    } else {
        // Cancelled, paused, interrupted or deferred attempts with neither a completion nor an
        // error emit no outcome.
        return;
    }
    m_services.engine->emitYouTubeAttemptOutcome(outcome);
}

// Units step at 1024: 512 gives "512 B/s", 1536 gives "1.5 KB/s" and 2621440 gives "2.5 MB/s".
QString YtDlpAttemptMonitor::formatSpeed(std::optional<double> s) {
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // up as "0 B/s".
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
