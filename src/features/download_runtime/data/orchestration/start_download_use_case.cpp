/*
 * Takes a start request through admission, checks and routing, and answers with a Result even when
 * something on the way throws. start holds a work lease while checkAndRoute runs; that method
 * refuses with a failed Result at the first check that does not pass, then hands the request to
 * the subtitle route, the gallery route or startYtdlp. The request is moved along this path, so
 * whatever is needed later is read from it beforehand. The cookie choice is made once and travels
 * beside the request.
 */
#include "features/download_runtime/data/orchestration/start_download_use_case.h"

#include "core/errors/result.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/required_port.h"
#include "core/utils/url/validators.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/domain/orchestration/kept_vp9_probe.h"
#include "features/download_runtime/domain/orchestration/served_cookie_browsers.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/run_settings.h"
#include "features/ytdlp/domain/ytdlp_format_planning.h"
#include "features/download_model/domain/services/resolution_filter_utils.h"

namespace korvel {

namespace {
Result<DownloadEntity> refused(AppException error) {
    return Result<DownloadEntity>::failure(std::move(error));
}

const QString kFfmpegUnavailable = QStringLiteral("Media tools (FFmpeg) unavailable on this machine. This "
                                                  "download needs FFmpeg to merge or transcode media. Open "
                                                  "Settings → yt-dlp Engine to reinstall, then retry.");
} // namespace

// m_preflight and m_launch are built from m_deps, so m_deps has to stay declared before them in
// the class.
StartDownloadUseCase::StartDownloadUseCase(Dependencies dependencies)
    : m_deps(std::move(dependencies))
    , m_preflight(m_deps.freeSpace, m_deps.temporaryFolder, m_deps.texts, m_deps.run.runtimeLog())
    , m_launch(m_deps.run) {
    requiredPort(m_deps.workAdmissionGate, "StartDownloadUseCase", "work admission gate");
    requiredPort(m_deps.dispatchGuard, "StartDownloadUseCase", "dispatch guard");
    requiredPort(m_deps.subtitleRoute, "StartDownloadUseCase", "subtitle route");
    requiredPort(m_deps.galleryRoute, "StartDownloadUseCase", "gallery route");
    requiredPort(m_deps.servedCookieBrowsers, "StartDownloadUseCase", "served cookie browsers");
    requiredPort(m_deps.keptVp9, "StartDownloadUseCase", "kept VP9 probe");
}

// Cookies named by the request win over the registry of served browsers. With none named, a
// fallback chain of firefox, chrome and a registry answer of chrome, the choice is chrome, marked
// fromRegistry, with firefox alone left in the chain.
CookieBrowserChoice StartDownloadUseCase::cookieBrowserFor(const StartDownloadRequest& request) const {
    CookieBrowserChoice choice;
    choice.fallbackChain = request.cookiesFromBrowserFallbackChain;
    // Any one explicit source is enough to skip the registry. With only a cookie file or cookie
    // text, choice.browser stays unset.
    if (request.cookiesFromBrowser || request.cookiesFile || request.cookiesNetscapeContent) {
        choice.browser = request.cookiesFromBrowser;
        return choice;
    }
    choice.browser = m_deps.servedCookieBrowsers->browserFor(request.videoInfo.url);
    if (choice.browser) {
        choice.fromRegistry = true;
        // The chosen browser is tried first, so leaving it in the chain would list it a second
        // time as its own fallback.
        choice.fallbackChain.removeAll(*choice.browser);
    }
    return choice;
}

QCoro::Task<Result<DownloadEntity>> StartDownloadUseCase::start(StartDownloadRequest request) {
    // Keeps this object alive while the coroutine is suspended, also for checkAndRoute, which
    // takes no such pointer itself. The use case must therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    AdmissionLease lease = m_deps.workAdmissionGate->tryAcquireWork();
    if (!lease) {
        co_return refused(AppExceptionX::heldForUpdate(m_deps.run.tr()));
    }
    // Read now because the request is moved away on the next line, and the error path below still
    // needs the answer.
    const bool vault = request.isVaultDownload();
    // caught turns an exception into a value, so the lease is released on the failing path as well
    // as on the good one.
    const Caught<Result<DownloadEntity>> routed = co_await caught(checkAndRoute(std::move(request)));
    lease->release();
    // Success here only means that nothing was thrown. The Result inside may still be a refusal,
    // and it is passed on unchanged.
    if (routed.isSuccess()) {
        co_return routed.dataOrThrow();
    }
    const std::exception_ptr error = routed.exceptionOrNull();
    // For a vault download the exception's own text goes neither to the log nor to the caller;
    // both get a fixed message.
    if (vault) {
        m_deps.run.write(LogLevel::error, QStringLiteral("Vault download failed: internal_error"));
        co_return refused(AppException::download(QStringLiteral("Vault download failed: internal_error")));
    }
    m_deps.run.write(LogLevel::error, QStringLiteral("❌ Download failed: ") + errorText(error));
    co_return refused(AppException::download(QStringLiteral("Download failed: ") +
                                             AppExceptionX::readableMessage(error, m_deps.run.tr())));
}

QCoro::Task<Result<DownloadEntity>> StartDownloadUseCase::checkAndRoute(StartDownloadRequest request) {
    if (request.browserIntentId) {
        // A browser handoff carries the user's own trusted local setting,
        // never a value of its own.
        request.customPostprocessorArgs = m_deps.run.settings->postprocessorArguments();
    }
    const CookieBrowserChoice cookies = cookieBrowserFor(request);
    // Asked for queued starts too, so a request that would only wait in the queue is also refused
    // while dispatch is not allowed.
    const bool dispatchAllowed = co_await m_deps.dispatchGuard->allowsDispatch();
    if (!dispatchAllowed) {
        co_return refused(
            AppException::network(QStringLiteral("Wi-Fi-only mode requires a Wi-Fi connection."),
                                  std::nullopt, "wifi_only_required"));
    }
    if (request.startQueued && request.adaptiveOneShotRequest) {
        co_return refused(
            AppException::validation(QStringLiteral("A one-shot browser POST must start immediately")));
    }
    if (request.requireSubtitles) {
        // Blank codes do not count as a language: a list of "" and " " is refused, while "" and
        // "en" passes.
        const bool hasLanguage =
            std::any_of(request.subtitlesLanguages.begin(), request.subtitlesLanguages.end(),
                        [](const QString& language) { return !language.trimmed().isEmpty(); });
        if (!request.subtitlesEnabled || request.quality.mediaType != MediaType::video || !hasLanguage) {
            co_return refused(AppException::validation(
                QStringLiteral("Required subtitles need a subtitle-enabled video job and language")));
        }
    }
    // A handoff that arrives again gets the row its intent already has, whatever that row's
    // status, instead of a second one. This comes before the path and space checks, so a repeat
    // does not fail on them.
    if (request.browserIntentId) {
        auto repository = m_deps.run.repository;
        const auto existing = co_await repository->getDownloadByBrowserIntentId(*request.browserIntentId);
        // A failed lookup ends the start, since going on could create a second row for the same
        // intent.
        if (existing.isFailure()) {
            co_return Result<DownloadEntity>::failure(existing.exceptionOrNull());
        }
        if (const auto& row = existing.dataOrThrow()) {
            co_return Result<DownloadEntity>::success(*row);
        }
    }
    if (!Validators::isValidPath(request.savePath)) {
        // The rejected path is logged for ordinary downloads only; a vault path stays out of the
        // log.
        m_deps.run.write(LogLevel::error,
                         request.isVaultDownload()
                             ? QStringLiteral("Vault save path rejected by path validation")
                             : QStringLiteral("Save path rejected by path validation: ") + request.savePath);
        co_return refused(AppException::validation(QStringLiteral("Invalid save path")));
    }
    const auto space = co_await m_preflight.check(request);
    if (space.isFailure()) {
        co_return Result<DownloadEntity>::failure(space.exceptionOrNull());
    }
    // Detected only for a caller that did not carry it; every route reads the request's from here on.
    const VideoPlatform platform = request.sitePlatform();
    request.platform = platform;
    // A reference into request, so it must not be read after request has been moved into a route.
    const QString& locator = request.quality.encryptedUrl;
    const bool gallery = locator.startsWith(QStringLiteral("gallerydl:"));
    // Refused before any route is called, so no row is created for it.
    if (request.isVaultDownload() && gallery) {
        co_return refused(
            AppException::download(QStringLiteral("Gallery downloads cannot be saved directly to Vault"),
                                   std::nullopt, "vault_gallery_download_unsupported"));
    }
    // Has to be tested before the plain "ytdlp:" prefix, because "ytdlp:subtitle:en" starts with
    // both and would otherwise go to startYtdlp.
    if (locator.startsWith(QStringLiteral("ytdlp:subtitle:"))) {
        co_return co_await m_deps.subtitleRoute->call(std::move(request), cookies);
    }
    if (!gallery) {
        if (locator.startsWith(QStringLiteral("ytdlp:"))) {
            co_return co_await startYtdlp(std::move(request), cookies, platform);
        }
        m_deps.run.write(LogLevel::error,
                         QStringLiteral("❌ Legacy API quality selected — no longer supported"));
        co_return refused(
            AppException::download(QStringLiteral("Legacy API qualities are no longer supported. Please "
                                                  "re-extract the video to get updated quality "
                                                  "options.")));
    }
    co_return co_await m_deps.galleryRoute->call(std::move(request), cookies);
}

// Settles the format plan first, since both the FFmpeg check and the launch depend on it.
QCoro::Task<Result<DownloadEntity>> StartDownloadUseCase::startYtdlp(StartDownloadRequest request,
                                                                     CookieBrowserChoice cookies,
                                                                     VideoPlatform platform) {
    auto self = shared_from_this();
    bool preferKeptVp9 = false;
    // The device is probed only when the plan depends on the answer; otherwise the preference
    // stays false and the wait is saved.
    if (YtdlpFormatPlanning::needsDeviceProbe(request)) {
        preferKeptVp9 = co_await m_deps.keptVp9->keepsVp9();
    }
    YtdlpFormatPlan plan = YtdlpFormatPlanning::plan(request, platform, preferKeptVp9);
    // A queued start skips this check, so a missing FFmpeg does not stop its row from being
    // stored.
    if (!request.startQueued &&
        ytdlpRequestRequiresFfmpeg(request.quality.mediaType == MediaType::audio, plan.format)) {
        auto engine = m_deps.run.engine;
        if (!engine->ffmpegPath()) {
            m_deps.run.write(
                LogLevel::warning,
                QStringLiteral("🔧 [Download] FFmpeg missing for requested media processing — attempting "
                               "auto-repair before user-visible failure..."));
        }
        // Called even when a path is already known; the test above only decides whether the
        // warning is logged.
        const bool ffmpegReady = co_await engine->ensureFFmpegOrRepair();
        if (!ffmpegReady) {
            co_return refused(AppException::download(kFfmpegUnavailable));
        }
    }
    co_return co_await m_launch.launch(std::move(request), std::move(plan), std::move(cookies), platform);
}

} // namespace korvel
