#include "features/url_intake/presentation/single_url_road.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/uri.h"
#include "core/utils/url/url_normalizer.h"
#include "features/url_intake/domain/site_match.h"
#include "features/ytdlp/domain/download_error_classifier.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <array>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

bool hasForeignScheme(const QString& text) {
    static const QRegularExpression scheme(u"^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"_s);
    static const QRegularExpression whitespace(u"\\s"_s);
    if (text.isEmpty() || whitespace.match(text).hasMatch()) {
        return false;
    }
    const auto match = scheme.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    const QString name = match.captured(1).toLower();
    return name != "http"_L1 && name != "https"_L1;
}

bool isSingleLink(SmartInputType kind) {
    return kind == SmartInputType::singleVideo || kind == SmartInputType::playlist || kind == SmartInputType::channel
           || kind == SmartInputType::unsupportedUrl;
}

void logDroppedByDisposedFlow(const QString& start) {
    appLogger().warning(u"[Intake] %1 dropped: the home download flow was disposed"_s.arg(start));
}

namespace {

StartNotices::Arguments titleArguments(const QString& title) { return {{u"title"_s, title}}; }

QString analyticsPlatformLabel(const QString& url) {
    static const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 13> table{{
        {"youtube"_L1, "youtube"_L1},
        {"youtu.be"_L1, "youtube"_L1},
        {"tiktok"_L1, "tiktok"_L1},
        {"instagram"_L1, "instagram"_L1},
        {"facebook"_L1, "facebook"_L1},
        {"fb.watch"_L1, "facebook"_L1},
        {"twitter"_L1, "twitter"_L1},
        {"x.com"_L1, "twitter"_L1},
        {"reddit"_L1, "reddit"_L1},
        {"vimeo"_L1, "vimeo"_L1},
        {"twitch"_L1, "twitch"_L1},
        {"pinterest"_L1, "pinterest"_L1},
        {"soundcloud"_L1, "soundcloud"_L1},
    }};
    const auto uri = Uri::tryParse(url.trimmed());
    const QString host = uri ? uri->host().toLower() : QString();
    for (const auto& [fragment, label] : table) {
        if (hostNamesSite(host, fragment)) {
            return label;
        }
    }
    return u"other"_s;
}

} // namespace

SingleUrlRoad::SingleUrlRoad(std::shared_ptr<HomeDownloadRoad> road, RoadPorts ports,
                             std::shared_ptr<ExtractionNotifier> extraction, StartReports& starts,
                             UrlField& field, UrlFieldBrowserFallback& browserFallback,
                             const UrlClassifierService& classifier, StartChecks& checks,
                             ExtractedMediaDecision& decision, ExtractionFailureRows& failures,
                             SourceDispatch& dispatch, Lifetime flow, QObject* parent)
    : QObject(parent)
    , m_road(std::move(road))
    , m_ports(std::move(ports))
    , m_extraction(std::move(extraction))
    , m_starts(starts)
    , m_field(field)
    , m_browserFallback(browserFallback)
    , m_classifier(classifier)
    , m_checks(checks)
    , m_decision(decision)
    , m_failures(failures)
    , m_dispatch(dispatch)
    , m_flow(std::move(flow)) {}

void SingleUrlRoad::log(LogLevel level, const QString& line) const { m_ports.reports->log(level, line); }

void SingleUrlRoad::toast(ToastKind kind, const QString& key,
                          const StartNotices::Arguments& arguments) const {
    if (m_flow) {
        m_ports.notices->toast(kind, key, arguments);
    }
}

QCoro::Task<> SingleUrlRoad::start(StartDownloadOptions options) {
    const bool background = options.backgroundRequestUrl.has_value();
    if (!m_flow) {
        logDroppedByDisposedFlow(background ? u"Background start"_s : u"Start"_s);
        Q_EMIT admissionCompleted(background ? *options.backgroundRequestUrl : m_field.text(), false);
        co_return;
    }
    const QString text = background ? *options.backgroundRequestUrl : m_field.text();
    // The header's start hands over what it classified; a text changed since is classified afresh.
    std::optional<ClassifiedLink> carried = std::exchange(options.classified, std::nullopt);
    ClassifiedLink input =
        carried && carried->isOf(text) ? *std::move(carried) : classifyLink(text, m_classifier);
    if (!background && input.link != input.text) {
        m_field.setText(input.link);
    }
    if (hasForeignScheme(input.link)) {
        log(LogLevel::warning, u"[Intake] Refused a link of another scheme"_s);
        if (!background) {
            m_field.showError(u"home.unsupportedLinkScheme"_s);
        }
        Q_EMIT admissionCompleted(input.link, false);
        co_return;
    }
    const Lifetime life(this);
    if (isSingleLink(input.kind()) && m_checks.refuseOverlongLink(input, background)) {
        Q_EMIT admissionCompleted(input.link, false);
        co_return;
    }
    const QString normalized = input.link;
    auto dispatching = m_dispatch.dispatch(std::move(input), options, background);
    const bool handled = co_await std::move(dispatching);
    if (!life || handled) {
        co_return;
    }
    auto extracting = runExtractionPath(normalized, std::move(options), background);
    co_await std::move(extracting);
}

