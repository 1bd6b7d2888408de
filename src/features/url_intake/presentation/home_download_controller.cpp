#include "features/url_intake/presentation/home_download_controller.h"

#include "core/auth/cookie_lease_file.h"
#include "core/config/brand_config.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/uri.h"
#include "core/utils/url/url_normalizer.h"
#include "core/utils/url/validators.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/executions/domain/execution_acceptor.h"
#include "features/url_intake/domain/site_match.h"
#include "features/url_intake/presentation/hero_auto_start_submission.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <array>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A single token that names a scheme other than http(s) ("javascript:",
// "file:"): never a download and never a search. A host with a port
// ("localhost:8080") is not a scheme.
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

// One link to extract, as opposed to words to search for or a list of links.
bool isSingleLink(SmartInputType kind) {
    return kind == SmartInputType::singleVideo || kind == SmartInputType::playlist || kind == SmartInputType::channel
           || kind == SmartInputType::unsupportedUrl;
}

// A disposed flow takes no start: the screen that still shows it must not
// swallow the person's request without a trace.
void logDroppedByDisposedFlow(const QString& start) {
    appLogger().warning(u"[Intake] %1 dropped: the home download flow was disposed"_s.arg(start));
}

std::optional<QString> nonBlank(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

} // namespace

HomeDownloadController::HomeDownloadController(std::shared_ptr<DownloadRoad> road,
                                               std::shared_ptr<HomeDownloadPrompter> prompter, HomeIntakePorts ports,
                                               QObject* parent)
    : QObject(parent)
    , m_road(requiredPort(std::move(road), "HomeDownloadController", "DownloadRoad"))
    , m_ports(m_road->ports())
    , m_intake(checked(std::move(ports)))
    , m_prompter(requiredPort(std::move(prompter), "HomeDownloadController", "HomeDownloadPrompter"))
    , m_extraction(m_intake.extraction)
    , m_fieldError(m_intake.urlFieldError)
    , m_startChecks(m_road, m_prompter, [this] { return !m_disposed; },
                    [this](const QString& key) { showUrlFieldError(key); })
    , m_capture(m_road, m_intake.capturePopup)
    , m_decision(m_road, m_prompter, m_capture, m_startChecks, [this] { return !m_disposed; })
    , m_batch({m_road, m_prompter, m_intake.downloads, [this] { return !m_disposed; },
               [this](QString url, QString errorText) {
                   return recordDownloadExtractionFailure(std::move(url), std::move(errorText));
               },
               [this] { Q_EMIT busyChanged(); }})
    , m_signIn(m_road, m_prompter, m_intake.downloads, [this] { return !m_disposed; },
               [this](const QString& key) { showUrlFieldError(key); }) {
    connect(m_fieldError.get(), &UrlFieldErrorNotifier::stateChanged, this,
            &HomeDownloadController::urlFieldErrorChanged);
    connect(m_extraction.get(), &StateNotifierBase::stateChanged, this, [this] {
        Q_EMIT busyChanged();
        onExtractionStateChanged();
    });
    connect(m_intake.downloads.get(), &StateNotifierBase::stateChanged, this, [this] {
        // A handed-off request ends once its row is in the list.
        m_extraction->completeHandoffIfMaterialized(currentRows());
        Q_EMIT busyChanged();
    });
}

HomeDownloadController::~HomeDownloadController() = default;

HomeIntakePorts HomeDownloadController::checked(HomeIntakePorts ports) {
    constexpr const char* owner = "HomeDownloadController";
    ports.downloads = requiredPort(std::move(ports.downloads), owner, "DownloadsNotifier");
    ports.extraction = requiredPort(std::move(ports.extraction), owner, "ExtractionNotifier");
    ports.urlFieldError = requiredPort(std::move(ports.urlFieldError), owner, "UrlFieldErrorNotifier");
    ports.sourceProbes = requiredPort(std::move(ports.sourceProbes), owner, "SourceProbes");
    ports.capturePopup = requiredPort(std::move(ports.capturePopup), owner, "CapturePopupReports");
    ports.handoff = requiredPort(std::move(ports.handoff), owner, "HistoryHandoff");
    ports.playlistSheets = requiredPort(std::move(ports.playlistSheets), owner, "PlaylistSheetOpenCount");
    return ports;
}

void HomeDownloadController::dispose() { m_disposed = true; }

