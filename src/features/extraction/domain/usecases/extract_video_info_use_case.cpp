/*
 * Turns an extraction request into one VideoInfo or one failure, choosing the route by the
 * platform of the URL: published article media, TikWM, YouTube attempts, gallery-dl alone,
 * gallery-dl raced against yt-dlp, or yt-dlp with gallery-dl behind it. Requests with the same key
 * join one running job. Each job runs its route first, then tells the circuit breaker how it ended
 * and, after a failure, sends a report. The routes are coroutines that hold a shared pointer to
 * the object, so it outlives their suspensions; it must therefore be owned by a shared_ptr.
 */
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/circuit_breaker/circuit_breaker_outcomes.h"
#include "core/utils/json_variant.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/extraction/domain/extraction/gallery_video_info_builder.h"
#include "features/extraction/domain/usecases/first_settled.h"

#include <QElapsedTimer>

namespace korvel {


namespace {

using VideoResult = Result<VideoInfo>;

VideoResult downloadFailure(const QString& message, std::optional<QString> url = {})
{
    return VideoResult::failure(AppException::download(message, std::move(url)));
}

// Gives null both for an empty pointer and for an error of another type, so one test covers both
// cases.
const YtDlpException* asYtDlp(const std::exception_ptr& error)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const YtDlpException& e) {
        return &e;
    } catch (...) {
        return nullptr;
    }
}

// The message of an application error, else the error's text.
QString messageOf(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (...) {
        return errorText(error);
    }
}

// The comparison is case-sensitive: callers lower-case the text first, and the needles must be
// written in lower case.
bool containsAny(const QString& text, const QStringList& needles)
{
    return std::any_of(needles.cbegin(), needles.cend(), [&text](const QString& n) { return text.contains(n); });
}

// A failure has no media of any type. Only the quality list is searched, so gallery items that
// have no quality of their own do not count.
bool hasMediaType(const VideoResult& result, MediaType type)
{
    const auto data = result.dataOrNull();
    return data && std::any_of(data->availableQualities.cbegin(), data->availableQualities.cend(),
                               [type](const Quality& q) { return q.mediaType == type; });
}

// Sites where gallery-dl and yt-dlp are started side by side. Facebook videos are the exception,
// which runDispatch takes out before the race.
bool isGallerySite(VideoPlatform site)
{
    switch (site) {
    case VideoPlatform::instagram:
    case VideoPlatform::pinterest:
    case VideoPlatform::twitter:
    case VideoPlatform::reddit:
    case VideoPlatform::tiktok:
    case VideoPlatform::facebook:
        return true;
    default:
        return false;
    }
}

// Sites where gallery-dl gets a turn after yt-dlp has come back empty or failed. The set differs
// from isGallerySite: TikTok is missing, while LinkedIn, Threads and unknown sites are added.
// YouTube is in neither, so its failures come straight from yt-dlp.
bool isGalleryDlFallbackSite(VideoPlatform site)
{
    switch (site) {
    case VideoPlatform::instagram:
    case VideoPlatform::facebook:
    case VideoPlatform::twitter:
    case VideoPlatform::reddit:
    case VideoPlatform::pinterest:
    case VideoPlatform::linkedin:
    case VideoPlatform::threads:
    case VideoPlatform::unknown:
        return true;
    default:
        return false;
    }
}

bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// The media with the site of its URL: the request's when the media kept the
// requested URL, else the one its own URL names.
VideoResult withUrlPlatform(VideoInfo info, const ExtractionRequest& request)
{
    // An article result carries the page's URL and so keeps the platform of the request. The
    // dereference relies on `call` having filled in the platform.
    info.urlPlatform = info.url == request.url ? *request.platform : PlatformDetector::detectPlatform(info.url);
    return VideoResult::success(std::move(info));
}

void stop(const std::shared_ptr<ProcessCancellation>& cancellation)
{
    if (cancellation)
        cancellation->cancel();
}

ExtractVideoInfoUseCase::Dependencies withRequiredPorts(ExtractVideoInfoUseCase::Dependencies deps)
{
    const char* owner = "ExtractVideoInfoUseCase";
    deps.ytdlp = requiredPort(std::move(deps.ytdlp), owner, "YtDlpDataSource");
    deps.galleryDl = requiredPort(std::move(deps.galleryDl), owner, "GalleryDlExtractor");
    deps.circuitBreaker = requiredPort(std::move(deps.circuitBreaker), owner, "CircuitBreakerService");
    deps.policies = requiredPort(std::move(deps.policies), owner, "ExtractionRuntimePolicies");
    deps.cookieSources = requiredPort(std::move(deps.cookieSources), owner, "ExtractionCookieSources");
    deps.failureReports = requiredPort(std::move(deps.failureReports), owner, "ExtractionFailureReports");
    deps.articleMetadata = requiredPort(std::move(deps.articleMetadata), owner, "ArticleMetadataSource");
    deps.timers = requiredPort(std::move(deps.timers), owner, "TimerSource");
    return deps;
}

} // namespace

std::shared_ptr<ExtractVideoInfoUseCase> ExtractVideoInfoUseCase::create(Dependencies dependencies)
{
    return std::shared_ptr<ExtractVideoInfoUseCase>(new ExtractVideoInfoUseCase(std::move(dependencies)));
}

// The builder's arguments read m_deps, so m_deps must stay declared before m_builder: members are
// initialised in declaration order. The lambda holds its own pointer to the policies instead of
// capturing `this`.
ExtractVideoInfoUseCase::ExtractVideoInfoUseCase(Dependencies dependencies)
    : m_deps(withRequiredPorts(std::move(dependencies)))
    , m_builder(m_deps.tr, [policies = m_deps.policies](const QString& url) { return policies->isHlsManifest(url); })
{
}

