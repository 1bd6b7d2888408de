/*
 * Turns a start request and its format plan into a stored download row and, if the row may run
 * now, into a detached monitor that carries the download on. A launch adjusts the plan for the
 * platform, settles a filename that fits the path limit, computes the post-processing budget,
 * inserts the row and then seeks admission. A row that comes back queued ends the launch there.
 * The inserted row is also handed back through a reference that launchRun owns, so that it can be
 * failed if the start breaks off.
 */
#include "features/download_runtime/data/orchestration/ytdlp_download_launch.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/services/container_planner.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/data/orchestration/ytdlp_attempt_monitor.h"
#include "features/download_runtime/data/orchestration/requested_row.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/domain/orchestration/disk_space_preflight.h"
#include "features/download_runtime/domain/orchestration/post_processing_budget.h"
#include "features/download_runtime/domain/orchestration/ytdlp_output_naming.h"
#include "features/download_runtime/domain/runtime/run_settings.h"

#include <QUuid>

namespace korvel {

namespace {
std::optional<qint64> requestedDurationSeconds(const StartDownloadRequest& request) {
    const auto requested = DiskSpacePreflight::requestedDurationForDiskEstimate(request);
    if (!requested) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(*requested).count();
}

// Truncates to whole milliseconds: 1,500,999 microseconds become 1500. An absent time stays
// absent.
std::optional<qint64> wholeMilliseconds(const std::optional<std::chrono::microseconds>& value) {
    if (!value) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(*value).count();
}

DownloadEntity withStatus(DownloadEntity row, DownloadStatus status) {
    row.status = status;
    return row;
}
} // namespace

YtDlpDownloadLaunch::YtDlpDownloadLaunch(YtDlpRunServices services)
    : m_services(std::move(services)) {
    // Checks the member, since the parameter has been moved from by now.
    requireRunServices(m_services, "YtDlpDownloadLaunch");
    requiredPort(m_services.errorReports, "YtDlpDownloadLaunch", "download error reports");
    requiredPort(m_services.slotAdmission, "YtDlpDownloadLaunch", "slot admission");
    requiredPort(m_services.refererHolder, "YtDlpDownloadLaunch", "referer holder");
}

// Changes only Reddit video plans. It is to be applied once per plan, because a second call would
// put the HLS selector and the sort prefix in front again.
void YtDlpDownloadLaunch::adjustForPlatform(YtdlpFormatPlan& plan, VideoPlatform platform, bool isAudio) {
    if (platform != VideoPlatform::reddit || isAudio) {
        return;
    }
    const QString hls = QStringLiteral("bestvideo[format_id^=hls]+bestaudio[format_id^=hls]");
    // In yt-dlp's selector syntax the slash means "or else", so the planned format stays as the
    // fallback. "best[height<=720]" becomes
    // "bestvideo[format_id^=hls]+bestaudio[format_id^=hls]/best[height<=720]".
    plan.format =
        hls + QLatin1Char('/') +
        (plan.format && !plan.format->isEmpty() ? *plan.format : QStringLiteral("bestvideo+bestaudio/best"));
    // An existing sort order is kept behind the protocol preference; an absent or empty one is
    // replaced by a full default.
    plan.sortOptions = plan.sortOptions && !plan.sortOptions->isEmpty()
                           ? QStringLiteral("proto:m3u8_native,") + *plan.sortOptions
                           : QStringLiteral("res,ext:mp4:m4a");
    // Recode and remux targets are replaced as a pair, since the promotion can move a target from
    // one to the other.
    std::tie(plan.recodeVideo, plan.remuxVideo) =
        ContainerPlanner::promoteWebMRemuxToRecodeForPlatformFallback(plan.recodeVideo, plan.remuxVideo,
                                                                      plan.videoFormat);
}

// Gathers what a later run needs from both sources: the format choices come from the plan, which
// must already be adjusted for the platform, and the user's options from the request.
RetryDownloadPlan YtDlpDownloadLaunch::executionPlanFor(const StartDownloadRequest& r,
                                                        const YtdlpFormatPlan& plan) {
    const bool audio = r.quality.mediaType == MediaType::audio;
    RetryDownloadPlan p;
    p.format = plan.format;
    p.sortOptions = plan.sortOptions;
    p.videoFormat = plan.videoFormat;
    p.audioFormat = plan.audioFormat;
    // A bitrate given with a video request is ignored, and the plan's default stays.
    if (audio && r.audioBitrateKbps) {
        p.audioBitrateKbps = *r.audioBitrateKbps;
    }
    p.mergeFormatPriority = plan.mergeFormatPriority;
    p.remuxVideo = plan.remuxVideo;
    p.recodeVideo = plan.recodeVideo;
    p.extractAudio = audio;
    p.enforceUniversalPlaybackProfile = r.enforceUniversalPlaybackProfile;
    p.playbackTarget = r.playbackTarget;
    p.outputVideoCodec = toString(r.videoCodecPreference);
    p.outputAudioCodec = toString(r.audioCodecPreference);
    if (plan.targetHeight) {
        p.targetVideoHeight = *plan.targetHeight;
    }
    p.forceKeyframesAtCuts = r.forceKeyframesAtCuts;
    p.youtubeAvailability = r.videoInfo.availability;
    p.subtitlesEnabled = r.subtitlesEnabled;
    p.subtitlesLanguages = r.subtitlesLanguages;
    p.subtitlesFormat = r.subtitlesFormat;
    p.embedSubtitles = r.embedSubtitles;
    p.includeAutoSubs = r.includeAutoSubs;
    p.autoSubsOnly = r.autoSubsOnly;
    p.requireSubtitles = r.requireSubtitles;
    p.downloadOptions = r.downloadOptions;
    p.sponsorBlockEnabled = r.sponsorBlockEnabled;
    p.sponsorBlockAction = r.sponsorBlockAction;
    p.sponsorBlockCategories = r.sponsorBlockCategories;
    p.splitChapters = plan.splitChapters;
    p.isLiveStream = r.videoInfo.isLiveStream();
    p.filenameTemplate = r.filenameTemplate;
    p.requireProcessTreeContainment = r.requireProcessTreeContainment;
    p.tiktokRemoveWatermark = r.tiktokRemoveWatermark;
    p.customPostprocessorArgs = r.customPostprocessorArgs;
    // No selection leaves the field unset, while an empty selection is stored as an empty list.
    // Start and end are truncated to whole milliseconds.
    if (r.selectedChapterRanges) {
        std::vector<ChapterRange> ranges;
        for (const auto& [start, end] : *r.selectedChapterRanges) {
            ranges.push_back({std::chrono::duration_cast<std::chrono::milliseconds>(start),
                              std::chrono::duration_cast<std::chrono::milliseconds>(end)});
        }
        p.selectedChapterRanges = std::move(ranges);
    }
    return p;
}

// The steps of a launch hold the services they use, so none reads its
// launch object after an await.
namespace {

// Writes the queued status first and returns the row with that status only if the write succeeded,
// so the caller's copy agrees with the store. With contentBlind the log names the id and not the
// filename.
QCoro::Task<Result<DownloadEntity>> parkRow(YtDlpRunServices services, DownloadEntity row, bool contentBlind) {
    const auto written = co_await services.repository->updateDownloadStatus(row.id, DownloadStatus::queued);
    if (written.isFailure()) {
        co_return Result<DownloadEntity>::failure(written.exceptionOrNull());
    }
    services.write(LogLevel::info,
                     contentBlind
                         ? QStringLiteral("Auto-start is off - Vault download queued (id=%1)").arg(row.id)
                         : QStringLiteral("⏸️ Auto-start is off - queued instead of started: ") +
                               row.filename);
    co_return Result<DownloadEntity>::success(withStatus(std::move(row), DownloadStatus::queued));
}

// Parking comes first, so startQueued holds back a one-shot download as well. Other downloads go
// through slot admission, which may return them queued.
QCoro::Task<Result<DownloadEntity>> admitNewRow(YtDlpRunServices services, DownloadEntity row, bool oneShot,
                                                bool startQueued, bool contentBlind) {
    if (startQueued) {
        co_return co_await parkRow(services, std::move(row), contentBlind);
    }
    if (!oneShot) {
        auto admission = services.slotAdmission;
        const int limit = services.settings->slotLimit();
        co_return co_await admission->prepare(std::move(row), limit);
    }
    // A one-shot download goes straight to downloading, without asking for a slot.
    const auto written =
        co_await services.repository->updateDownloadStatus(row.id, DownloadStatus::downloading);
    if (written.isFailure()) {
        co_return Result<DownloadEntity>::failure(written.exceptionOrNull());
    }
    co_return Result<DownloadEntity>::success(withStatus(std::move(row), DownloadStatus::downloading));
}

// Request and plan are taken by value and moved into the monitor's context at the end. The created
// reference must outlive this coroutine, which holds because launchRun awaits it.
QCoro::Task<Result<DownloadEntity>> createAndStart(YtDlpRunServices services, StartDownloadRequest request,
                                                   YtdlpFormatPlan plan, CookieBrowserChoice cookies,
                                                   VideoPlatform platform,
                                                   std::optional<DownloadEntity>& created) {
    const Instant startedAt = services.clock->now();
    const bool audio = request.quality.mediaType == MediaType::audio;
    const bool vault = request.isVaultDownload();
    // The platform's adjustments change none of what the name is made from;
    // the budgets below are of the adjusted plan (Reddit's fallback may recode).
    YtDlpDownloadLaunch::adjustForPlatform(plan, platform, audio);
    const auto base = YtdlpOutputNaming::baseNameFor(request.videoInfo.title, plan.qualityLabel, audio,
                                                     plan.audioFormat, plan.videoFormat);
    // Runs before any row exists, so a path that is too long leaves nothing behind in the
    // repository.
    const auto bounded = YtdlpOutputNaming::boundOutputFilenameToPathLimit(
        base.name, base.labelSuffix, request.savePath, services.engine->worstCaseIsolatedTempDir());
    if (bounded.isFailure()) {
        services.write(
            LogLevel::warning,
            vault ? QStringLiteral("Preflight: Vault staging path exceeds the OS limit")
                  : QStringLiteral("🛑 Preflight: output path is too long for the OS limit. savePath=%1 "
                                   "(len=%2)")
                        .arg(request.savePath)
                        .arg(request.savePath.size()));
        co_return Result<DownloadEntity>::failure(bounded.exceptionOrNull());
    }
    const QString filename = co_await FileUtils::getUniqueFilename(request.savePath, bounded.dataOrThrow());
    // The launch's other facts go with the name: none of them changes
    // between attempts, so every attempt takes them from the run's context.
    const QString outputTemplate = YtdlpOutputNaming::outputTemplateFor(filename, request.filenameTemplate);
    const auto requestedSeconds = requestedDurationSeconds(request);
    const bool adaptiveManifest = YtdlpOutputNaming::isAdaptiveManifestUrl(plan.url);
    // An unknown duration is passed on as absent, not as zero seconds.
    const auto postProcessingBudget = PostProcessingBudget::runBudgetFor(
        audio, plan.recodeVideo.has_value(), plan.qualityLabelHeight,
        requestedSeconds ? std::optional<std::chrono::seconds>(*requestedSeconds) : std::nullopt);

    // requestedRow fills the base from the request; the assignments below add or replace what the
    // plan and the launch have settled.
    NewDownload row = requestedRow(request);
    row.url = plan.url;
    row.filename = filename;
    row.platform = name(platform);
    row.downloadMethod =
        request.adaptiveOneShotRequest ? DownloadMethod::ytdlpPostOnce : DownloadMethod::ytdlp;
    row.sourceUrl = plan.sourceUrl.value_or(QString());
    row.duration = requestedSeconds;
    row.viewCount = request.videoInfo.viewCount;
    // Stored as digits only, so 31 January 2024 becomes "20240131". A missing or invalid date
    // leaves the field unset.
    if (request.videoInfo.uploadDate && request.videoInfo.uploadDate->isValid()) {
        row.uploadDate = request.videoInfo.uploadDate->toString(QStringLiteral("yyyyMMdd"));
    }
    row.qualityLabel = plan.qualityLabel;
    row.chaptersJson = plan.chaptersJson;
    row.sectionStartMs = wholeMilliseconds(request.sectionStartTime);
    row.sectionEndMs = wholeMilliseconds(request.sectionEndTime);
    // The row's JSON and the run's context come from this one object, so a retry read from the row
    // starts with the same choices.
    RetryDownloadPlan executionPlan = YtDlpDownloadLaunch::executionPlanFor(request, plan);
    row.executionPlanJson = executionPlan.toJsonString();
    const auto inserted = co_await services.repository->createDownload(std::move(row));
    if (inserted.isFailure()) {
        co_return inserted;
    }
    // Set right after the insert and before the next await. From here on launchRun knows of a row
    // that it has to fail if the start breaks off.
    created = inserted.dataOrThrow();

    const auto admitted = co_await admitNewRow(services, *created, request.adaptiveOneShotRequest != nullptr,
                                                      request.startQueued, vault);
    // A queued row is a successful result, but it gets no monitor.
    if (admitted.isFailure() || admitted.dataOrThrow().status == DownloadStatus::queued) {
        co_return admitted;
    }

    YtDlpRunContext context;
    // Only YouTube runs carry attempt state. The recovery code in the monitor skips its HLS and
    // auth routes when this is empty.
    if (platform == VideoPlatform::youtube) {
        const YouTubeAttemptPolicy policy = co_await services.engine->resolveYouTubeAttemptPolicy();
        context.youtube = YouTubeLaunchState{
            policy, policy.initialAttempt(request.requireWebViewSnapshot, request.videoInfo.availability),
            QUuid::createUuid().toString(QUuid::WithoutBraces)};
    }
    // Has to come before request and plan are moved into the context below, and before the monitor
    // starts.
    if (plan.sourceUrl) {
        services.refererHolder->stamp(plan.url, *plan.sourceUrl, request.videoInfo.title,
                                      request.videoInfo.thumbnail, std::nullopt, std::nullopt,
                                      adaptiveManifest);
    }
    // From here on request and plan are moved from. The template, filename, budget and execution
    // plan were computed earlier for that reason and are handed over separately.
    context.request = std::move(request);
    context.plan = std::move(plan);
    context.row = *created;
    context.outputTemplate = outputTemplate;
    context.outputFilename = filename;
    context.platform = platform;
    context.cookies = std::move(cookies);
    context.startedAt = startedAt;
    context.executionPlan = std::move(executionPlan);
    context.postProcessingBudget = postProcessingBudget;
    // The monitor must be owned by a shared_ptr, because its coroutines call shared_from_this. The
    // run is detached, so the launch returns while the download goes on, and the monitor settles
    // the row from then on.
    auto monitor = std::make_shared<YtDlpAttemptMonitor>(services, std::move(context));
    detach(monitor->monitorDownload(), nullptr);
    co_return Result<DownloadEntity>::success(*created);
}

// Wraps the start so that an error ends as one readable failure. The vault flag is read first
// because the request is moved into createAndStart. An empty created afterwards means that no row
// was inserted and none has to be failed.
QCoro::Task<Result<DownloadEntity>> launchRun(YtDlpRunServices services, StartDownloadRequest request,
                                              YtdlpFormatPlan plan, CookieBrowserChoice cookies,
                                              VideoPlatform platform) {
    const bool vault = request.isVaultDownload();
    std::optional<DownloadEntity> created;
    const auto started = co_await caught(
        createAndStart(services, std::move(request), std::move(plan), std::move(cookies), platform, created));
    if (started.isSuccess())
        co_return started.dataOrThrow();
    const std::exception_ptr error = started.exceptionOrNull();
    // For a vault download this fixed word stands in for the error text in the log, the stored
    // message and the returned failure alike.
    const QString detail =
        vault ? QStringLiteral("internal_error") : AppExceptionX::readableMessage(error, services.tr());
    services.write(LogLevel::error,
                     vault ? QStringLiteral("[yt-dlp] Vault download failed: ") + detail
                           : QStringLiteral("❌ [yt-dlp] Download failed: ") + errorText(error));
    const QString message =
        (vault ? QStringLiteral("Vault download failed: ") : QStringLiteral("yt-dlp download failed: ")) +
        detail;
    // No run will ever settle a row whose start broke off after it was
    // created, so it fails here with the same error.
    if (created) {
        co_await services.repository->failDownload(created->id, message);
    }
    co_return Result<DownloadEntity>::failure(AppException::download(message));
}

} // namespace

// Not a coroutine itself: it copies the services into the task's own parameters and returns the
// task.
QCoro::Task<Result<DownloadEntity>> YtDlpDownloadLaunch::launch(StartDownloadRequest request,
                                                                YtdlpFormatPlan plan,
                                                                CookieBrowserChoice cookies,
                                                                VideoPlatform platform) {
    return launchRun(m_services, std::move(request), std::move(plan), std::move(cookies), platform);
}

// Gives a row that is already stored the same admission as a new launch. It starts no monitor, so
// the caller has to act on the status that comes back.
QCoro::Task<Result<DownloadEntity>> YtDlpDownloadLaunch::prepareNewDownload(DownloadEntity row, bool oneShot,
                                                                            bool startQueued,
                                                                            bool contentBlind) {
    return admitNewRow(m_services, std::move(row), oneShot, startQueued, contentBlind);
}

// Parks the row without looking at slots or at the kind of download.
QCoro::Task<Result<DownloadEntity>> YtDlpDownloadLaunch::parkInQueue(DownloadEntity row, bool contentBlind) {
    return parkRow(m_services, std::move(row), contentBlind);
}

} // namespace korvel