void HomeDownloadController::log(LogLevel level, const QString& line) const {
    m_ports.reports->log(level, line);
}

QString HomeDownloadController::text(const QString& key) const { return m_ports.texts->translate(key); }

void HomeDownloadController::toast(ToastKind kind, const QString& key,
                                   const HomeDownloadPrompter::Arguments& arguments) const {
    if (!m_disposed) {
        m_prompter->toast(kind, key, arguments);
    }
}

DownloadRecords HomeDownloadController::currentRows() const { return m_road->currentRows(); }

void HomeDownloadController::setUrlText(const QString& text) {
    if (text == m_urlText) {
        return;
    }
    m_urlText = text;
    Q_EMIT urlTextChanged();
    clearUrlFieldError();
}

QString HomeDownloadController::urlFieldError() const { return m_fieldError->message(); }

void HomeDownloadController::showUrlFieldError(const QString& key) { m_fieldError->show(text(key)); }

void HomeDownloadController::clearUrlFieldError() { m_fieldError->clear(); }

bool HomeDownloadController::isBusy() const {
    if (m_heroAdmission.isBusy() || m_extraction->state().isBusy() || m_batch.isRunning()) {
        return true;
    }
    const auto& session = m_intake.downloads ? m_intake.downloads->state().activePlaylist : std::nullopt;
    return session && session->isActive;
}

// ---- The header start --------------------------------------------------------------------------

void HomeDownloadController::startFromHeader() { detach(startDownloadFromHeader(), this); }

QCoro::Task<> HomeDownloadController::startDownloadFromHeader() {
    // Built outside any coroutine body; the admission keeps both alive while it runs.
    auto onChanged = [this] { Q_EMIT busyChanged(); };
    auto action = [this]() -> QCoro::Task<> { return headerStart(); };
    return m_heroAdmission.run(std::move(action), std::move(onChanged));
}

QCoro::Task<> HomeDownloadController::headerStart() {
    if (m_disposed) {
        logDroppedByDisposedFlow(u"Header start"_s);
        co_return;
    }
    QPointer<HomeDownloadController> self(this);
    if (m_urlText.trimmed().isEmpty()) {
        auto reading = m_prompter->readClipboardText();
        const std::optional<QString> pasted = co_await std::move(reading);
        if (!self || m_disposed) {
            co_return;
        }
        const QString normalized = Validators::normalizeDownloadableInput(pasted.value_or(QString()));
        if (normalized.isEmpty()) {
            m_prompter->requestUrlAttention();
            co_return;
        }
        setUrlText(normalized);
    }
    const QString link = Validators::normalizeDownloadableInput(m_urlText.trimmed());
    if (!hasForeignScheme(link) && isSingleLink(m_classifier.classify(link))) {
        if (m_startChecks.refuseOverlongLink(link, false)) {
            co_return;
        }
        // A library brand saves into its library, which has checks of its own.
        if (!m_ports.library) {
            auto admitting = m_startChecks.admitSaveFolder();
            const bool admitted = co_await std::move(admitting);
            if (!self || !admitted) {
                co_return;
            }
        }
    }
    const bool ostrane = BrandConfig::current().brand() == Brand::ostrane;
    const bool manual = m_ports.settings->activePreset().useManualMode;
    std::optional<QString> libraryFolder;
    if (m_ports.library && !manual) {
        auto reading = m_startChecks.readLibraryDownloadDestination();
        libraryFolder = co_await std::move(reading);
        if (!self || !libraryFolder) {
            co_return;
        }
    }
    if (!ostrane) {
        auto handing = handOverToSourceExecution(libraryFolder);
        const bool handedOver = co_await std::move(handing);
        if (!self || handedOver) {
            co_return;
        }
    }
    StartDownloadOptions options;
    options.deferPlaylistPrimaryAnalysis = !ostrane && !manual;
    auto starting = startDownload(std::move(options));
    co_await std::move(starting);
}