QCoro::Task<Result<VideoInfo>> ExtractVideoInfoUseCase::call(ExtractionRequest request)
{
    // Detected here only for a caller that did not carry it; every route reads the request's.
    if (!request.platform)
        request.platform = PlatformDetector::detectPlatform(request.url);
    appLogger().debug(QStringLiteral("🔧 [Extract] Local engine: ") + request.engineName());
    // Taken while the request is still whole; the lambda below moves it away.
    const QString key = request.key();
    if (m_inFlight.isRunning(key))
        appLogger().debug(QStringLiteral("[Extract] Reusing in-flight extraction"));
    // The object is handed to the coroutine as a parameter, which lives in the coroutine's frame.
    // A capture alone would last only as long as the lambda, not until the run has ended.
    return m_inFlight.join(key, [self = shared_from_this(), request = std::move(request)]() mutable {
        return dispatchExtraction(self, std::move(request));
    });
}

// Wraps the chosen route with the bookkeeping that must happen once per job, however many callers
// joined it. The routes themselves never touch the breaker, so a tool that fails before another
// one succeeds leaves no mark on it.
QCoro::Task<Result<VideoInfo>> ExtractVideoInfoUseCase::dispatchExtraction(std::shared_ptr<ExtractVideoInfoUseCase> self,
                                                                           ExtractionRequest request)
{
    VideoResult result = co_await self->runDispatch(request);
    const QString site = name(*request.platform);
    // The breaker key comes from the URL, not from the platform name used for logs and reports.
    const QString breakerKey = PlatformDetector::circuitKey(request.url);
    if (result.isSuccess()) {
        self->m_deps.circuitBreaker->recordSuccess(breakerKey);
        co_return withUrlPlatform(result.dataOrThrow(), request);
    }
    const auto error = result.exceptionOrNull();
    // Only failures that speak against the site count towards opening its breaker. A private
    // video, for example, says nothing about whether the next URL of that site will work.
    if (classifySeverity(error) == ExtractionFailureSeverity::platformBroken) {
        self->m_deps.circuitBreaker->recordFailure(breakerKey);
    } else {
        appLogger().info(QStringLiteral("⚪ [CircuitBreaker] ") + site + QStringLiteral(" failure ignored (user-induced: ")
                         + errorText(error) + QLatin1Char(')'));
        // This failure is not counted, but the breaker still has to hear that the run is over.
        self->settleProbeAfterUserInducedFailure(breakerKey, error);
    }
    // Sent for both kinds of failure, after the breaker is settled.
    self->emitExtractionFailureTelemetry(request, site, error);
    co_return result;
}

// The order of the tests is the routing rule: each branch either ends the run or narrows what the
// later ones can meet. It relies on the platform having been filled in by `call`.
QCoro::Task<Result<VideoInfo>> ExtractVideoInfoUseCase::runDispatch(ExtractionRequest request)
{
    const VideoPlatform site = *request.platform;
    // An unknown site may be an ordinary page with published media, so the page is read first. A
    // URL that already names a media file or manifest has no page to read and skips this.
    if (site == VideoPlatform::unknown && !ArticleCandidates::looksLikeDirectMediaUrl(request.url)) {
        auto article = co_await extractFromArticle(request);
        // A value is final even when it holds a failure; only an empty optional lets the run go on
        // to the extractors.
        if (article)
            co_return std::move(*article);
    }
    const bool tiktokPhoto = site == VideoPlatform::tiktok && PlatformDetector::isTikTokPhotoUrl(request.url);
    // TikWM gets the first try for TikTok posts that are not photo URLs. Its failure is logged and
    // dropped, and the run then reaches the parallel race below, since TikTok is a gallery site.
    if (site == VideoPlatform::tiktok && !tiktokPhoto) {
        VideoResult resolved = co_await extractWithTikwm(request.url, request.proxyUrl);
        if (resolved.isSuccess())
            co_return resolved;
        appLogger().info(QStringLiteral("[TikTok] TikWM did not resolve this URL; falling through to the local "
                                        "extractor pipeline"));
    }
    if (site == VideoPlatform::youtube)
        co_return co_await extractWithClientFallback(request);
    // Photo URLs go to gallery-dl alone. Nothing races it, so there is no cancellation to pass,
    // and its failure is the final answer.
    if (tiktokPhoto) {
        appLogger().info(QStringLiteral("[TikTok] Photo URL routed to gallery-dl image path"));
        co_return co_await extractWithGalleryDl(request.url, request.cookiesFile, request.cookiesFromBrowser,
                                                request.proxyUrl, nullptr);
    }
    // Facebook videos skip the race and go to yt-dlp first. Facebook is also a fallback site, so
    // gallery-dl is still tried if yt-dlp fails.
    const bool facebookVideo = site == VideoPlatform::facebook
                               && PlatformDetector::detectFacebookMediaType(request.url) == FacebookMediaType::video;
    if (isGallerySite(site) && !facebookVideo)
        co_return co_await extractWithParallelGalleryDl(request);
    YtdlpRoute route = YtdlpRoute::of(request);
    co_return co_await extractWithYtdlp(route);
}

// Copies only what the request decides. Time limit, YouTube attempt, cancellation and the fallback
// switch keep their defaults until a caller sets them.
ExtractVideoInfoUseCase::YtdlpRoute ExtractVideoInfoUseCase::YtdlpRoute::of(const ExtractionRequest& request)
{
    YtdlpRoute route;
    route.url = request.url;
    route.platform = request.platform.value_or(VideoPlatform::unknown);
    route.cookiesFile = request.cookiesFile;
    route.cookiesFromBrowser = request.cookiesFromBrowser;
    route.proxyUrl = request.proxyUrl;
    route.stopOnLoginRequired = request.stopOnLoginRequired;
    return route;
}

