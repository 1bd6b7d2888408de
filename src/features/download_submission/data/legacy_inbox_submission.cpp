#include "features/download_submission/data/legacy_inbox_submission.h"

#include "core/auth/cookie_lease_file.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/url/platform_detector.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/domain/browser_format_error.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/domain/orchestration/download_starter.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_submission/data/browser_save_folder.h"
#include "features/download_submission/domain/browser_preset_download_defaults.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/extraction/domain/usecases/extraction_service.h"
#include "features/library/domain/home_library_services.h"
#include "features/ytdlp/data/ytdlp/adaptive_one_shot_request.h"

#include <QUrl>
#include <stdexcept>

namespace korvel {

namespace {

std::optional<AdaptiveManifestHint> manifestHint(const QString& kind) {
    if (kind == QLatin1String("hls"))
        return AdaptiveManifestHint::hls;
    if (kind == QLatin1String("dash"))
        return AdaptiveManifestHint::dash;
    if (kind == QLatin1String("f4m"))
        return AdaptiveManifestHint::f4m;
    return std::nullopt;
}

void fileInLibrary(const DownloadSubmitter& submitter, StartDownloadRequest& request) {
    if (const std::shared_ptr<HomeLibraryServices> library = submitter.library())
        request.libraryFiling = LibraryFiling{.collectionId = library->defaultCollectionId()};
}

} // namespace

StoreLegacyRows::StoreLegacyRows(std::shared_ptr<DownloadRepository> repository,
                                 std::shared_ptr<DownloadRemovals> removals)
    : m_repository(std::move(repository))
    , m_removals(std::move(removals)) {
    if (!m_repository || !m_removals)
        throw std::invalid_argument("StoreLegacyRows needs its repository and removals");
}

QCoro::Task<bool> StoreLegacyRows::stillToRun(qint64 id) {
    auto reading = m_repository->getDownloadById(id);
    const Result<DownloadEntity> row = co_await std::move(reading);
    co_return row.isSuccess() && row.dataOrThrow().status != DownloadStatus::completed &&
        row.dataOrThrow().status != DownloadStatus::cancelled;
}

QCoro::Task<> StoreLegacyRows::remove(qint64 id) {
    auto removing = m_removals->remove(id, false);
    co_await std::move(removing);
}

LegacyInboxSubmission::LegacyInboxSubmission(Deps deps, DownloadPathSuggestionService paths)
    : m_deps(std::move(deps))
    , m_paths(std::move(paths)) {
    m_deps.services.require("LegacyInboxSubmission");
    if (!m_deps.requests || !m_deps.rows)
        throw std::invalid_argument("LegacyInboxSubmission needs its request vault and rows");
}

QCoro::Task<> LegacyInboxSubmission::start(browser::LegacyInboxDownload download) {
    const std::shared_ptr<LegacyInboxSubmission> self = shared_from_this();
    if (const auto& context = download.context)
        m_deps.services.referers->stamp(download.target, context->referer, context->title, {}, context->headers,
                                        context->headersByOrigin);
    if (download.post) {
        co_await startOneShot(std::move(download));
        co_return;
    }
    // The file lives as long as the extraction and the start that read it.
    CookieLease lease;
    if (download.cookies) {
        try {
            lease = CookieLeaseFile::create(m_deps.services.cookieFolder, *download.cookies);
        } catch (const std::exception&) {
            warn(QStringLiteral("cookies file write failed"));
        }
    }
    auto running = extractAndDownload(std::move(download), lease ? std::optional(lease->path()) : std::nullopt);
    co_await std::move(running);
}

QCoro::Task<> LegacyInboxSubmission::extractAndDownload(browser::LegacyInboxDownload download,
                                                        std::optional<QString> cookieFile) {
    const std::shared_ptr<LegacyInboxSubmission> self = shared_from_this();
    const BrowserHandoffServices& services = m_deps.services;
    const SettingsState settings = services.submitter->currentSettings();
    const FormatPresetExtended preset = services.activePreset();
    appLogger().info(m_deps.logPrefix + QStringLiteral(" extracting Browser media"));
    ExtractionRequest asked;
    asked.url = download.target;
    asked.cookiesFile = cookieFile;
    asked.engine = settings.downloadEngine;
    asked.proxyUrl = settings.proxyUrl;
    auto extracting = services.extraction->extract(std::move(asked));
    const Result<VideoInfo> extracted = co_await std::move(extracting);
    if (extracted.isFailure()) {
        warn(QStringLiteral("extraction failed"));
        co_return;
    }
    VideoInfo info = extracted.dataOrThrow();
    const std::optional<QString> pageTitle = services.referers->lookupTitle(download.target);
    if (pageTitle && !pageTitle->trimmed().isEmpty())
        info.title = services.referers->resolveExtractedTitle(download.target, info.title);
    const std::optional<QString> thumbnail = services.referers->lookupThumbnail(download.target);
    if (thumbnail && !thumbnail->isEmpty() && info.thumbnail.value_or(QString()).isEmpty())
        info.thumbnail = thumbnail;
    if (info.availableQualities.isEmpty()) {
        warn(QStringLiteral("no qualities"));
        co_return;
    }
    const BrowserDownloadDefaults defaults =
        BrowserPresetDownloadDefaults::resolve(preset, settings, {.videoInfo = info});
    if (defaults.preferredSubtitleUnavailable) {
        warn(QStringLiteral("preferred subtitle unavailable"));
        co_return;
    }
    const Quality quality = info.availableQualities.first();
    const QString folder = co_await saveFolderFor(info, quality, withoutVaultMarker(defaults.saveLocation));
    appLogger().info(m_deps.logPrefix + QStringLiteral(" starting q=") + quality.qualityText);

    StartDownloadRequest request;
    request.videoInfo = info;
    request.quality = quality;
    request.savePath = folder;
    fileInLibrary(*services.submitter, request);
    request.startQueued = !settings.autoStartDownloads;
    request.cookiesNetscapeContent = download.cookies;
    BrowserPresetDownloadDefaults::applyTo(request, defaults);
    request.containerFormatPreference = settings.containerFormatPreference;
    auto starting = services.starter->start(std::move(request));
    const Result<DownloadEntity> started = co_await std::move(starting);
    if (started.isFailure()) {
        warn(QStringLiteral("download start failed"));
        co_return;
    }
    const bool replayable = !download.headers.isEmpty() || download.cookies || !download.scopes.isEmpty();
    if (replayable) {
        auto keeping = keepRequestForRetries(download, started.dataOrThrow().id, settings.autoStartDownloads);
        co_await std::move(keeping);
    }
    appLogger().info(m_deps.logPrefix + QStringLiteral(" download started"));
}

QCoro::Task<> LegacyInboxSubmission::keepRequestForRetries(const browser::LegacyInboxDownload& download,
                                                           qint64 rowId, bool autoStart) {
    const std::shared_ptr<LegacyInboxSubmission> self = shared_from_this();
    browser::BrowserDirectRequest context;
    context.downloadId = rowId;
    context.url = download.target;
    using browser::BrowserCredentialSanitizers::asEntries;
    context.headers = asEntries(browser::BrowserCredentialSanitizers::sanitizeSensitiveHeaders(asEntries(download.headers)));
    context.requestHeaderScopes = asEntries(download.scopes);
    context.netscapeCookies = download.cookies;
    const auto byOrigin =
        m_deps.services.referers->lookupRequestHeadersByOrigin(download.target);
    context.originScopedHeaders = byOrigin && !byOrigin->isEmpty();
    auto writing = m_deps.requests->write(std::move(context));
    const bool kept = co_await std::move(writing);
    if (!kept && !autoStart) {
        // A held row without the browser's request would later run without it.
        co_await m_deps.rows->remove(rowId);
        throw std::runtime_error("legacy_request_context_not_persisted");
    }
    if (!kept) {
        warn(QStringLiteral("legacy retry context could not be persisted for ") + QString::number(rowId));
        co_return;
    }
    if (!autoStart)
        co_return;
    const bool toRun = co_await m_deps.rows->stillToRun(rowId);
    if (!toRun)
        co_await m_deps.requests->remove(rowId);
}

QCoro::Task<> LegacyInboxSubmission::startOneShot(browser::LegacyInboxDownload download) {
    const std::shared_ptr<LegacyInboxSubmission> self = shared_from_this();
    const BrowserHandoffServices& services = m_deps.services;
    const std::optional<AdaptiveManifestHint> hint = manifestHint(download.kind);
    if (!hint)
        throw browser::BrowserFormatError(QStringLiteral("sensitive_request_kind_invalid"));
    auto post = std::make_shared<AdaptiveOneShotRequest>(download.post->bodyBase64, *hint, download.target);
    const SettingsState settings = services.submitter->currentSettings();

    Quality quality;
    quality.qualityText = QStringLiteral("Best Available");
    quality.size = QStringLiteral("Highest quality available");
    quality.encryptedUrl = QStringLiteral("ytdlp:best:mp4");
    VideoInfo info;
    info.url = download.target;
    const QString title = download.title.trimmed();
    info.title = title.isEmpty() ? QStringLiteral("Browser stream") : title;
    info.platform = QStringLiteral("browser");
    info.downloadMethod = QStringLiteral("ytdlp");
    info.availableQualities = {quality};
    const QString folder = co_await saveFolderFor(info, quality, std::nullopt);

    StartDownloadRequest request;
    request.videoInfo = info;
    request.quality = quality;
    request.savePath = folder;
    fileInLibrary(*services.submitter, request);
    request.downloadOptions.geoBypass = settings.geoBypass;
    request.downloadOptions.geoBypassCountry = settings.geoBypassCountry;
    request.downloadOptions.proxyUrl = settings.proxyUrl;
    request.cookiesNetscapeContent = download.cookies;
    request.videoCodecPreference = settings.videoCodecPreference;
    request.audioCodecPreference = settings.audioCodecPreference;
    request.containerFormatPreference = settings.containerFormatPreference;
    request.fpsPreference = settings.fpsPreference;
    request.adaptiveOneShotRequest = std::move(post);
    auto starting = services.starter->start(std::move(request));
    const Result<DownloadEntity> started = co_await std::move(starting);
    if (started.isFailure()) {
        if (const std::exception_ptr error = started.exceptionOrNull())
            std::rethrow_exception(error);
        throw std::runtime_error("adaptive_post_start_failed");
    }
    appLogger().info(m_deps.logPrefix + QStringLiteral(" one-shot adaptive download started"));
}

void LegacyInboxSubmission::warn(const QString& text) const {
    appLogger().warning(m_deps.logPrefix + u' ' + text);
}

QCoro::Task<QString> LegacyInboxSubmission::saveFolderFor(const VideoInfo& info, const Quality& quality,
                                                          std::optional<QString> base) {
    const std::shared_ptr<LegacyInboxSubmission> self = shared_from_this();
    const QString subfolder =
        DownloadPathSuggestionService::suggestSubdirectory(PlatformDetector::detectPlatform(info.url), quality.mediaType);
    co_return co_await browserSaveFolder(m_deps.services.submitter, m_paths, subfolder, std::move(base));
}

} // namespace korvel