QCoro::Task<bool> HomeDownloadController::handOverToSourceExecution(std::optional<QString> libraryFolder) {
    // Without an execution service (a host that binds none), single media takes the ordinary download flow.
    if (m_executions.expired()) {
        co_return false;
    }
    QPointer<HomeDownloadController> self(this);
    const SettingsState settings = m_ports.settings->settings();
    const ActivePresetState preset = m_ports.settings->activePreset();
    const std::optional<TikTokDownloadOptions> profile =
        m_ports.settings->tiktokDownloadProfile();
    const QString submitted = m_urlText;
    TikTokDownloadOptions options = profile.value_or(TikTokDownloadOptions{});
    if (libraryFolder) {
        options.saveLocation = libraryFolder;
    }
    const std::optional<SourceBrowseDownloadSubmission> submission = heroAutoStartSubmission(
        m_classifier, libraryFolder.value_or(settings.downloadPath), submitted, preset, options);
    if (!submission) {
        co_return false;
    }
    auto accepting = acceptHeroSubmission(*submission, submitted);
    co_await std::move(accepting);
    co_return true;
}

QCoro::Task<> HomeDownloadController::acceptHeroSubmission(SourceBrowseDownloadSubmission submission,
                                                           QString submitted) {
    QPointer<HomeDownloadController> self(this);
    m_prompter->revealDownloadHistory();
    const std::shared_ptr<ExecutionAcceptor> acceptor = m_executions.lock();
    if (!acceptor) {
        co_return;
    }
    auto accepting = acceptor->acceptSourceBrowseExecution(std::move(submission), false);
    const bool accepted = co_await std::move(accepting);
    if (!self || m_disposed || !accepted) {
        co_return;
    }
    if (UrlNormalizer::same(m_urlText, Validators::normalizeDownloadableInput(submitted.trimmed()))) {
        setUrlText(QString());
    }
    auto syncing = synchronizeHistoryForHandoff(u"Hero history refresh failed: "_s);
    co_await std::move(syncing);
}

QCoro::Task<> HomeDownloadController::synchronizeHistoryForHandoff(QString failure) {
    QPointer<HomeDownloadController> self(this);
    auto syncing = caught(m_intake.handoff->synchronize());
    const std::exception_ptr error = (co_await std::move(syncing)).exceptionOrNull();
    if (self && error) {
        log(LogLevel::warning, failure + errorText(error));
    }
}

// ---- One URL ---------------------------------------------------------------------------------

QCoro::Task<> HomeDownloadController::startDownload(StartDownloadOptions options) {
    const bool background = options.backgroundRequestUrl.has_value();
    if (m_disposed) {
        logDroppedByDisposedFlow(background ? u"Background start"_s : u"Start"_s);
        completeExternalDownloadAdmission(background ? *options.backgroundRequestUrl : m_urlText, false);
        co_return;
    }
    const QString trimmed = (background ? *options.backgroundRequestUrl : m_urlText).trimmed();
    const QString normalized = Validators::normalizeDownloadableInput(trimmed);
    if (!background && normalized != trimmed) {
        setUrlText(normalized);
    }
    if (hasForeignScheme(normalized)) {
        log(LogLevel::warning, u"[Intake] Refused a link of another scheme"_s);
        if (!background) {
            showUrlFieldError(u"home.unsupportedLinkScheme"_s);
        }
        completeExternalDownloadAdmission(normalized, false);
        co_return;
    }
    QPointer<HomeDownloadController> self(this);
    const SmartInputType kind = m_classifier.classify(normalized);
    if (isSingleLink(kind) && m_startChecks.refuseOverlongLink(normalized, background)) {
        completeExternalDownloadAdmission(normalized, false);
        co_return;
    }
    switch (kind) {
    case SmartInputType::empty:
        if (!background) {
            m_prompter->requestUrlAttention();
        }
        co_return;
    case SmartInputType::multipleUrls:
        m_prompter->openBatchImport(normalized);
        co_return;
    case SmartInputType::searchKeyword: {
        auto searching = runSearchSheet(normalized);
        co_await std::move(searching);
        co_return;
    }
    case SmartInputType::channel: {
        auto opening = openSourcePicker(normalized);
        const bool handled = co_await std::move(opening);
        if (!self || handled) {
            co_return;
        }
        break;
    }
    case SmartInputType::playlist:
        // Without playlist executions a playlist is extracted like single media.
        if (!m_executions.expired() &&
            PlatformDetector::detectPlatform(normalized) == VideoPlatform::youtube) {
            auto opening = openPlaylistSheet(normalized, options);
            co_await std::move(opening);
            co_return;
        }
        break;
    case SmartInputType::unsupportedUrl: {
        auto probing = openGenericMultiItemSourceIfNeeded(normalized);
        const bool handled = co_await std::move(probing);
        if (!self || handled) {
            co_return;
        }
        break;
    }
    case SmartInputType::singleVideo:
        break;
    }
    auto extracting = runExtractionPath(normalized, std::move(options), background);
    co_await std::move(extracting);
}