// Runs yt-dlp once and sorts the outcome into four cases: a built result, an answer with nothing
// usable, a YtDlpException, and any other error. The last three may go on to gallery-dl, and each
// keeps its own yt-dlp failure to return if that does not help.
QCoro::Task<Result<VideoInfo>> ExtractVideoInfoUseCase::extractWithYtdlp(YtdlpRoute route)
{
    auto self = shared_from_this();
    appLogger().info(QStringLiteral("🔍 [yt-dlp] Extracting: ") + route.url);
    const bool hasCookies = route.cookiesFile.has_value() || route.cookiesFromBrowser.has_value();
    YtDlpExtractOptions options;
    options.cookiesFile = route.cookiesFile;
    options.cookiesFromBrowser = route.cookiesFromBrowser;
    options.proxyUrl = route.proxyUrl;
    options.timeoutSecs = route.timeoutSecs;
    options.youtubeAttempt = route.youtubeAttempt;
    options.allowCookieSnapshot = route.allowCookieSnapshot;
    options.cancellation = route.cancellation;
    auto extraction = m_deps.ytdlp->extractInfo(route.url, options);
    // `caught` turns a thrown error into a value, so the code below can await gallery-dl while
    // handling it; co_await is not allowed inside a catch block.
    const Caught<YtDlpVideoInfo> info = co_await caught(std::move(extraction));
    const bool extracted = info.isSuccess();
    const std::optional<VideoResult> built =
        extracted ? m_builder.build(route.url, route.platform, info.dataOrThrow()) : std::nullopt;
    const std::exception_ptr unexpected = info.exceptionOrNull();
    const std::optional<YtDlpException> failure = errorAs<YtDlpException>(unexpected);

    // The builder may also return a failure of its own. That one is final too and does not lead to
    // gallery-dl; only a success is worth remembering the browser's cookies for.
    if (built) {
        if (built->isSuccess())
            m_deps.cookieSources->remember(route.url, route.cookiesFromBrowser);
        co_return *built;
    }
    const VideoPlatform site = route.platform;
    // Both conditions are needed: the site must be one gallery-dl may follow on, and the caller
    // must not have gallery-dl running already or have ruled it out.
    const bool mayFallBack = !route.skipGalleryDlFallback && isGalleryDlFallbackSite(site);
    if (extracted) {
        // If gallery-dl fails as well, this failure is returned and gallery-dl's own error is
        // dropped. Its wording contains "no downloadable content", one of the phrases
        // classifySeverity looks for.
        const VideoResult none = downloadFailure(QStringLiteral("No downloadable content found at this URL"));
        if (!mayFallBack)
            co_return none;
        appLogger().info(QStringLiteral("🖼️ [gallery-dl] yt-dlp had no formats, trying gallery-dl..."));
        VideoResult gallery = co_await extractWithGalleryDl(route.url, route.cookiesFile, route.cookiesFromBrowser,
                                                            route.proxyUrl, route.cancellation);
        co_return gallery.isSuccess() ? gallery : none;
    }
    // The checks below run from final to recoverable. Membership, a requested stop at login and a
    // missing Facebook session each end the run before gallery-dl is started, as the person has to
    // act first.
    if (failure) {
        appLogger().warning(QStringLiteral("⚠️ [yt-dlp] Extraction failed: ") + failure->message());
        const VideoResult asFailure = VideoResult::failure(*failure);
        if (m_deps.policies->isMembershipRequired(failure->message()))
            co_return asFailure;
        if (route.stopOnLoginRequired && failure->type() == YtDlpErrorType::loginRequired) {
            appLogger().info(QStringLiteral("[yt-dlp] Login required on primary attempt; skipping browser cookie and "
                                            "player-client fallback for first-login prompt."));
            co_return asFailure;
        }
        // Replaces yt-dlp's parser message with one that tells the person what to do.
        if (isFacebookCookieRequiredFailure(route.url, failure->message(), hasCookies)) {
            appLogger().warning(QStringLiteral("🍪 [Facebook] Cannot parse data ")
                                + (hasCookies ? QStringLiteral("with cookies but extractor still flagged auth")
                                              : QStringLiteral("without a usable session"))
                                + QStringLiteral(". Prompting user to login/import cookies."));
            co_return downloadFailure(QStringLiteral("Facebook login required — open the page in the built-in browser "
                                                     "and sign in, then play the video."));
        }
        if (!mayFallBack)
            co_return asFailure;
        appLogger().info(QStringLiteral("🖼️ [gallery-dl] yt-dlp failed, trying gallery-dl fallback..."));
        VideoResult gallery = co_await extractWithGalleryDl(route.url, route.cookiesFile, route.cookiesFromBrowser,
                                                            route.proxyUrl, route.cancellation);
        // A login demand from gallery-dl replaces yt-dlp's failure, since the person can act on
        // it. Other gallery-dl errors are dropped in favour of the first failure.
        co_return gallery.isSuccess() || isLoginRequiredResult(gallery) ? gallery : asFailure;
    }
    // Reached only for errors that are not a YtDlpException, so there is no error type to decide
    // by.
    appLogger().error(QStringLiteral("❌ [yt-dlp] Unexpected error"), LogError(unexpected), currentStackTrace());
    const QString message = readable(unexpected);
    // The test reads the raw error text, while the failure carries the readable one, whose wording
    // may differ.
    if (m_deps.policies->isMembershipRequired(errorText(unexpected)))
        co_return downloadFailure(message);
    const VideoResult networkFailure =
        VideoResult::failure(AppException::network(QStringLiteral("yt-dlp error: ") + message));
    if (!mayFallBack)
        co_return networkFailure;
    appLogger().info(QStringLiteral("🖼️ [gallery-dl] yt-dlp errored, trying gallery-dl fallback..."));
    VideoResult gallery = co_await extractWithGalleryDl(route.url, route.cookiesFile, route.cookiesFromBrowser,
                                                        route.proxyUrl, route.cancellation);
    co_return gallery.isSuccess() || isLoginRequiredResult(gallery) ? gallery : networkFailure;
}

