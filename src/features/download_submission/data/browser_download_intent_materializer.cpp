#include "features/download_submission/data/browser_download_intent_materializer.h"

#include "core/auth/cookie_lease_file.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/web_origin.h"
#include "features/browser/domain/browser_format_error.h"
#include "features/browser/domain/browser_recipe_planner.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/domain/orchestration/download_starter.h"
#include "features/download_submission/data/browser_save_folder.h"
#include "features/download_submission/domain/browser_preset_download_defaults.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/extraction/domain/usecases/extraction_service.h"
#include "features/library/domain/home_library_services.h"

#include <QUrl>

namespace korvel {

using browser::BrowserDownloadEnvelope;
using browser::HeaderScopes;
using browser::BrowserRecipeKind;
using browser::BrowserSelectionMode;

namespace {

const QStringList& supportedCapabilities() {
    static const QStringList capabilities{
        QStringLiteral("direct-download-v1"), QStringLiteral("hls-download-v1"),   QStringLiteral("dash-download-v1"),
        QStringLiteral("f4m-download-v1"),    QStringLiteral("ytdlp-format-v1"),   QStringLiteral("resolved-media-v1"),
        QStringLiteral("stream-copy-v1"),     QStringLiteral("adaptive-merge-v1"), QStringLiteral("fast-trim-v1"),
        QStringLiteral("exact-trim-v1")};
    return capabilities;
}

QString capabilityOf(BrowserRecipeKind kind) {
    switch (kind) {
    case BrowserRecipeKind::hls:
        return QStringLiteral("hls-download-v1");
    case BrowserRecipeKind::dash:
        return QStringLiteral("dash-download-v1");
    case BrowserRecipeKind::f4m:
        return QStringLiteral("f4m-download-v1");
    case BrowserRecipeKind::ytdlp:
        return QStringLiteral("ytdlp-format-v1");
    case BrowserRecipeKind::resolved:
        return QStringLiteral("resolved-media-v1");
    case BrowserRecipeKind::direct:
        break;
    }
    return QStringLiteral("direct-download-v1");
}

void checkCarriedOut(const BrowserDownloadEnvelope& envelope) {
    const QStringList& required = envelope.requiredDownloaderCapabilities;
    for (const QString& capability : required)
        if (!supportedCapabilities().contains(capability))
            throw BrowserPlanUnsupported(QStringLiteral("runtime_incompatible:") + capability);
    if (!required.contains(capabilityOf(envelope.recipe.kind)) || !required.contains(QStringLiteral("stream-copy-v1")))
        throw BrowserPlanUnsupported(QStringLiteral("recipe_capabilities_incomplete"));
    const browser::BrowserDownloadSelection& selection = envelope.selection;
    if (selection.operation == browser::BrowserDownloadOperation::transcode)
        throw BrowserPlanUnsupported(QStringLiteral("transcode_not_supported"));
    if (selection.targetVideoCodec || selection.targetAudioCodec)
        throw BrowserPlanUnsupported(QStringLiteral("target_codec_not_supported"));
    if (selection.trim) {
        const bool exact = selection.trim->accuracy == browser::BrowserTrimAccuracy::exact;
        if (!required.contains(exact ? QStringLiteral("exact-trim-v1") : QStringLiteral("fast-trim-v1")))
            throw BrowserPlanUnsupported(QStringLiteral("trim_capability_missing"));
    }
    const bool audio = selection.mode == BrowserSelectionMode::audio;
    const QStringList fitting = audio ? QStringList{QStringLiteral("mp3"), QStringLiteral("m4a")}
                                      : QStringList{QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("webm")};
    if (!fitting.contains(selection.container))
        throw BrowserPlanUnsupported(QStringLiteral("container_mode_mismatch"));
}

QString titleOf(const browser::BrowserDownloadRecipe& recipe) {
    const QString given = recipe.title.value_or(QString()).trimmed();
    if (!given.isEmpty())
        return FileUtils::sanitizeFilename(given).trimmed();
    const QString path = QUrl(recipe.sourceUrl).path();
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (name.isEmpty())
        name = QStringLiteral("browser_media");
    const qsizetype dot = name.lastIndexOf(u'.');
    return FileUtils::sanitizeFilename(dot > 0 ? name.left(dot) : name).trimmed();
}

QString qualityLabelOf(const BrowserDownloadEnvelope& envelope) {
    const QString given = envelope.recipe.qualityLabel.value_or(QString()).trimmed();
    if (!given.isEmpty())
        return given;
    if (envelope.selection.mode == BrowserSelectionMode::audio)
        return QStringLiteral("Audio");
    const std::optional<int> height =
        browser::BrowserRecipePlanner::youtubeHeightForItag(envelope.recipe.videoFormatId.value_or(QString()));
    return height ? QString::number(*height) + u'p' : QStringLiteral("Best available");
}

// Both parse and are the same once their fragments go.
bool sameResource(const QString& a, const QString& b) {
    const QUrl first(a, QUrl::StrictMode);
    const QUrl second(b, QUrl::StrictMode);
    return first.isValid() && second.isValid() && !first.isEmpty() &&
           first.adjusted(QUrl::RemoveFragment).toString() == second.adjusted(QUrl::RemoveFragment).toString();
}

void overlay(HeaderMap& headers, const HeaderMap& over) {
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        headers.insert(it.key(), it.value());
}

CookieLease cookieLeaseFor(const QString& folder, const QString& text) {
    static const QByteArray header("# Netscape HTTP Cookie File\n");
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || bytes.size() > BrowserDownloadIntentMaterializer::kMaxCookieBytes ||
        !bytes.startsWith(header) || bytes.contains('\0'))
        throw browser::BrowserFormatError(QStringLiteral("browser_cookie_snapshot_invalid"));
    return CookieLeaseFile::create(folder, text);
}

Result<std::monostate> refusal(const QString& message, Json code = nullptr) {
    return Result<std::monostate>::failure(AppException::download(message, {}, std::move(code)));
}

} // namespace