QCoro::Task<> SingleUrlRoad::runExtractionPath(QString url, StartDownloadOptions options, bool background) {
    const Lifetime life(this);
    std::optional<VideoPreview> preview = m_ports.previews->radar();
    if (preview && !UrlNormalizer::same(preview->rawUrl, url)) {
        preview.reset();
    }
    QSet<qint64> baseline;
    for (const auto& row : m_road->currentRows()) {
        baseline.insert(row.id);
    }
    if (!background) {
        if (const auto yielded = m_extraction->yieldBackgroundExtraction(url)) {
            abandon(*yielded);
        }
    }
    const bool begun = m_extraction->tryBeginRequest(
        url, preview ? preview->thumbnailUrl : std::nullopt, preview ? preview->title : std::nullopt, background,
        baseline, ExtractionOwner::home, preview ? preview->uploader : std::nullopt);
    if (!begun) {
        Q_EMIT admissionCompleted(url, false);
        if (!background) {
            toast(ToastKind::info, u"home.extractionInProgress"_s);
        }
        co_return;
    }
    if (!background) {
        m_starts.report(HomeStartEvent::foregroundBegun);
    }
    if (!preview) {
        detach(enrichProvisionalMetadata(url), this);
    }
    trackUrlPasted(url);
    const SettingsState settings = m_ports.settings->settings();
    const ProxyRouteSnapshot route = options.proxyRoute ? *options.proxyRoute : captureProxyRoute(*m_ports.proxy);
    captureSubmissionSnapshot(url, settings, options.presetOverride, route, options.suppressInteractiveFallback);

    auto extracting = caught(extractOrDecideCached(url, std::move(options), settings, route, background));
    const Caught<std::optional<bool>> outcome = co_await std::move(extracting);
    if (!life) {
        co_return;
    }
    // Handed to the extractor: the result or error arrives through the extraction state.
    if (outcome.isSuccess() && !outcome.dataOrThrow()) {
        co_return;
    }
    m_extraction->finishRequest(url);
    if (outcome.isFailure() || !*outcome.dataOrThrow()) {
        abandon(url);
    }
    if (outcome.isFailure()) {
        std::rethrow_exception(outcome.exceptionOrNull());
    }
}

QCoro::Task<std::optional<bool>>
SingleUrlRoad::extractOrDecideCached(QString url, StartDownloadOptions options, SettingsState settings,
                                     ProxyRouteSnapshot route, bool background) {
    if (std::optional<VideoInfo> cached = m_ports.extraction->cached(url)) {
        auto deciding = decideCachedResult(url, *cached, route, background);
        co_return co_await std::move(deciding);
    }
    const Lifetime life(this);
    auto leasing = m_road->leaseCookiesFor(url, LogLevel::debug, u"🍪 [Cookies] No cookies available for this URL: "_s);
    const CookieLease cookies = co_await std::move(leasing);
    if (!life) {
        co_return std::nullopt;
    }
    if (!m_flow || !m_extraction->isRequestActive(url)) {
        co_return false;
    }
    log(LogLevel::info, u"⚙️ [Settings] Engine: "_s + toString(settings.downloadEngine));
    ExtractionRequest request;
    request.url = url;
    if (cookies) {
        log(LogLevel::info, u"🍪 [Cookies] Found cookies for URL, using: "_s + cookies->path());
        request.cookiesFile = cookies->path();
        request.cookiesFileLease = cookies;
    } else {
        request.cookiesFromBrowser = m_road->cookies().fromBrowser();
    }
    request.cookiesFromBrowserFallbackChain = m_road->cookies().fromBrowserFallbackChain();
    request.engine = settings.downloadEngine;
    request.proxyUrl = route.proxyUrl;
    request.stopOnLoginRequired =
        PlatformDetector::detectPlatform(url) == VideoPlatform::youtube && !cookies && !request.cookiesFromBrowser;
    if (options.onBackgroundExtraction) {
        options.onBackgroundExtraction();
    }
    // Not awaited: the result or error arrives through the extraction state.
    detach(m_extraction->startExtraction(std::move(request)), this);
    const bool handedToExtractor = !m_extraction->isRequestActive(url);
    m_extraction->finishRequest(url);
    if (handedToExtractor) {
        co_return std::nullopt;
    }
    co_return false;
}

