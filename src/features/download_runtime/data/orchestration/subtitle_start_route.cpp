/*
 * Turns a subtitle locator into a stored row and a running engine download. call guards
 * createAndStart, which checks the track, picks a free file name, stores the row, has it admitted
 * and then detaches a SubtitleDownloadRun. The order matters: the name goes into the row, and the
 * row's id is needed by the admission and by the engine request. One plan serves twice, as JSON on
 * the row and as the options of the engine request. The caller gets the row without waiting for
 * the download.
 */
#include "features/download_runtime/data/orchestration/subtitle_start_route.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/data/orchestration/subtitle_download_run.h"
#include "features/download_runtime/data/orchestration/requested_row.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_steps.h"
#include "features/download_runtime/domain/orchestration/subtitle_output_names.h"
#include "features/download_runtime/domain/orchestration/ytdlp_output_naming.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {
// "." + language for the first choice, " (n)." + language after it.
QString subtitleSuffix(int counter, const QString& language) {
    return counter == 0 ? QLatin1Char('.') + language : QStringLiteral(" (%1).").arg(counter) + language;
}

// The row's workspace pointer, written by a coroutine that owns its arguments.
QCoro::Task<> storeWorkspace(std::shared_ptr<DownloadRepository> repository, qint64 id, QString folder) {
    co_await repository->updateTempDirPath(id, folder);
}

NewDownload subtitleRow(const StartDownloadRequest& request, const QString& filename, const QString& language,
                        const RetryDownloadPlan& plan) {
    NewDownload row = requestedRow(request);
    row.filename = filename;
    row.downloadMethod = DownloadMethod::ytdlpSubtitle;
    // Replaces the plain title set by requestedRow: "Talk" with the language "en" becomes "Talk
    // (en subtitle)".
    row.title = request.videoInfo.title + QStringLiteral(" (") + language + QStringLiteral(" subtitle)");
    row.qualityLabel = request.quality.qualityText;
    row.executionPlanJson = plan.toJsonString();
    return row;
}
} // namespace

// m_services has to be initialised before m_launch, which moves the argument away; the order of
// declaration in the class decides this, not the order written here.
SubtitleStartRoute::SubtitleStartRoute(YtDlpRunServices services)
    : m_services(services)
    , m_launch(std::move(services)) {}

// "ytdlp:subtitle:en" gives the language "en", and "ytdlp:subtitle:auto:en" gives "en" with
// automatic captions. The leading prefix is not checked here; the locator is expected to have been
// routed by it.
std::optional<SubtitleStartRoute::Track> SubtitleStartRoute::trackOf(const QString& locator) {
    const QStringList parts = locator.split(QLatin1Char(':'));
    Track track;
    // "auto" counts as a marker only when a fourth part follows. In "ytdlp:subtitle:auto" it is
    // itself checked as the language code.
    track.automaticCaptions = parts.size() >= 4 && parts.at(2) == QLatin1String("auto");
    const int index = track.automaticCaptions ? 3 : 2;
    // The size test must come first, or at() could run past the end. The code check matters
    // because the language later becomes part of a file name.
    if (parts.size() <= index || !FileUtils::isSafeSubtitleLanguageCode(parts.at(index))) {
        return std::nullopt;
    }
    track.language = parts.at(index);
    return track;
}

RetryDownloadPlan SubtitleStartRoute::planFor(const Track& track, const QString& format, bool requireContainment) {
    RetryDownloadPlan plan;
    plan.skipDownload = true;
    plan.subtitlesEnabled = true;
    plan.requireSubtitles = true;
    plan.subtitlesLanguages = {track.language};
    plan.subtitlesFormat = format;
    // Both flags follow the locator: an "auto" track sets them, any other track clears them.
    plan.includeAutoSubs = track.automaticCaptions;
    plan.autoSubsOnly = track.automaticCaptions;
    plan.requireProcessTreeContainment = requireContainment;
    return plan;
}

QCoro::Task<Result<DownloadEntity>> SubtitleStartRoute::call(StartDownloadRequest request,
                                                             CookieBrowserChoice cookies) {
    m_services.write(LogLevel::info, QStringLiteral("📝 [yt-dlp] Starting subtitle-only download..."));
    // Read before the request is moved into createAndStart, since the error path still has to know
    // it.
    const bool vault = request.isVaultDownload();
    const Caught<Result<DownloadEntity>> started = co_await caught(createAndStart(std::move(request), std::move(cookies)));
    // Only a thrown exception counts as failure here; a refusal inside the Result is returned as
    // it is.
    if (started.isSuccess())
        co_return started.dataOrThrow();
    const std::exception_ptr failure = started.exceptionOrNull();
    if (vault) {
        m_services.write(LogLevel::error, QStringLiteral("[yt-dlp] Vault subtitle failed: internal_error"));
        co_return Result<DownloadEntity>::failure(
            AppException::download(QStringLiteral("Vault subtitle failed: internal_error")));
    }
    m_services.write(LogLevel::error, QStringLiteral("❌ [yt-dlp] Subtitle download failed: ") + errorText(failure));
    co_return Result<DownloadEntity>::failure(
        AppException::download(QStringLiteral("Subtitle download failed: ") +
                               AppExceptionX::readableMessage(failure, m_services.tr())));
}