// Runs one attempt and pairs its result with an error code, which is empty exactly when the
// attempt succeeded. The outcome is emitted for successes and failures alike, so a run with a
// retry emits two.
QCoro::Task<std::pair<Result<VideoInfo>, std::optional<DownloadErrorCode>>>
ExtractVideoInfoUseCase::runYouTubeAttempt(ExtractionRequest request, YouTubeAttempt attempt,
                                           bool stopOnLoginRequired)
{
    auto self = shared_from_this();
    QElapsedTimer stopwatch;
    stopwatch.start();
    YtdlpRoute route = YtdlpRoute::of(request);
    route.stopOnLoginRequired = stopOnLoginRequired;
    // Each attempt gets its own limit of 60 seconds, so a retry starts with a full one.
    route.timeoutSecs = 60;
    route.youtubeAttempt = attempt;
    route.allowCookieSnapshot = attempt.allowCookieSnapshot;
    VideoResult result = co_await extractWithYtdlp(route);
    std::optional<DownloadErrorCode> code;
    if (result.isFailure()) {
        const auto error = result.exceptionOrNull();
        // The code is worked out from the error's text; a failure without an error is classified
        // from an empty string.
        code = m_deps.policies->classifyMessage(error ? errorText(error) : QString());
    }
    // Must come after the extraction, whose result, code and elapsed time it passes on. Missing
    // analysis facts become an empty map.
    m_deps.ytdlp->emitYouTubeAttemptOutcome(
        attempt, result.isSuccess(), code, stopwatch.elapsed(),
        m_deps.ytdlp->takeAnalysisFacts(request.url).value_or(QVariantMap()));
    co_return std::make_pair(std::move(result), code);
}

// Makes at most two attempts. The policy picks the first and, from its error code and whether a
// cookies file is named, decides if a second is worthwhile. The rest of the method chooses which
// failure to show when both have failed.
QCoro::Task<Result<VideoInfo>> ExtractVideoInfoUseCase::extractWithClientFallback(ExtractionRequest request)
{
    auto self = shared_from_this();
    auto resolving = m_deps.ytdlp->resolveYouTubeAttemptPolicy();
    const YouTubeAttemptPolicy policy = co_await std::move(resolving);
    const YouTubeAttempt first = policy.initialAttempt(false);
    auto firstOutcome = co_await runYouTubeAttempt(request, first, request.stopOnLoginRequired);
    const VideoResult firstResult = firstOutcome.first;
    const auto firstCode = firstOutcome.second;
    if (firstResult.isSuccess())
        co_return firstResult;
    const DownloadErrorCode firstError = firstCode.value_or(DownloadErrorCode::unknown);
    // A blank cookies path counts as no cookies file.
    const auto retry = policy.retryAfter(first, firstError, hasText(request.cookiesFile));
    if (!retry)
        co_return firstResult;
    appLogger().warning(QStringLiteral("[yt-dlp] YouTube auth-mode retry: ") + toString(first.authMode)
                        + QStringLiteral("->") + toString(retry->authMode) + QStringLiteral(" error=")
                        + toString(firstError));
    auto retryOutcome = co_await runYouTubeAttempt(request, *retry, false);
    const VideoResult retryResult = retryOutcome.first;
    const auto retryCode = retryOutcome.second;
    if (retryResult.isSuccess())
        co_return retryResult;
    const DownloadErrorCode retryError = retryCode.value_or(DownloadErrorCode::unknown);
    const auto* retryYtDlp = asYtDlp(retryResult.exceptionOrNull());
    // The retry told nothing: neither its text nor its yt-dlp error type could be classified. The
    // first failure is the more useful one.
    const bool unclassified = retryError == DownloadErrorCode::unknown
                              && (!retryYtDlp || retryYtDlp->type() == YtDlpErrorType::unknown);
    // The retry dropped the session, so its login demand may only reflect that. If a signed-in
    // attempt fails with a timeout and the anonymous retry asks for a login, the timeout is
    // returned.
    const bool anonymousArtifact = first.authMode == YouTubeAuthMode::authenticated
                                   && retry->authMode == YouTubeAuthMode::anonymous
                                   && retryError == DownloadErrorCode::loginRequired;
    if (unclassified || anonymousArtifact) {
        appLogger().info(QStringLiteral("[yt-dlp] Preserving ") + toString(firstError)
                         + QStringLiteral("; opposite auth mode produced retry artifact ") + toString(retryError)
                         + QLatin1Char('.'));
        co_return firstResult;
    }
    co_return retryResult;
}

namespace {
// Call only once the value has settled. A run that ended by throwing has no value, and its error
// becomes an ordinary failure here.
Result<VideoInfo> settledResult(const std::shared_ptr<AsyncValue<Result<VideoInfo>>>& value)
{
    if (value->value())
        return *value->value();
    return Result<VideoInfo>::failure(value->error());
}
} // namespace

