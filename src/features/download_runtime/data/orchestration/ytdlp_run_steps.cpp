/*
 * Turns the events and results of a yt-dlp engine attempt into row writes, watchdog state, output
 * checks and recovery facts. The caller owns the state of the run and passes it in by reference:
 * transfer counts that grow from sample to sample, and a guard that carries one watchdog across
 * them. Many steps are coroutines, so that state can change while one is suspended. File checks
 * and workspace measuring run on a worker. A failed live-start notice or workspace removal is
 * logged and does not fail the step.
 */
#include "features/download_runtime/data/orchestration/ytdlp_run_steps.h"

#include "core/errors/result.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/data/orchestration/ytdlp_attempt_monitor.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"
#include "features/ytdlp/data/ytdlp/ytdlp_workspaces.h"
#include "features/download_runtime/domain/orchestration/post_processing_budget.h"
#include "features/download_runtime/domain/orchestration/ytdlp_completion_rules.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_runtime/domain/runtime/post_processing_watchdog.h"
#include "features/download_model/domain/services/delivered_audio_bitrates.h"
#include "features/media_output/data/h264_hardware_encoder.h"

#include <QFileInfo>
#include <cmath>

namespace korvel {

const QString kLiveStartupDeferredMessage = QStringLiteral(
    "Live stream did not begin within the startup grace. Try again when the stream is available.");

// Most fields are overwritten outright, while the two heights are set only when the plan has them,
// so values already in the request survive. Chapter ranges are appended: applying a plan twice to
// one request would list them twice.
void applyStoredRunOptions(YtDlpDownloadRequest& request, const RetryDownloadPlan& p) {
    // The values are matched by position, so their order must follow the fields of the subtitle
    // options; two swapped flags would still compile.
    request.subtitles = {p.subtitlesEnabled, p.subtitlesLanguages, p.subtitlesFormat, p.embedSubtitles,
                         p.includeAutoSubs,  p.autoSubsOnly,       p.requireSubtitles};
    auto& o = request.options;
    o.downloadOptions = p.downloadOptions;
    o.sponsorBlock = {p.sponsorBlockEnabled, p.sponsorBlockAction, p.sponsorBlockCategories};
    o.splitChapters = p.splitChapters;
    if (p.targetVideoHeight) {
        o.targetVideoHeight = int(*p.targetVideoHeight);
    }
    if (p.maxVideoHeight) {
        o.maxVideoHeight = int(*p.maxVideoHeight);
    }
    if (p.selectedChapterRanges) {
        for (const auto& range : *p.selectedChapterRanges) {
            // Dividing by a double keeps the fraction: a count of 1500 becomes 1.5.
            o.selectedChapterRanges.append({range.start.count() / 1e3, range.end.count() / 1e3});
        }
    }
}

std::optional<DownloadStatus> rowStatusForPhase(YtDlpDownloadStatus status) {
    switch (status) {
    case YtDlpDownloadStatus::merging:
        return DownloadStatus::merging;
    case YtDlpDownloadStatus::remuxing:
        return DownloadStatus::remuxing;
    case YtDlpDownloadStatus::converting:
        return DownloadStatus::converting;
    case YtDlpDownloadStatus::postProcessing:
        return DownloadStatus::postProcessing;
    // A status outside these four phases gives no row status, which lets the caller tell it from a
    // phase to store.
    default:
        return std::nullopt;
    }
}

QCoro::Task<> recordProgressSample(const YtDlpRunServices& services, qint64 downloadId,
                                   LiveDownloadStartedSignalGate& liveGate, YtDlpTransferCounts& counts,
                                   const YtDlpProgress& p, ProgressRowWrite writeRow) {
    // A missing, zero or smaller total leaves the known one in place, so the total only grows
    // during a run.
    if (p.totalBytes && *p.totalBytes >= 1) {
        counts.knownTotal = std::max(counts.knownTotal, *p.totalBytes);
    }
    qint64 downloaded = 0;
    if (p.downloadedBytes) {
        // Without a byte count the percentage stands in: 25 percent of a known total of 2000 gives
        // 500. With no known total, or a percentage that is not finite, the sample counts as 0 and
        // the maximum below keeps the earlier count.
        downloaded = *p.downloadedBytes;
    } else if (counts.knownTotal >= 1 && std::isfinite(p.percent)) {
        downloaded = std::llround(p.percent * double(counts.knownTotal) / 100.0);
    }
    counts.largestDownloaded = std::max(counts.largestDownloaded, downloaded);

    // A failure to record the live start is caught here because the sample must still reach the
    // registry and the row.
    const Caught<bool> observed = co_await caught(liveGate.observe(counts.largestDownloaded, p.percent));
    if (observed.isFailure()) {
        services.write(
            LogLevel::warning,
            QStringLiteral("[Source execution] Could not persist live-start notification for Download #") +
                QString::number(downloadId) + QStringLiteral(": ") + errorText(observed.exceptionOrNull()));
    }

    // Rounding a NaN or infinite value gives no defined number, so such a speed is reported as 0,
    // like a missing one.
    const qint64 speed = p.speed && std::isfinite(*p.speed) ? qint64(std::llround(*p.speed)) : 0;
    // The registry hears of each sample; the throttle below holds back row writes only.
    services.progressRegistry->reportLive(downloadId, counts.largestDownloaded, counts.knownTotal, speed);
    // The last samples of a transfer go the same way: they come in bursts,
    // and the completion writes the final count itself.
    ProgressWriteThrottle::Write write = [writeRow = std::move(writeRow), downloaded = counts.largestDownloaded,
                                          speed, total = counts.knownTotal] {
        // The counts were captured as copies, so later samples can't change a write already handed
        // to the throttle.
        return writeRow(downloaded, speed, total);
    };
    auto writing = services.progressWrites->writeIfDue(downloadId, std::move(write));
    co_await std::move(writing);
}

// Both are defined here, where the watchdog's type is complete; the header only declares it, and
// the unique_ptr needs the full type to delete it.
PostProcessingGuard::PostProcessingGuard() = default;
PostProcessingGuard::~PostProcessingGuard() = default;

// Ends the current watchdog but keeps the budget, the recode flag and the timeout mark. Calling it
// without a watchdog does nothing.
void PostProcessingGuard::drop() {
    if (watchdog) {
        watchdog->cancel();
        watchdog.reset();
    }
}

// May be called for each post-processing sample: while a watchdog exists and no new phase begins,
// it returns without touching it. `services` and `guard` are used after a suspension, so the
// caller must keep both alive until the task ends.
QCoro::Task<> armPostProcessingWatchdog(const YtDlpRunServices& services, qint64 downloadId,
                                        PostProcessingGuard& guard, const YtDlpProgress& p, qint64 knownBytes,
                                        std::optional<QString> workspace,
                                        PostProcessingBudget::RunBudget budget,
                                        std::function<void()> onTimeout) {
    // The app's own output step gets a fresh watchdog instead of the remains of the earlier one's
    // budget.
    if (p.startsAppOutput) {
        guard.drop();
    }
    // Only the first converting sample replaces the watchdog; the flag stops later ones from
    // restarting the count each time. It stays set, so phases armed afterwards on this guard are
    // budgeted as recoding too.
    if (p.status == YtDlpDownloadStatus::converting && !guard.recodeOutputPhase) {
        guard.recodeOutputPhase = true;
        guard.drop();
    }
    if (guard.watchdog) {
        co_return;
    }
    const qint64 mergeBytes = co_await PostProcessingBudget::mergeBudgetBytes(knownBytes, workspace);
    // Another sample may have armed the guard while the merge size was being computed. That
    // watchdog is kept, since replacing it would start the count anew.
    if (guard.watchdog) {
        co_return;
    }
    guard.budget = budget.forPhase(mergeBytes, guard.recodeOutputPhase);
    // The weak reference keeps the watchdog from prolonging the engine's life. Once the engine is
    // gone, the download no longer counts as queued.
    const std::weak_ptr<YtDlpRunEngine> engine = services.engine;
    auto queued = [engine, downloadId]() {
        const auto owner = engine.lock();
        return owner && owner->isAwaitingMediaOutputSlot(downloadId);
    };
    // Gives the time of the latest encode report, or nothing when the download has none.
    auto progress = [reports = services.encodeReports, downloadId]() -> std::optional<Instant> {
        const auto entry = reports->of(downloadId);
        return entry ? std::optional<Instant>(entry->at) : std::nullopt;
    };
    guard.watchdog = std::make_unique<PostProcessingWatchdog>(
        *services.timers, guard.budget, std::move(queued), std::move(onTimeout), std::move(progress));
}

// Does nothing when there is no report or the report names no encoder, so it has to run while the
// stalled encode's report is still held.
void retireStalledEncoder(const YtDlpRunServices& services, qint64 downloadId) {
    if (const auto entry = services.encodeReports->of(downloadId); entry && entry->encoder) {
        services.hardwareEncoders->retire(*entry->encoder);
    }
}

QCoro::Task<ReportedOutput> inspectReportedOutput(QString path, QString saveFolder) {
    auto look = [path, saveFolder]() {
        const QFileInfo info(path);
        ReportedOutput out;
        out.exists = info.exists();
        out.size = out.exists ? info.size() : 0;
        // Only the file name is resolved against the save folder here; where the file really lies
        // is compared below.
        const auto within = FileUtils::resolvePathWithinRoot(info.fileName(), saveFolder);
        const QString real = info.canonicalFilePath();
        const QString folder = QFileInfo(saveFolder).canonicalFilePath();
        // Canonical paths have symbolic links resolved and are empty for a missing file, so a
        // missing output never gets a path. The parent must equal the folder itself: for the
        // folder /save, /save/a.mp4 passes, while /save/sub/a.mp4 and a link in /save to a file
        // elsewhere do not.
        if (within && !real.isEmpty() && !folder.isEmpty() && QFileInfo(real).absolutePath() == folder) {
            out.insideSaveFolder = real;
        }
        return out;
    };
    co_return co_await runOnWorker(std::move(look));
}

std::optional<YtdlpCompletionRules::FinalExtensionMismatch>
guardedContainerMismatch(const YtDlpDownloadComplete& done, const QString& path,
                         const std::optional<QString>& audioFormat, bool extractAudio,
                         const std::optional<QString>& videoFormat,
                         const std::optional<PlaybackPlatformTarget>& target) {
    const bool video = !extractAudio;
    const QStringList sourceFallbackFormats{QStringLiteral("mp4"), QStringLiteral("mkv"),
                                            QStringLiteral("webm")};
    // The fallback exempts video only, and without a playback target only for these three
    // requested formats. A request for "MKV" matches after lowering its case, while "avi" still
    // has its extension checked.
    const bool sourceFallback =
        done.sourceFallbackReason && video &&
        (target || sourceFallbackFormats.contains(videoFormat.value_or(QString()).toLower()));
    // The verified target has to be the requested one; an output verified for a different target
    // goes through the extension check.
    const bool verifiedTarget =
        target && video && done.verifiedPlaybackOutput() && done.verifiedPlaybackTarget == toString(*target);
    // An exempt output's extension is not looked at: its container was
    // verified by its journal or its playback target, or kept as planned.
    if (done.hasVerifiedMediaCheckpoint || sourceFallback || verifiedTarget) {
        return std::nullopt;
    }
    return YtdlpCompletionRules::finalExtensionMismatch(audioFormat, extractAudio, path, videoFormat);
}

DeliveredQualityLabels deliveredQualityLabels(const YtDlpDownloadComplete& done, bool extractAudio,
                                              const std::optional<QString>& requestedLabel,
                                              bool audioForEveryDownload) {
    DeliveredQualityLabels labels;
    const bool video = !extractAudio;
    // The HLS label takes the place of the video label, so at most one of the two is set. The
    // audio label is decided separately below.
    if (done.usedHlsFallback && video) {
        labels.hlsFallback = YtdlpCompletionRules::hlsFallbackLabel(done.actualVideoHeight);
    } else if (video) {
        labels.video = YtdlpCompletionRules::deliveredVideoQualityLabel(done.actualVideoHeight, done.height,
                                                                        done.width, requestedLabel);
    }
    if (!video || audioForEveryDownload) {
        std::optional<qint64> kbps;
        if (done.audioBitrateKbps) {
            kbps = *done.audioBitrateKbps;
        }
        labels.audio = DeliveredAudioBitrates::deliveredAudioLabel(kbps, requestedLabel);
    }
    return labels;
}

std::optional<qint64> failureNumber(const QVariantMap& details, const QString& key) {
    const QVariant value = details.value(key);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // The conversion alone would also accept text such as "42" and booleans, so the stored type
    // must be a number too. A missing key gives an invalid value and therefore nothing.
    const bool numeric = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                         value.typeId() == QMetaType::Double || value.typeId() == QMetaType::UInt ||
                         value.typeId() == QMetaType::ULongLong;
    return ok && numeric ? std::optional<qint64>(number) : std::nullopt;
}

namespace {
// Only a stored boolean counts: a missing key, a number or the text "true" reads as false.
bool detailIsTrue(const QVariantMap& details, const QString& key) {
    const QVariant value = details.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}
} // namespace

QCoro::Task<YouTubeFailureFacts> youtubeFailureFacts(YtDlpException error, bool youtube,
                                                     qint64 largestDownloaded,
                                                     std::optional<QString> workspace, int refreshesUsed) {
    // The reference stays valid across the suspension below because the coroutine holds its own
    // copy of `error`.
    const QVariantMap& d = error.metadata();
    qint64 workspacePartial = 0;
    if (youtube && workspace) {
        auto measure = [folder = *workspace]() { return YtDlpWorkspaces::partialBytesInDirectory(folder); };
        workspacePartial = co_await runOnWorker(std::move(measure));
    }
    YouTubeFailureFacts facts;
    // The largest of the three counts wins: 0 from the run, 4096 from the error and 1000 on disk
    // give 4096. This must come before the phase below, which depends on it.
    facts.maxPartial = std::max(
        {largestDownloaded, failureNumber(d, QStringLiteral("partial_bytes")).value_or(0), workspacePartial});
    // One partial byte from whichever count puts the refusal in mid-transfer; only when all three
    // are 0 did it come before the transfer.
    if (youtube && detailIsTrue(d, QStringLiteral("looks_like_http_403"))) {
        facts.phase =
            facts.maxPartial < 1 ? YouTubeHttp403Phase::beforeTransfer : YouTubeHttp403Phase::midTransfer;
    }
    // The higher count is kept so that refreshes known to one side only are not forgotten: 1 from
    // the run and 2 from the error give 2.
    facts.refreshesUsed = int(std::max<qint64>(
        refreshesUsed, failureNumber(d, QStringLiteral("youtube_locator_refreshes_used")).value_or(0)));
    facts.handled = detailIsTrue(d, QStringLiteral("youtube_http_recovery_handled"));
    facts.receiptValid = detailIsTrue(d, QStringLiteral("youtube_recovery_receipt_valid"));
    // Resuming needs the identity, the checkpoint and the receipt all marked valid, so the receipt
    // is read first.
    facts.resumable = detailIsTrue(d, QStringLiteral("youtube_identity_sidecar_valid")) &&
                      detailIsTrue(d, QStringLiteral("youtube_recovery_checkpoint_valid")) && facts.receiptValid;
    const QString source = d.value(QStringLiteral("source")).toString();
    facts.guardFailure = source == QLatin1String("youtube_recovery_identity_guard") ||
                         source == QLatin1String("youtube_recovery_progress_guard");
    facts.refreshEligible = detailIsTrue(d, QStringLiteral("youtube_locator_refresh_eligible"));
    const DownloadErrorCode code = effectiveErrorCode(error);
    facts.hlsCode = code == DownloadErrorCode::accessDenied || code == DownloadErrorCode::formatUnavailable ||
                    code == DownloadErrorCode::potUnavailable;
    co_return facts;
}

QCoro::Task<bool> retireRunWorkspace(const YtDlpRunServices& services, qint64 downloadId,
                                     std::optional<QString> workspace,
                                     std::function<QString(const QString& error)> failureLine) {
    if (!workspace) {
        co_return true;
    }
    const Caught<bool> retired = co_await caught(services.engine->discardTempDownload(downloadId, *workspace));
    if (retired.isFailure()) {
        services.write(LogLevel::debug, failureLine(errorText(retired.exceptionOrNull())));
    }
    // A caught failure has no data and so becomes false. An engine that answers false gives the
    // same result, but without a log line.
    co_return retired.dataOrNull().value_or(false);
}

} // namespace korvel