BrowserDownloadIntentMaterializer::BrowserDownloadIntentMaterializer(Deps deps, DownloadPathSuggestionService paths)
    : m_deps(std::move(deps))
    , m_paths(std::move(paths)) {
    m_deps.require("BrowserDownloadIntentMaterializer");
}

BrowserDownloadMaterializationPlan BrowserDownloadIntentMaterializer::planFor(const BrowserDownloadEnvelope& envelope) {
    checkCarriedOut(envelope);
    BrowserDownloadMaterializationPlan plan;
    plan.title = titleOf(envelope.recipe);
    plan.mediaType = envelope.selection.mode == BrowserSelectionMode::audio ? MediaType::audio : MediaType::video;
    plan.qualityKey = browser::BrowserRecipePlanner::qualityKey(envelope);
    plan.qualityLabel = qualityLabelOf(envelope);
    plan.resolvedInfoJson = browser::BrowserRecipePlanner::resolvedInfoJson(envelope);
    const std::optional<QString> retrySource = browser::BrowserRecipePlanner::retrySourceUrl(envelope);
    plan.sourceUrl = retrySource.value_or(envelope.recipe.sourceUrl);
    if (retrySource)
        plan.retryFormatSelector = browser::BrowserRecipePlanner::retryFormatSelector(envelope);
    if (const auto& trim = envelope.selection.trim) {
        plan.sectionStart = std::chrono::milliseconds(trim->startMs);
        plan.sectionEnd = std::chrono::milliseconds(trim->endMs);
    }
    return plan;
}