// Starts both tools and settles on one result. yt-dlp is preferred for video and gallery-dl for
// images, so the tool that finishes first does not simply win: a success gives the other a limited
// time to answer, while a failure waits for the other without a limit set here.
QCoro::Task<Result<VideoInfo>> ExtractVideoInfoUseCase::extractWithParallelGalleryDl(ExtractionRequest request)
{
    auto self = shared_from_this();
    const VideoPlatform site = *request.platform;
    // Each run has its own cancellation, so that the loser can be stopped without touching the
    // winner.
    auto galleryStop = ProcessCancellation::create();
    auto ytdlpStop = ProcessCancellation::create();
    auto gallery = std::make_shared<SharedResult>(extractWithGalleryDl(
        request.url, request.cookiesFile, request.cookiesFromBrowser, request.proxyUrl, galleryStop));
    YtdlpRoute route = YtdlpRoute::of(request);
    // gallery-dl is already running beside it. Without this, a failing yt-dlp run would start
    // gallery-dl a second time for the same URL.
    route.skipGalleryDlFallback = true;
    route.cancellation = ytdlpStop;
    auto ytdlp = std::make_shared<SharedResult>(extractWithYtdlp(route));

    std::vector<std::shared_ptr<SharedResult>> both{gallery, ytdlp};
    co_await waitForFirstSettled(both, *m_deps.timers);
    // yt-dlp is looked at first, so its branch is taken when both have settled by now.
    if (!ytdlp->isLoading()) {
        VideoResult ytdlpResult = settledResult(ytdlp);
        if (ytdlpResult.isSuccess())
            co_return co_await preferGalleryImageIfReady(request.url, site, ytdlpResult, gallery, galleryStop);
        VideoResult galleryResult = co_await gallery->future();
        co_return resolveParallelResults(ytdlpResult, galleryResult);
    }
    VideoResult galleryResult = settledResult(gallery);
    // With gallery-dl out, nothing is gained by a time limit: yt-dlp's answer decides.
    if (galleryResult.isFailure()) {
        VideoResult ytdlpResult = co_await ytdlp->future();
        co_return resolveParallelResults(ytdlpResult, galleryResult);
    }
    // gallery-dl has succeeded first. How long yt-dlp may still take depends on what was found: a
    // TikTok or Pinterest result with video and no image gets that site's own wait, anything else
    // the usual grace. A Pinterest result with both a video and an image therefore gets the usual
    // grace.
    const bool videoOnly = hasMediaType(galleryResult, MediaType::video) && !hasMediaType(galleryResult, MediaType::image);
    Microseconds wait = m_deps.preferredGrace;
    if (videoOnly && site == VideoPlatform::tiktok)
        wait = m_deps.longWait;
    else if (videoOnly && site == VideoPlatform::pinterest)
        wait = m_deps.pinterestVideoWait;
    std::vector<std::shared_ptr<SharedResult>> pending{ytdlp};
    const bool answered = co_await waitForFirstSettled(pending, *m_deps.timers, wait);
    if (answered) {
        VideoResult ytdlpResult = settledResult(ytdlp);
        // A yt-dlp success in time replaces the gallery-dl result; a yt-dlp failure leaves it
        // standing.
        co_return ytdlpResult.isSuccess() ? ytdlpResult : galleryResult;
    }
    // The result no longer depends on yt-dlp, so its run is stopped rather than left to finish
    // unheard.
    stop(ytdlpStop);
    if (videoOnly && site == VideoPlatform::tiktok)
        appLogger().info(QStringLiteral("[parallel] TikTok: yt-dlp did not answer within 15 s; keeping gallery-dl"));
    else
        appLogger().info(QStringLiteral("[parallel] gallery-dl result ready; yt-dlp preference grace expired"));
    co_return galleryResult;
}

// Called once yt-dlp has succeeded. If that result has no image, gallery-dl gets a limited time to
// supply one, because the post may consist of pictures that yt-dlp answered with other media. In
// every other case yt-dlp's result stands.
QCoro::Task<Result<VideoInfo>> ExtractVideoInfoUseCase::preferGalleryImageIfReady(
    QString url, VideoPlatform site, Result<VideoInfo> ytdlpResult, std::shared_ptr<SharedResult> galleryDl,
    std::shared_ptr<ProcessCancellation> galleryStop)
{
    auto self = shared_from_this();
    if (!hasMediaType(ytdlpResult, MediaType::image) && isGallerySite(site)) {
        // A TikTok URL without "/video/" does not show that the post is a video, so gallery-dl
        // gets the long wait there.
        const bool tiktokPost = site == VideoPlatform::tiktok && !url.contains(QStringLiteral("/video/"));
        std::vector<std::shared_ptr<SharedResult>> pending{galleryDl};
        const bool settled =
            co_await waitForFirstSettled(pending, *m_deps.timers, tiktokPost ? m_deps.longWait : m_deps.preferredGrace);
        if (settled) {
            VideoResult galleryResult = settledResult(galleryDl);
            // Success alone is not enough: a gallery-dl result with only video has no advantage
            // over the one already in hand.
            if (galleryResult.isSuccess() && hasMediaType(galleryResult, MediaType::image)) {
                appLogger().info(QStringLiteral("[parallel] gallery-dl image result preferred over yt-dlp media result"));
                co_return galleryResult;
            }
        }
    }
    // This also covers the case where no wait was made because yt-dlp had an image. A settled run
    // has nothing left to stop.
    if (galleryDl->isLoading())
        stop(galleryStop);
    co_return ytdlpResult;
}