QCoro::Task<> HomeDownloadController::runExtractionPath(QString url, StartDownloadOptions options, bool background) {
    QPointer<HomeDownloadController> self(this);
    std::optional<VideoPreview> preview;
    preview = m_ports.previews->radar();
    if (preview && !UrlNormalizer::same(preview->rawUrl, url)) {
        preview.reset();
    }
    QSet<qint64> baseline;
    for (const auto& row : currentRows()) {
        baseline.insert(row.id);
    }
    if (!background) {
        if (const auto yielded = m_extraction->yieldBackgroundExtraction(url)) {
            discardDownloadSubmission(*yielded);
            completeExternalDownloadAdmission(*yielded, false);
        }
    }
    const bool begun = m_extraction->tryBeginRequest(
        url, preview ? preview->thumbnailUrl : std::nullopt, preview ? preview->title : std::nullopt, background,
        baseline, ExtractionOwner::home, preview ? preview->uploader : std::nullopt);
    if (!begun) {
        completeExternalDownloadAdmission(url, false);
        if (!background) {
            toast(ToastKind::info, u"home.extractionInProgress"_s);
        }
        co_return;
    }
    if (!background) {
        m_prompter->revealDownloadHistory();
    }
    if (!preview) {
        detach(enrichProvisionalMetadata(url), this);
    }
    trackUrlPasted(url);
    const SettingsState settings = m_ports.settings->settings();
    const ProxyRouteSnapshot route =
        options.proxyRoute ? *options.proxyRoute : m_ports.settings->proxyRoute();
    captureSubmissionSnapshot(url, settings, options.presetOverride, route, options.suppressInteractiveFallback);

    bool started = false;
    bool handedToExtractor = false;
    std::exception_ptr error;
    try {
        std::optional<VideoInfo> cached = m_ports.extraction->cached(url);
        if (!cached) {
            auto leasing = m_road->leaseCookiesFor(url, LogLevel::debug, u"🍪 [Cookies] No cookies available for this URL: "_s);
            const CookieLease cookies = co_await std::move(leasing);
            if (!self || m_disposed || !m_extraction->isRequestActive(url)) {
                if (self) {
                    m_extraction->finishRequest(url);
                    discardDownloadSubmission(url);
                    completeExternalDownloadAdmission(url, false);
                }
                co_return;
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
            request.stopOnLoginRequired = PlatformDetector::detectPlatform(url) == VideoPlatform::youtube && !cookies
                                          && !request.cookiesFromBrowser;
            if (options.onBackgroundExtraction) {
                options.onBackgroundExtraction();
            }
            // Not awaited: the result or error arrives through the extraction state.
            detach(m_extraction->startExtraction(std::move(request)), this);
            handedToExtractor = !m_extraction->isRequestActive(url);
            m_extraction->finishRequest(url);
            if (handedToExtractor) {
                co_return;
            }
        } else {
            auto deciding = decideCachedResult(url, *cached, route, background);
            started = co_await std::move(deciding);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    m_extraction->finishRequest(url);
    if (!started) {
        discardDownloadSubmission(url);
        completeExternalDownloadAdmission(url, false);
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

QCoro::Task<bool> HomeDownloadController::decideCachedResult(QString url, VideoInfo info, ProxyRouteSnapshot route,
                                                             bool background) {
    QPointer<HomeDownloadController> self(this);
    m_extraction->updateProvisionalMetadata(info.thumbnail, info.title, uploaderOf(info), url, false);
    log(LogLevel::info, u"⚡ [Cache] Using cached extraction for: "_s + info.title);
    auto deciding = handleDownloadDecision(info, url, route);
    const bool started = co_await std::move(deciding);
    if (!self) {
        co_return started;
    }
    if (started) {
        auto syncing = synchronizeHistoryForHandoff(u"History refresh for a cached start failed: "_s);
        co_await std::move(syncing);
        if (!self) {
            co_return started;
        }
    }
    reportDecision(url, started);
    completeExternalDownloadAdmission(url, started);
    if (!m_disposed && started) {
        clearUrlInputForCompletedRequest(url);
        if (!background) {
            toast(ToastKind::success, u"home.downloadStarted"_s, titleArguments(info.title));
        }
    }
    co_return started;
}

QCoro::Task<bool> HomeDownloadController::handleDownloadDecision(VideoInfo info, std::optional<QString> requestUrl,
                                                                 ProxyRouteSnapshot proxyRoute) {
    info = bindVideoInfoToDownloadRequest(std::move(info), requestUrl);
    DownloadSubmissionSnapshot snapshot = takeSubmissionSnapshot(info, proxyRoute, requestUrl);
    return m_decision.decide(std::move(info), std::move(snapshot), std::move(proxyRoute));
}

QString HomeDownloadController::analyticsPlatformLabel(const QString& url) {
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

void HomeDownloadController::trackUrlPasted(const QString& url) const {
    m_ports.reports->track(u"url_pasted"_s, {{u"platform"_s, analyticsPlatformLabel(url)}});
}

HomeDownloadPrompter::Arguments HomeDownloadController::titleArguments(const QString& title) {
    return {{u"title"_s, title}};
}

std::optional<QString> HomeDownloadController::uploaderOf(const VideoInfo& info) {
    if (info.uploader) {
        return info.uploader;
    }
    return info.author ? std::optional<QString>(info.author->username) : std::nullopt;
}

void HomeDownloadController::decideQueuedResultLater() {
    QueuedResult queued = *std::exchange(m_queuedResult, std::nullopt);
    // After the next turn of the loop, never from inside the decision that just ended.
    QTimer::singleShot(0, this, [this, queued] {
        if (!m_disposed) {
            detach(showPendingResultDialog(queued.info, queued.proxyRoute, queued.requestUrl), this);
        }
    });
}

// ---- Submission snapshots --------------------------------------------------------------------

void HomeDownloadController::captureSubmissionSnapshot(const QString& url, const SettingsState& settings,
                                                       const std::optional<ActivePresetState>& presetOverride,
                                                       const ProxyRouteSnapshot& route,
                                                       bool suppressInteractiveFallback) {
    DownloadSubmissionSnapshot snapshot;
    snapshot.activePreset = presetOverride ? *presetOverride
                                           : (m_ports.settings->activePreset());
    snapshot.settings = settings;
    snapshot.proxyRoute = route;
    snapshot.suppressInteractiveFallback = suppressInteractiveFallback;
    m_submissionSnapshots.insert(UrlNormalizer::normalize(url), std::move(snapshot));
}

DownloadSubmissionSnapshot HomeDownloadController::takeSubmissionSnapshot(const VideoInfo& info,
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

void HomeDownloadController::discardDownloadSubmission(const QString& url) {
    m_submissionSnapshots.remove(UrlNormalizer::normalize(url));
}

bool HomeDownloadController::isBackgroundDownloadSubmission(const VideoInfo& info,
                                                            const std::optional<QString>& requestUrl) const {
    for (const QString& key : {UrlNormalizer::normalize(requestUrl), UrlNormalizer::normalize(info.url)}) {
        if (!key.isEmpty() && m_submissionSnapshots.contains(key)) {
            return m_submissionSnapshots.value(key).suppressInteractiveFallback;
        }
    }
    return false;
}

bool HomeDownloadController::clearUrlInputForCompletedRequest(const QString& url) {
    if (!UrlNormalizer::same(m_urlText, url)) {
        return false;
    }
    setUrlText(QString());
    return true;
}

void HomeDownloadController::reportDecision(const QString& url, bool started) {
    // The new row may have ended the handoff while the decision ran, and a
    // later request may hold the state by now: either is left alone.
    if (UrlNormalizer::same(m_extraction->state().requestUrl, url)) {
        m_extraction->completeDecision(started, currentRows());
    }
}

void HomeDownloadController::completeExternalDownloadAdmission(const QString& url, bool started) {
    Q_EMIT downloadAdmissionCompleted(url, started);
}

// ---- Extraction results and failure rows --------------------------------------------------------

void HomeDownloadController::onExtractionStateChanged() {
    if (m_disposed) {
        return;
    }
    const ExtractionState& state = m_extraction->state();
    if (state.error || (state.pendingVideoInfo && !m_resultDialogActive)) {
        checkPendingExtraction();
    }
}

void HomeDownloadController::checkPendingExtraction() {
    const ExtractionState state = m_extraction->state();
    if (!state.error || m_disposed) {
        if (m_disposed || m_resultDialogActive || !state.pendingVideoInfo) {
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

QCoro::Task<> HomeDownloadController::handleExtractionError(QString error, std::optional<QString> requestUrl) {
    const DownloadErrorCode code = DownloadErrorClassifier::classifyMessage(error);
    if (!requestUrl) {
        showUrlFieldError(DownloadErrorCodeX::hintKey(code));
        m_extraction->completeRecordedFailure(std::nullopt, currentRows());
        co_return;
    }
    discardDownloadSubmission(*requestUrl);
    completeExternalDownloadAdmission(*requestUrl, false);
    if (UrlNormalizer::same(m_urlText, *requestUrl)) {
        showUrlFieldError(DownloadErrorCodeX::hintKey(code));
    }
    auto recording = recordDownloadExtractionFailure(*requestUrl, error);
    co_await std::move(recording);
}

QCoro::Task<> HomeDownloadController::showPendingResultDialog(VideoInfo info, ProxyRouteSnapshot proxyRoute,
                                                              std::optional<QString> requestUrl) {
    if (m_disposed) {
        co_return;
    }
    if (m_resultDialogActive) {
        m_queuedResult = QueuedResult{info, requestUrl, proxyRoute};
        log(LogLevel::info, u"📋 Queued extraction result (dialog active): "_s + info.title);
        co_return;
    }
    QPointer<HomeDownloadController> self(this);
    m_resultDialogActive = true;
    log(LogLevel::info, u"📋 Showing pending extraction result: "_s + info.title);
    const QString requestKey = requestUrl.value_or(info.url);
    const bool background = m_extraction->state().background
                            && UrlNormalizer::same(m_extraction->state().requestUrl, requestKey);
    bool started = false;
    std::exception_ptr error;
    try {
        auto deciding = handleDownloadDecision(info, requestUrl, proxyRoute);
        started = co_await std::move(deciding);
        if (self && !m_disposed && started) {
            clearUrlInputForCompletedRequest(requestKey);
            if (!background) {
                toast(ToastKind::success, u"home.downloadStarted"_s, titleArguments(info.title));
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    m_resultDialogActive = false;
    if (started) {
        auto syncing = synchronizeHistoryForHandoff(u"History refresh for a started result failed: "_s);
        co_await std::move(syncing);
        if (!self) {
            co_return;
        }
    }
    reportDecision(requestKey, started);
    if (m_queuedResult && !m_disposed) {
        decideQueuedResultLater();
    }
    completeExternalDownloadAdmission(requestKey, started);
    if (error) {
        std::rethrow_exception(error);
    }
}

std::optional<QString> HomeDownloadController::usableMetadataTitle(const std::optional<QString>& title,
                                                                   const QString& url) {
    const QString trimmed = title.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const auto uri = Uri::tryParse(url.trimmed());
    if (!uri || uri->host().isEmpty()) {
        return trimmed;
    }
    const auto withoutWww = [](QString text) { return text.startsWith("www."_L1) ? text.mid(4) : text; };
    const QString host = withoutWww(uri->host().toLower());
    const QString lowered = withoutWww(trimmed.toLower());
    QString videoId;
    for (const auto& [key, value] : uri->queryParameters()) {
        if (key == "v"_L1) {
            videoId = value.toLower();
        }
    }
    if (lowered == host || lowered == host + u"/watch?v="_s + videoId) {
        return std::nullopt;
    }
    return trimmed;
}

namespace {
// The name of a failure row: the last meaningful piece of its URL, so the
// row reads as the link the user gave, with the ".url" mark of a failed extraction.
QString failureRowFilename(const QString& url) {
    const auto uri = Uri::tryParse(url);
    QString stem;
    if (uri) {
        QStringList segments = uri->path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        stem = segments.isEmpty() ? uri->host() : uri->host() + u" "_s + segments.last();
    }
    stem = FileUtils::sanitizeFilename(stem.isEmpty() ? url : stem).left(120);
    return (stem.isEmpty() ? u"download"_s : stem) + u".url"_s;
}
} // namespace

QCoro::Task<std::optional<DownloadEntity>> HomeDownloadController::recordDownloadExtractionFailure(QString requestUrl,
                                                                                                   QString errorText) {
    QPointer<HomeDownloadController> self(this);
    const std::optional<VideoInfo> cached = m_ports.extraction->cached(requestUrl);
    std::optional<VideoPreview> preview = m_ports.previews->radar();
    if (preview && !UrlNormalizer::same(preview->rawUrl, requestUrl)) {
        preview.reset();
    }
    std::optional<QString> title = preview ? nonBlank(preview->title) : std::nullopt;
    if (!title && cached) {
        title = usableMetadataTitle(cached->title, requestUrl);
    }
    std::optional<QString> thumbnail = preview ? nonBlank(preview->thumbnailUrl) : std::nullopt;
    if (!thumbnail && cached) {
        thumbnail = nonBlank(cached->thumbnail);
    }
    std::optional<QString> uploader = preview ? nonBlank(preview->uploader) : std::nullopt;
    if (!uploader && cached) {
        uploader = nonBlank(uploaderOf(*cached));
    }
    std::optional<DownloadEntity> row;
    NewDownload failed;
    failed.url = requestUrl;
    failed.sourceUrl = requestUrl;
    failed.filename = failureRowFilename(requestUrl);
    failed.savePath = m_road->resolveBatchDownloadBasePath();
    failed.platform = name(PlatformDetector::detectPlatform(requestUrl));
    failed.downloadMethod = u"ytdlp"_s;
    failed.title = title;
    failed.thumbnail = thumbnail;
    failed.uploader = uploader;
    failed.initialStatus = DownloadStatus::failed;
    failed.errorMessage = DownloadErrorCodeX::toStoredMessage(DownloadErrorClassifier::classifyMessage(errorText),
                                                              errorText);
    auto creating = m_ports.rows->create(std::move(failed));
    const Result<DownloadEntity> created = co_await std::move(creating);
    if (created.isSuccess()) {
        row = created.dataOrThrow();
    } else {
        log(LogLevel::warning, u"Failed to record the extraction failure of "_s + requestUrl);
    }
    if (self && row) {
        auto syncing = synchronizeHistoryForHandoff(u"History refresh for a failure row failed: "_s);
        co_await std::move(syncing);
    }
    // Only the request of the extraction state hands off to its failure row;
    // a batch item's failure leaves a running single request alone.
    if (self && UrlNormalizer::same(m_extraction->state().requestUrl, requestUrl)) {
        m_extraction->completeRecordedFailure(row ? std::optional<qint64>(row->id) : std::nullopt, currentRows());
    }
    co_return row;
}

QCoro::Task<> HomeDownloadController::backfillFailedDownloadMetadata(DownloadRecords rows) {
    QPointer<HomeDownloadController> self(this);
    for (const DownloadEntity& row : rows) {
        if (!self || m_disposed) {
            co_return;
        }
        if (row.status != DownloadStatus::failed || !row.filename.toLower().endsWith(".url"_L1)) {
            continue;
        }
        if (usableMetadataTitle(row.title, row.browserUrl()) && nonBlank(row.thumbnail)) {
            continue;
        }
        if (m_metadataBackfilledIds.contains(row.id)) {
            continue;
        }
        m_metadataBackfilledIds.insert(row.id);
        const QString url = nonBlank(row.sourceUrl).value_or(row.url.trimmed());
        try {
            auto fetching = m_ports.previews->fetch(url);
            const std::optional<VideoPreview> preview = co_await std::move(fetching);
            if (self && preview && preview->hasFetchedMetadata) {
                enrichFailedDownloadFromPreview(*preview);
            }
        } catch (const std::exception& error) {
            log(LogLevel::debug,
                u"Failed to backfill extraction metadata for "_s + url + u": "_s + QString::fromUtf8(error.what()));
        }
    }
}

void HomeDownloadController::enrichFailedDownloadFromPreview(const VideoPreview& preview) {
    for (const DownloadEntity& row : currentRows()) {
        const bool failedExtraction =
            row.status == DownloadStatus::failed && row.filename.toLower().endsWith(".url"_L1);
        if (!failedExtraction || !UrlNormalizer::same(row.browserUrl(), preview.rawUrl)) {
            continue;
        }
        // Only what the row lacks is filled in.
        const auto missing = [](const std::optional<QString>& current, const std::optional<QString>& offered) {
            return nonBlank(current) ? std::nullopt : nonBlank(offered);
        };
        const auto title = usableMetadataTitle(row.title, row.browserUrl()) ? std::nullopt : nonBlank(preview.title);
        detach(m_ports.rows->enrichMetadata(row.id, title, missing(row.thumbnail, preview.thumbnailUrl),
                                            missing(row.uploader, preview.uploader)),
               this);
    }
}

} // namespace korvel