QCoro::Task<Result<std::monostate>>
BrowserDownloadIntentMaterializer::materialize(BrowserDownloadEnvelope envelope,
                                               browser::BrowserSessionCredentials credentials) {
    const std::shared_ptr<BrowserDownloadIntentMaterializer> self = shared_from_this();
    const BrowserDownloadMaterializationPlan plan = planFor(envelope);
    const SettingsState settings = m_deps.submitter->currentSettings();
    const FormatPresetExtended preset = m_deps.activePreset();
    const browser::BrowserDownloadRecipe& recipe = envelope.recipe;
    const QString page = recipe.pageUrl.value_or(QString());
    const QUrl source(recipe.sourceUrl);
    const bool ytdlpRecipe = recipe.kind == BrowserRecipeKind::ytdlp;

    // The browser's own headers go with every request to the file's origin.
    HeaderScopes scopes = credentials.requestHeaderScopes;
    if (!scopes.isEmpty()) {
        const QString origin = webOrigin(source);
        HeaderMap merged = recipe.headers;
        overlay(merged, scopes.value(origin));
        scopes.insert(origin, merged);
    }
    HeaderMap headers = recipe.headers;
    overlay(headers, browser::BrowserCredentialSanitizers::requestHeadersForUrl(scopes, source));
    overlay(headers, credentials.sensitiveHeaders);
    const QString headerReferer = headers.value(QStringLiteral("referer"));
    const QString referer = headerReferer.isEmpty() ? page : headerReferer;
    const bool carriesContext = !referer.isEmpty() || !headers.isEmpty() || !scopes.isEmpty();

    BrowserPresetDownloadDefaults::Options options;
    options.mediaAllowsSubtitles = plan.mediaType != MediaType::audio;
    options.resolveSubtitlesInSingleYtDlpPass = ytdlpRecipe;
    BrowserDownloadDefaults defaults = BrowserPresetDownloadDefaults::resolve(preset, settings, options);
    if (defaults.needsSubtitleInventory) {
        const QString inventoryUrl = page.isEmpty() ? recipe.sourceUrl : page;
        std::optional<VideoInfo> inventory;
        if (sameResource(inventoryUrl, plan.sourceUrl)) {
            if (carriesContext)
                m_deps.referers->stamp(inventoryUrl, referer.isEmpty() ? inventoryUrl : referer, plan.title, {},
                                       headers, scopes.isEmpty() ? std::nullopt : std::optional(scopes));
            auto reading = subtitleInventory(inventoryUrl, credentials.cookies, settings);
            inventory = co_await std::move(reading);
        }
        if (!inventory)
            co_return refusal(QStringLiteral("preferred_subtitle_inventory_unavailable"));
        options.videoInfo = std::move(inventory);
        defaults = BrowserPresetDownloadDefaults::resolve(preset, settings, options);
    }
    if (defaults.preferredSubtitleUnavailable)
        co_return refusal(QStringLiteral("preferred_subtitle_unavailable"));

    const std::optional<QString> saveOverride = withoutVaultMarker(defaults.saveLocation);
    const VideoPlatform platform = PlatformDetector::detectPlatform(page.isEmpty() ? recipe.sourceUrl : page);
    auto choosing = browserSaveFolder(m_deps.submitter, m_paths,
                                      DownloadPathSuggestionService::suggestSubdirectory(platform, plan.mediaType),
                                      saveOverride);
    const Caught<QString> folder = co_await caught(std::move(choosing));
    if (folder.isFailure())
        co_return Result<std::monostate>::failure(folder.exceptionOrNull());

    const bool audio = plan.mediaType == MediaType::audio;
    Quality quality;
    quality.qualityText = plan.qualityLabel;
    quality.encryptedUrl = plan.qualityKey;
    quality.mediaType = plan.mediaType;
    quality.vcodec = recipe.videoCodec;
    quality.acodec = recipe.audioCodec;
    quality.isAudioOnly = audio;

    StartDownloadRequest request;
    request.videoInfo.url = plan.sourceUrl;
    request.videoInfo.title = plan.title;
    request.videoInfo.platform = name(platform);
    request.videoInfo.downloadMethod = QStringLiteral("ytdlp");
    request.videoInfo.availableQualities = {quality};
    request.quality = quality;
    request.savePath = folder.dataOrThrow();
    if (const std::shared_ptr<HomeLibraryServices> library = m_deps.submitter->library())
        request.libraryFiling = LibraryFiling{.collectionId = library->defaultCollectionId()};
    request.cookiesNetscapeContent = credentials.cookies;
    request.resolvedMediaInfoJson = plan.resolvedInfoJson;
    request.youtubeRefreshFormat = plan.retryFormatSelector;
    BrowserPresetDownloadDefaults::applyTo(request, defaults);
    // A video from the browser always remuxes into the chosen container; its audio never does.
    request.downloadOptions.forceRemux = !audio;
    request.containerFormatPreference =
        audio ? ContainerFormatPreference::mp4 : containerFormatFromDbString(envelope.selection.container);
    if (plan.sectionStart)
        request.sectionStartTime = std::chrono::duration_cast<std::chrono::microseconds>(*plan.sectionStart);
    if (plan.sectionEnd)
        request.sectionEndTime = std::chrono::duration_cast<std::chrono::microseconds>(*plan.sectionEnd);
    request.browserIntentId = envelope.intentId;
    request.audioLanguage = recipe.audioLanguage;

    // yt-dlp fetches the file itself, with the page's context where the
    // browser had one; a ytdlp recipe's page gets only its cookies.
    const bool ownSource = plan.sourceUrl == recipe.sourceUrl || plan.resolvedInfoJson.has_value();
    if (!ytdlpRecipe && ownSource && carriesContext) {
        std::optional<QMap<QString, HeaderMap>> byOrigin;
        if (!scopes.isEmpty())
            byOrigin = scopes;
        else if (!credentials.sensitiveHeaders.isEmpty())
            byOrigin = QMap<QString, HeaderMap>{{webOrigin(source), headers}};
        m_deps.referers->stamp(plan.sourceUrl, referer.isEmpty() ? plan.sourceUrl : referer, plan.title, {}, headers,
                               byOrigin);
    }
    auto starting = m_deps.starter->start(std::move(request));
    const Result<DownloadEntity> started = co_await std::move(starting);
    if (started.isFailure())
        co_return Result<std::monostate>::failure(started.exceptionOrNull());
    co_return Result<std::monostate>::success({});
}

QCoro::Task<std::optional<VideoInfo>> BrowserDownloadIntentMaterializer::subtitleInventory(
    QString url, std::optional<QString> cookies, SettingsState settings) {
    const std::shared_ptr<BrowserDownloadIntentMaterializer> self = shared_from_this();
    const Caught<CookieLease> lease = runCatchingSync(
        [&] { return cookies ? cookieLeaseFor(m_deps.cookieFolder, *cookies) : CookieLease(); });
    std::optional<VideoInfo> inventory;
    if (lease.isSuccess()) {
        ExtractionRequest request;
        request.url = url;
        if (const CookieLease& file = lease.dataOrThrow()) {
            request.cookiesFile = file->path();
            request.cookiesFileLease = file;
        }
        request.engine = settings.downloadEngine;
        request.proxyUrl = settings.proxyUrl;
        request.stopOnLoginRequired = true;
        auto extracting = m_deps.extraction->extract(std::move(request));
        const Caught<Result<VideoInfo>> extracted = co_await caught(std::move(extracting));
        if (extracted.isSuccess() && extracted.dataOrThrow().isSuccess())
            inventory = extracted.dataOrThrow().dataOrThrow();
    }
    if (!inventory)
        appLogger().error(QStringLiteral("Browser subtitle inventory extraction failed"));
    co_return inventory;
}

} // namespace korvel