// Both callers pass at least one failure. A gallery-dl success wins; if both failed, a login
// demand from gallery-dl wins, since the person can act on it. Otherwise yt-dlp's result is
// returned, be it a success or a failure.
Result<VideoInfo> ExtractVideoInfoUseCase::resolveParallelResults(const Result<VideoInfo>& ytdlp,
                                                                  const Result<VideoInfo>& galleryDl)
{
    if (galleryDl.isSuccess())
        return galleryDl;
    if (ytdlp.isFailure() && isLoginRequiredResult(galleryDl))
        return galleryDl;
    return ytdlp;
}

bool ExtractVideoInfoUseCase::isLoginRequiredResult(const Result<VideoInfo>& result)
{
    if (result.isSuccess())
        return false;
    const auto error = result.exceptionOrNull();
    // For yt-dlp errors the type decides and the text is not read. The gallery-dl failures made in
    // extractWithGalleryDl have no such type, so their lower-cased message is searched:
    // "gallery-dl: redirect to login page" counts.
    if (const auto* ytdlp = asYtDlp(error))
        return ytdlp->type() == YtDlpErrorType::loginRequired;
    const QString message = messageOf(error).toLower();
    return message.contains(QStringLiteral("login required")) || message.contains(QStringLiteral("login page"));
}

// Ends the tool's own errors as download failures, so callers can compare results without catching
// them. The "gallery-dl" prefixes tell these failures apart from yt-dlp's.
QCoro::Task<Result<VideoInfo>> ExtractVideoInfoUseCase::extractWithGalleryDl(
    QString url, std::optional<QString> cookiesFile, std::optional<QString> cookiesFromBrowser,
    std::optional<QString> proxyUrl, std::shared_ptr<ProcessCancellation> cancellation)
{
    auto self = shared_from_this();
    auto availability = m_deps.galleryDl->isAvailable();
    const bool available = co_await std::move(availability);
    // A missing tool is an ordinary failure. Callers that already hold a yt-dlp failure then
    // return that one instead of this message.
    if (!available) {
        appLogger().debug(QStringLiteral("[gallery-dl] Binary not available, skipping fallback"));
        co_return downloadFailure(QStringLiteral("gallery-dl not available"));
    }
    // A blank proxy setting is passed on as none.
    auto extraction = m_deps.galleryDl->extractInfo(url, cookiesFile, cookiesFromBrowser,
                                                    hasText(proxyUrl) ? proxyUrl : std::nullopt, cancellation);
    const Caught<GalleryDlInfo> info = co_await caught(std::move(extraction));
    // The build may still fail, namely when the answer holds no downloadable content.
    if (info.isSuccess())
        co_return GalleryVideoInfoBuilder::build(url, info.dataOrThrow());
    const std::exception_ptr unexpected = info.exceptionOrNull();
    // The tool's own error type is expected and logged quietly; any other error is logged with a
    // stack trace.
    if (const std::optional<GalleryDlException> e = errorAs<GalleryDlException>(unexpected)) {
        appLogger().debug(QStringLiteral("[gallery-dl] Fallback failed: ") + e->message());
        co_return downloadFailure(QStringLiteral("gallery-dl: ") + e->message());
    }
    appLogger().error(QStringLiteral("[gallery-dl] Unexpected error"), LogError(unexpected), currentStackTrace());
    co_return downloadFailure(QStringLiteral("gallery-dl error: ") + readable(unexpected));
}

QCoro::Task<Result<VideoInfo>> ExtractVideoInfoUseCase::extractWithTikwm(QString url, std::optional<QString> proxyUrl)
{
    auto self = shared_from_this();
    appLogger().info(QStringLiteral("[TikTok] Resolving media receipts through TikWM"));
    const Caught<GalleryDlInfo> info =
        co_await caught(m_deps.galleryDl->resolveTikTokInfo(url, hasText(proxyUrl) ? proxyUrl : std::nullopt));
    if (info.isSuccess())
        co_return GalleryVideoInfoBuilder::build(url, info.dataOrThrow());
    const QString text = errorText(info.exceptionOrNull());
    // Only the log line is cut at 200 characters; the failure keeps the full text.
    appLogger().warning(QStringLiteral("[TikTok] TikWM resolver unavailable: ") + truncateForTelemetry(text, 200));
    co_return downloadFailure(QStringLiteral("TikWM could not resolve this TikTok URL: ") + text);
}

// Has three outcomes. An empty optional sends the caller on to the extractors, a success is the
// article's media, and a failure ends the run. Candidates are tried one after another in the order
// `select` returned them, up to the first success.
QCoro::Task<std::optional<Result<VideoInfo>>> ExtractVideoInfoUseCase::extractFromArticle(ExtractionRequest request)
{
    auto self = shared_from_this();
    auto loading = m_deps.articleMetadata->load(request.url, request.proxyUrl);
    const ArticleVisualMetadata metadata = co_await std::move(loading);
    if (metadata.structuredMedia.isEmpty())
        co_return std::nullopt;
    const auto selected = ArticleCandidates::select(metadata.structuredMedia, request.preferredResolvedMediaUrl,
                                                    request.sourcePageTitle);
    // The page does publish media, but none that fits the request. This is final, because going on
    // could return something other than what was selected.
    if (selected.isEmpty())
        co_return downloadFailure(QStringLiteral("The selected article media could not be refreshed"), request.url);
    std::optional<VideoResult> last;
    // Taken by value, so that gaps can be filled from the page's metadata without changing the
    // selected list.
    for (StructuredArticleMediaCandidate candidate : selected) {
        if (!candidate.name)
            candidate.name = metadata.title;
        if (!candidate.description)
            candidate.description = metadata.description;
        if (!candidate.thumbnailUrl)
            candidate.thumbnailUrl = metadata.thumbnailUrl;
        VideoResult result = co_await extractStructuredArticleCandidate(request, candidate);
        if (result.isSuccess())
            co_return result;
        last = std::move(result);
    }
    // The caller named one media URL, so another extractor's find would not be a valid substitute.
    // `last` holds a value here: the list was not empty, and each pass either returned or set it.
    if (hasText(request.preferredResolvedMediaUrl))
        co_return last;
    appLogger().info(QStringLiteral("[Structured article] Published media candidates failed; continuing with the "
                                    "existing extractor pipeline"));
    co_return std::nullopt;
}