QCoro::Task<bool> SingleUrlRoad::decideCachedResult(QString url, VideoInfo info, ProxyRouteSnapshot route,
                                                    bool background) {
    const Lifetime life(this);
    m_extraction->updateProvisionalMetadata(info.thumbnail, info.title, uploaderOf(info), url, false);
    log(LogLevel::info, u"⚡ [Cache] Using cached extraction for: "_s + info.title);
    auto deciding = decide(info, url, route);
    const bool started = co_await std::move(deciding);
    if (!life) {
        co_return started;
    }
    if (started) {
        m_starts.report(HomeStartEvent::cachedStarted);
    }
    reportDecision(url, started);
    Q_EMIT admissionCompleted(url, started);
    if (m_flow && started) {
        m_field.clearIfHolds(url);
        if (!background) {
            toast(ToastKind::success, u"home.downloadStarted"_s, titleArguments(info.title));
        }
    }
    co_return started;
}

QCoro::Task<bool> SingleUrlRoad::decide(VideoInfo info, std::optional<QString> requestUrl,
                                        ProxyRouteSnapshot proxyRoute) {
    info = ExtractedMediaDecision::bindVideoInfoToDownloadRequest(std::move(info), requestUrl);
    DownloadSubmissionSnapshot snapshot = takeSubmissionSnapshot(info, proxyRoute, requestUrl);
    return m_decision.decide(std::move(info), std::move(snapshot), std::move(proxyRoute));
}

QCoro::Task<> SingleUrlRoad::enrichProvisionalMetadata(QString url) {
    const Lifetime life(this);
    auto fetching = caught(m_ports.previews->fetch(url));
    const Caught<std::optional<VideoPreview>> preview = co_await std::move(fetching);
    if (!life || !m_flow) {
        co_return;
    }
    if (preview.isFailure()) {
        log(LogLevel::debug, u"Failed to enrich provisional metadata for "_s + url + u": "_s
                                 + errorText(preview.exceptionOrNull()));
        co_return;
    }
    const std::optional<VideoPreview>& fetched = preview.dataOrThrow();
    if (!fetched || !fetched->hasFetchedMetadata) {
        co_return;
    }
    m_extraction->updateProvisionalMetadata(fetched->thumbnailUrl, fetched->title, fetched->uploader, url, true);
}

void SingleUrlRoad::trackUrlPasted(const QString& url) const {
    m_ports.reports->track(u"url_pasted"_s, {{u"platform"_s, analyticsPlatformLabel(url)}});
}

// ---- Submission snapshots --------------------------------------------------------------------

void SingleUrlRoad::captureSubmissionSnapshot(const QString& url, const SettingsState& settings,
                                              const std::optional<ActivePresetState>& presetOverride,
                                              const ProxyRouteSnapshot& route,
                                              bool suppressInteractiveFallback) {
    DownloadSubmissionSnapshot snapshot;
    snapshot.activePreset = presetOverride ? *presetOverride : m_ports.settings->activePreset();
    snapshot.settings = settings;
    snapshot.proxyRoute = route;
    snapshot.suppressInteractiveFallback = suppressInteractiveFallback;
    m_submissionSnapshots.insert(UrlNormalizer::normalize(url), std::move(snapshot));
}

DownloadSubmissionSnapshot SingleUrlRoad::takeSubmissionSnapshot(const VideoInfo& info,
                                                                 const ProxyRouteSnapshot& route,
                                                                 const std::optional<QString>& requestUrl) {
    for (const QString& key : {UrlNormalizer::normalize(requestUrl), UrlNormalizer::normalize(info.url)}) {
        if (!key.isEmpty() && m_submissionSnapshots.contains(key)) {
            return m_submissionSnapshots.take(key);
        }
    }
    DownloadSubmissionSnapshot fresh;
    fresh.activePreset = m_ports.settings->activePreset();
    fresh.settings = m_ports.settings->settings();
    fresh.proxyRoute = route;
    return fresh;
}