// Tries the suffixes ".en", " (1).en", " (2).en" and so on for the language "en", until the save
// folder has no file of that name. The loop has no limit of its own and otherwise ends only when
// the name cannot be bounded.
QCoro::Task<Result<QString>> SubtitleStartRoute::freeFilename(QString title, QString language, QString format,
                                                              QString saveFolder) const {
    const QString base = FileUtils::sanitizeFilename(title) + QLatin1Char('.') + format;
    // The name is chosen before the row exists, so the longest workspace path is used to bound it.
    const QString workspace = m_services.engine->worstCaseIsolatedTempDir();
    for (int counter = 0;; ++counter) {
        // Bounded anew for each counter, because a longer suffix leaves less room for the title.
        const auto bounded = YtdlpOutputNaming::boundOutputFilenameToPathLimit(
            base, subtitleSuffix(counter, language), saveFolder, workspace);
        if (bounded.isFailure()) {
            co_return bounded;
        }
        const QString path = QDir(saveFolder).filePath(bounded.dataOrThrow());
        auto looking = runOnWorker([path] { return QFileInfo::exists(path); });
        const bool taken = co_await std::move(looking);
        if (!taken) {
            co_return bounded;
        }
    }
}

QCoro::Task<Result<DownloadEntity>> SubtitleStartRoute::createAndStart(StartDownloadRequest request,
                                                                       CookieBrowserChoice cookies) {
    const auto track = trackOf(request.quality.encryptedUrl);
    if (!track) {
        co_return Result<DownloadEntity>::failure(AppException::download(
            QStringLiteral("Invalid subtitle language"), std::nullopt, "invalid_subtitle_language"));
    }
    const bool vault = request.isVaultDownload();
    const QString format = request.subtitlesFormat;
    auto naming = freeFilename(request.videoInfo.title, track->language, format, request.savePath);
    const Result<QString> named = co_await std::move(naming);
    if (named.isFailure()) {
        co_return Result<DownloadEntity>::failure(named.exceptionOrNull());
    }
    const QString filename = named.dataOrThrow();
    const QString stem = SubtitleOutputNames::stemForFilename(filename, track->language);
    const RetryDownloadPlan plan = planFor(*track, format, request.requireProcessTreeContainment);

    auto creating = m_services.repository->createDownload(subtitleRow(request, filename, track->language, plan));
    const Result<DownloadEntity> created = co_await std::move(creating);
    if (created.isFailure()) {
        co_return created;
    }
    auto admitting = m_launch.prepareNewDownload(created.dataOrThrow(), false, request.startQueued, vault);
    const Result<DownloadEntity> admitted = co_await std::move(admitting);
    // A failed or queued admission ends here, before an engine request is built; a queued row
    // keeps its plan for later.
    if (admitted.isFailure() || admitted.dataOrThrow().status == DownloadStatus::queued) {
        co_return admitted;
    }

    const qint64 id = created.dataOrThrow().id;
    SubtitleDownloadRun::Job job;
    job.downloadId = id;
    job.filename = filename;
    job.saveFolder = request.savePath;
    job.subtitleFormat = format;
    job.vault = vault;
    YtDlpDownloadRequest& engine = job.engineRequest;
    engine.downloadId = id;
    engine.url = request.videoInfo.url;
    engine.outputFolder = request.savePath;
    // yt-dlp adds the language code to a subtitle's file name itself, so the template is built
    // from the stem and not from the whole chosen name.
    engine.outputTemplate = YtdlpOutputNaming::outputTemplateFor(stem + QLatin1Char('.') + format);
    engine.cookiesFile = request.cookiesFile;
    // The lease travels with the job, so the cookie file stays held after this request is gone.
    job.cookiesFileLease = request.cookiesFileLease;
    engine.cookiesFromBrowser = cookies.browser;
    engine.contentBlind = vault;
    engine.requireProcessTreeContainment = request.requireProcessTreeContainment;
    applyStoredRunOptions(engine, plan);
    // Set after the stored options, so that nothing they apply can turn the media download back
    // on.
    engine.options.skipDownload = true;
    auto repository = m_services.repository;
    // Captures the repository and the id by value and not this route, because the engine may
    // report its workspace after the call has returned.
    engine.onWorkspace = [repository, id](QString folder) { return storeWorkspace(repository, id, folder); };
    // engine refers into job, so its fields have to be complete before this move.
    auto run = std::make_shared<SubtitleDownloadRun>(m_services, std::move(job));
    detach(run->run(), nullptr);
    co_return created;
}

} // namespace korvel