// Extracts the media URL of one candidate through yt-dlp and then relabels the result, so that to
// the application it belongs to the article page.
QCoro::Task<Result<VideoInfo>>
ExtractVideoInfoUseCase::extractStructuredArticleCandidate(ExtractionRequest request,
                                                           StructuredArticleMediaCandidate candidate)
{
    auto self = shared_from_this();
    // Done before the extraction, because the builder asks these same policies whether a URL is an
    // HLS manifest.
    m_deps.policies->stampPageContext(candidate.contentUrl, request.url, candidate.name, candidate.thumbnailUrl,
                                      ArticleCandidates::isAdaptiveManifest(candidate.contentUrl));
    YtdlpRoute route = YtdlpRoute::of(request);
    // Cookies and proxy stay those of the page request, but URL and platform are the media's own.
    route.url = candidate.contentUrl;
    route.platform = PlatformDetector::detectPlatform(candidate.contentUrl);
    // A bare media host is often an unknown site, which allows the fallback. Without this flag,
    // each failing candidate could start gallery-dl before the next one is tried.
    route.skipGalleryDlFallback = true;
    VideoResult result = co_await extractWithYtdlp(route);
    if (!result.isSuccess())
        co_return result;
    VideoInfo info = result.dataOrThrow();
    // The page's text wins over the extracted one, trimmed, unless it is missing or blank. A name
    // "  Launch  " over an extracted "clip" gives "Launch"; a name of spaces leaves "clip".
    const auto applied = [](const std::optional<QString>& value, const std::optional<QString>& extracted) {
        return hasText(value) ? std::optional<QString>(value->trimmed()) : extracted;
    };
    // With the page's URL back in place, withUrlPlatform assigns the platform of the request. The
    // media URL stays readable in resolvedMediaUrl.
    info.url = request.url;
    info.resolvedMediaUrl = candidate.contentUrl;
    info.title = applied(candidate.name, info.title).value_or(info.title);
    info.description = applied(candidate.description, info.description);
    info.thumbnail = applied(candidate.thumbnailUrl, info.thumbnail);
    // The cast cuts towards zero, so 90.7 seconds become 90.
    if (candidate.duration)
        info.duration = std::chrono::duration_cast<std::chrono::seconds>(*candidate.duration);
    co_return VideoResult::success(std::move(info));
}

// Decides whether a failure counts against the site. The yt-dlp error type is asked first, the
// text only when there is no type or it is unknown. What nothing recognises, even a missing error,
// counts as a broken platform.
ExtractionFailureSeverity ExtractVideoInfoUseCase::classifySeverity(const std::exception_ptr& error)
{
    if (!error)
        return ExtractionFailureSeverity::platformBroken;
    if (const auto* ytdlp = asYtDlp(error)) {
        switch (ytdlp->type()) {
        case YtDlpErrorType::networkError:
        case YtDlpErrorType::rateLimited:
        case YtDlpErrorType::timeout:
        case YtDlpErrorType::botWall:
            return ExtractionFailureSeverity::platformBroken;
        // Leaves the switch to be judged by its text below.
        case YtDlpErrorType::unknown:
            break;
        default:
            return ExtractionFailureSeverity::userInduced;
        }
    }
    const QString text = errorText(error).toLower();
    // Must come before the list. "Sign in to confirm you're not a bot" also contains "sign in to
    // confirm", which would make it user-induced.
    if (text.contains(QStringLiteral("not a bot")))
        return ExtractionFailureSeverity::platformBroken;
    static const QStringList userInduced{
        "sign in to confirm",     "login required",    "use --cookies",
        "cookies-from-browser",   "requested format is not available",
        "video unavailable",      "this video is unavailable",
        "private video",          "this video is private",
        "this video has been removed",
        "age-restricted",         "members-only",      "geo-restricted",
        "not available in your country",
        "circuit breaker open",   "cannot parse data", "no downloadable content"};
    return containsAny(text, userInduced) ? ExtractionFailureSeverity::userInduced
                                          : ExtractionFailureSeverity::platformBroken;
}

// Tells the breaker about a run that dispatchExtraction did not count as a failure. Error types
// that show the site gave a definite answer are recorded by name; most others only release the
// probe.
void ExtractVideoInfoUseCase::settleProbeAfterUserInducedFailure(const QString& key, const std::exception_ptr& error)
{
    auto& breaker = *m_deps.circuitBreaker;
    if (const auto* ytdlp = asYtDlp(error)) {
        switch (ytdlp->type()) {
        case YtDlpErrorType::notFound:
        case YtDlpErrorType::geoRestricted:
        case YtDlpErrorType::loginRequired:
        case YtDlpErrorType::ageRestricted:
        case YtDlpErrorType::formatNotAvailable:
        case YtDlpErrorType::accessDenied:
        case YtDlpErrorType::contentUnavailable:
        case YtDlpErrorType::browserContextRequired:
            breaker.recordParserFailure(key, toString(ytdlp->type()));
            return;
        // An error raised by an open breaker leaves the breaker untouched, and the text test at
        // the end does the same for errors without a type.
        case YtDlpErrorType::circuitBreakerOpen:
            return;
        default:
            breaker.releaseProbe(key);
            return;
        }
    }
    if (!errorText(error).toLower().contains(QStringLiteral("circuit breaker")))
        breaker.releaseProbe(key);
}