void SingleUrlRoad::discardSubmission(const QString& url) {
    m_submissionSnapshots.remove(UrlNormalizer::normalize(url));
}

void SingleUrlRoad::abandon(const QString& url) {
    discardSubmission(url);
    Q_EMIT admissionCompleted(url, false);
}

void SingleUrlRoad::reportDecision(const QString& url, bool started) {
    // The new row may have ended the handoff while the decision ran, and a
    // later request may hold the state by now: either is left alone.
    if (UrlNormalizer::same(m_extraction->state().requestUrl, url)) {
        m_extraction->completeDecision(started, m_road->currentRows());
    }
}

// ---- Extraction results ------------------------------------------------------------------------

void SingleUrlRoad::onExtractionStateChanged() {
    if (!m_flow) {
        return;
    }
    const ExtractionState& state = m_extraction->state();
    if (state.error || (state.pendingVideoInfo && !m_resultDialogActive)) {
        checkPendingExtraction();
    }
}

void SingleUrlRoad::checkPendingExtraction() {
    const ExtractionState state = m_extraction->state();
    if (!state.error || !m_flow) {
        if (!m_flow || m_resultDialogActive || !state.pendingVideoInfo) {
            return;
        }
        const std::optional<VideoInfo> info = m_extraction->consumePendingResult();
        if (info) {
            detach(showPendingResultDialog(*info, state.proxyRoute, state.requestUrl), this);
        }
        return;
    }
    m_extraction->clearError();
    detach(handleExtractionError(*state.error, state.requestUrl), this);
}

QCoro::Task<> SingleUrlRoad::handleExtractionError(QString error, std::optional<QString> requestUrl) {
    const DownloadErrorCode code = DownloadErrorClassifier::classifyMessage(error);
    if (!requestUrl) {
        m_field.showError(DownloadErrorCodeX::hintKey(code));
        m_extraction->completeRecordedFailure(std::nullopt, m_road->currentRows());
        co_return;
    }
    abandon(*requestUrl);
    if (UrlNormalizer::same(m_field.text(), *requestUrl)) {
        m_field.showError(DownloadErrorCodeX::hintKey(code));
        m_browserFallback.noteFailure(*requestUrl, code);
    }
    auto recording = m_failures.record(*requestUrl, error);
    co_await std::move(recording);
}

QCoro::Task<> SingleUrlRoad::showPendingResultDialog(VideoInfo info, ProxyRouteSnapshot proxyRoute,
                                                     std::optional<QString> requestUrl) {
    if (!m_flow) {
        co_return;
    }
    if (m_resultDialogActive) {
        m_queuedResult = QueuedResult{info, requestUrl, proxyRoute};
        log(LogLevel::info, u"📋 Queued extraction result (dialog active): "_s + info.title);
        co_return;
    }
    const Lifetime life(this);
    m_resultDialogActive = true;
    log(LogLevel::info, u"📋 Showing pending extraction result: "_s + info.title);
    const QString requestKey = requestUrl.value_or(info.url);
    const bool background = m_extraction->state().background
                            && UrlNormalizer::same(m_extraction->state().requestUrl, requestKey);
    auto deciding = caught(decide(info, requestUrl, proxyRoute));
    const Caught<bool> decided = co_await std::move(deciding);
    if (!life) {
        co_return;
    }
    const bool started = decided.isSuccess() && decided.dataOrThrow();
    if (started && m_flow) {
        m_field.clearIfHolds(requestKey);
        if (!background) {
            toast(ToastKind::success, u"home.downloadStarted"_s, titleArguments(info.title));
        }
    }
    m_resultDialogActive = false;
    if (started) {
        m_starts.report(HomeStartEvent::resultStarted);
    }
    reportDecision(requestKey, started);
    if (m_queuedResult && m_flow) {
        decideQueuedResultLater();
    }
    Q_EMIT admissionCompleted(requestKey, started);
    if (decided.isFailure()) {
        std::rethrow_exception(decided.exceptionOrNull());
    }
}

void SingleUrlRoad::decideQueuedResultLater() {
    QueuedResult queued = *std::exchange(m_queuedResult, std::nullopt);
    // After the next turn of the loop, never from inside the decision that just ended.
    QTimer::singleShot(0, this, [this, queued] {
        if (m_flow) {
            detach(showPendingResultDialog(queued.info, queued.proxyRoute, queued.requestUrl), this);
        }
    });
}

} // namespace korvel