// Builds one report from the error text, the request and whatever yt-dlp attached to its error.
// The whole body is inside the try block, so a throw while collecting the details is swallowed as
// well.
void ExtractVideoInfoUseCase::emitExtractionFailureTelemetry(const ExtractionRequest& request, const QString& platform,
                                                             const std::exception_ptr& error)
{
    try {
        const QString text = error ? errorText(error) : QStringLiteral("unknown");
        const QString lower = text.toLower();
        const DownloadErrorCode code = m_deps.policies->classifyMessage(text);
        const QString codeName = toString(code);
        const auto* ytdlp = asYtDlp(error);
        // yt-dlp's own metadata goes in first, so the fields set below overwrite entries of the
        // same name. The yt-dlp version is the exception: one that came with the error is kept.
        Json metadata = ytdlp ? jsonFromVariantMap(ytdlp->metadata()) : Json::object();
        metadata["stage"] = "extract";
        metadata["yt_dlp_channel"] = "master-builds";
        if (!metadata.contains("yt_dlp_version"))
            metadata["yt_dlp_version"] = toStdString(m_deps.ytdlp->installedVersion().value_or(QStringLiteral("unknown")));
        metadata["platform"] = toStdString(platform);
        metadata["os"] = QSysInfo::kernelType().toStdString();
        metadata["is_youtube"] = platform == QStringLiteral("youtube");
        metadata["local_cookies_file_present"] = request.cookiesFile.has_value();
        // Written as an explicit null when no browser was chosen, so the field is present either
        // way.
        metadata["local_cookies_from_browser"] =
            request.cookiesFromBrowser ? Json(toStdString(*request.cookiesFromBrowser)) : Json(nullptr);
        metadata["fallback_chain_length"] =
            request.cookiesFromBrowserFallbackChain ? request.cookiesFromBrowserFallbackChain->size() : 0;
        metadata["stop_on_login_required"] = request.stopOnLoginRequired;
        metadata["terminal_error_code"] = toStdString(codeName);
        metadata["effective_error_code"] = toStdString(codeName);
        if (const auto status = m_deps.policies->extractHttpStatusCode(text))
            metadata["http_status_code"] = *status;
        if (const auto protocol = m_deps.policies->extractFormatProtocol(text))
            metadata["format_protocol"] = toStdString(*protocol);
        static const QStringList http403{"http error 403", "403: forbidden", "http_403_forbidden", "status 403"};
        static const QStringList login{"login required", "sign in to confirm", "requested authentication"};
        static const QStringList jsRuntime{"n challenge solving failed", "signature solving failed",
                                           "external javascript runtime", "no usable javascript runtime", "deno:"};
        // Kept apart from the login flag because the bot message also contains "sign in to
        // confirm"; with this test, one failure cannot set both.
        const bool botWall = lower.contains(QStringLiteral("not a bot"));
        metadata["looks_like_http_403"] = containsAny(lower, http403);
        metadata["looks_like_bot_wall"] = botWall;
        metadata["looks_like_login_required"] = !botWall && containsAny(lower, login);
        metadata["looks_like_js_runtime_issue"] = containsAny(lower, jsRuntime);
        // The excerpt is capped at 500 characters plus the ellipsis, while the report's message
        // below carries the full text after the code name.
        metadata["error_detail_excerpt"] = toStdString(truncateForTelemetry(text, 500));
        m_deps.failureReports->report({request.url, platform, code, QStringLiteral("extraction"),
                                       codeName + QLatin1Char(':') + text, std::move(metadata)});
    } catch (...) {
        // Telemetry never changes the outcome of an extraction.
    }
}

// With a limit of 200, a text of 200 characters is returned unchanged, and one of 201 becomes its
// first 200 followed by an ellipsis, again 201 long.
QString ExtractVideoInfoUseCase::truncateForTelemetry(const QString& text, int limit)
{
    return text.size() <= limit ? text : text.left(limit) + QChar(0x2026);
}

// Without cookies, yt-dlp's "cannot parse data" is enough to ask for a login. With cookies the
// same words may mean a changed page, so the message must also contain a sign of a login problem;
// otherwise the caller goes on to gallery-dl.
bool ExtractVideoInfoUseCase::isFacebookCookieRequiredFailure(const QString& url, const QString& message,
                                                              bool hasCookies)
{
    if (PlatformDetector::detectPlatform(url) != VideoPlatform::facebook)
        return false;
    const QString lower = message.toLower();
    if (!lower.contains(QStringLiteral("cannot parse data")))
        return false;
    if (!hasCookies)
        return true;
    static const QStringList authSigns{"login required",  "please log in", "use --cookies",   "cookies are needed",
                                       "sign in",         "login_required", "checkpoint",     "session has expired",
                                       "session expired"};
    return containsAny(lower, authSigns);
}

QString ExtractVideoInfoUseCase::readable(const std::exception_ptr& error) const
{
    // Without a lookup, each key stands in for its own text, so the call below always gets a
    // usable function.
    const TextLookup tr = m_deps.tr ? m_deps.tr : TextLookup([](const QString& key) { return key; });
    return AppExceptionX::readableMessage(error, tr);
}

} // namespace korvel
