#include "features/capture/presentation/capture_download_coordinator.h"

#include "core/auth/cookie_lease_file.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_lookups.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/validators.h"
#include "features/capture/presentation/capture_home_flow.h"
#include "features/capture/presentation/capture_popup_side.h"
#include "features/capture/presentation/floating_window.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/download_model/domain/services/preset_quality_matcher.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/download_submission/domain/preset_download_config.h"
#include "features/download_submission/domain/quality_choice.h"
#include "features/url_intake/presentation/home_download_controller.h"

#include <stdexcept>

namespace korvel {

CapturePresetSnapshot capturePresetSnapshotOf(const ActivePresetState& state)
{
    return CapturePresetSnapshot{std::make_shared<const FormatPresetExtended>(state.currentConfig), state.useManualMode};
}

namespace {

template <class Port>
std::shared_ptr<Port> requiredCapturePort(std::shared_ptr<Port> port, const char* name)
{
    if (!port)
        throw std::invalid_argument(std::string("CaptureDownloadCoordinator: ") + name + " is required");
    return port;
}

} // namespace

CaptureDownloadCoordinator::CaptureDownloadCoordinator(std::shared_ptr<CapturePopupSide> popup,
                                                       std::shared_ptr<CaptureHomeFlow> home, QObject* parent)
    : QObject(parent)
    , m_popup(requiredCapturePort(std::move(popup), "popup"))
    , m_home(requiredCapturePort(std::move(home), "home"))
{
}

QCoro::Task<bool> CaptureDownloadCoordinator::tryStartDirectDownload(CaptureDownloadRequest request,
                                                                     ProxyRouteSnapshot route)
{
    const Lifetime life(this);
    // The preset in force now is the one used, whatever happens to it meanwhile.
    if (!request.presetSnapshot)
        request = request.withPresetSnapshot(capturePresetSnapshotOf(m_popup->activePreset()));
    auto queued = m_queue.run<bool>([this, life, request, route]() -> QCoro::Task<bool> {
        if (!life)
            co_return false;
        auto starting = startDirectDownload(request, route);
        co_return co_await std::move(starting);
    });
    co_return co_await std::move(queued);
}

QCoro::Task<bool> CaptureDownloadCoordinator::startDirectDownload(CaptureDownloadRequest request,
                                                                  ProxyRouteSnapshot route)
{
    const Lifetime life(this);
    const QString rawUrl = request.preview.rawUrl;
    const QString url = rawUrl.trimmed();
    if (!Validators::isDownloadableUrl(url)) {
        emitActionResult(PopupActionResult::failedWith(AppLocalizations::tr(QStringLiteral("home.urlInvalid")),
                                                       std::nullopt, request.operationId, rawUrl));
        co_return true;
    }
    auto starting = startValidDownload(request, route, url);
    const Caught<bool> started = co_await caught(std::move(starting));
    if (started.isSuccess())
        co_return started.dataOrThrow();
    if (!life)
        co_return true;
    const std::exception_ptr unexpected = started.exceptionOrNull();
    appLogger().error(QStringLiteral("[Capture] background direct download failed"), LogError(unexpected));
    const TextLookup tr = l10n::translationLookup();
    const DownloadErrorCode code = DownloadErrorClassifier::classifyMessage(AppExceptionX::readableMessage(unexpected, tr));
    emitActionResult(PopupActionResult::failedWith(DownloadErrorCodeX::hint(code, tr), std::nullopt,
                                                   request.operationId, rawUrl));
    co_return true;
}

QCoro::Task<bool> CaptureDownloadCoordinator::startValidDownload(CaptureDownloadRequest request,
                                                                 ProxyRouteSnapshot route, QString url)
{
    const Lifetime life(this);
    const QString rawUrl = request.preview.rawUrl;
    appLogger().info(QStringLiteral("[Capture] background direct download requested: ") + url);
    auto resolving = resolveVideoInfo(url, route);
    const Result<VideoInfo> resolved = co_await std::move(resolving);
    if (!life)
        co_return true;
    if (resolved.isFailure()) {
        emitFailure(AppExceptionX::readableMessage(resolved.exceptionOrNull(), l10n::translationLookup()), request,
                    true);
        co_return true;
    }
    const VideoInfo info = resolved.dataOrThrow();
    if (info.sitePlatform() == VideoPlatform::tiktok) {
        appLogger().info(QStringLiteral("[Capture] TikTok download delegated to the profile-aware Home flow"));
        co_return false;
    }
    std::optional<CaptureSelection> selection = selectDownload(info, request.presetSnapshot);
    if (!selection) {
        appLogger().info(QStringLiteral("[Capture] direct download needs UI fallback: ") + url);
        co_return false;
    }
    selection = resolveCaptureAudioPolicy(info, std::move(*selection));
    if (!selection) {
        appLogger().info(QStringLiteral("[Capture] audio-track fallback policy requires the Home flow"));
        co_return false;
    }
    // Downloads started from the popup never go into the vault.
    selection->saveLocation = VaultDownloadDestination::normalizeRuntimeOverride(selection->saveLocation);
    auto starting = m_home->startSelected(info, *selection, route);
    const DownloadStartResult started = co_await std::move(starting);
    if (!life)
        co_return true;
    if (!started.started || !started.downloadId) {
        emitFailure(started.failureMessage, request);
        co_return true;
    }
    m_tracker.registerDownload(*started.downloadId, request.operationId, rawUrl);
    const std::optional<DownloadEntity> row =
        m_home->download(*started.downloadId);
    const QString filename = row && !row->filename.isEmpty() ? row->filename : info.title;
    emitActionResult(PopupActionResult::startedWith(filename, started.notice, request.operationId, rawUrl));
    co_return true;
}

QCoro::Task<Result<VideoInfo>> CaptureDownloadCoordinator::resolveVideoInfo(QString url, ProxyRouteSnapshot route)
{
    const Lifetime life(this);
    if (const std::optional<VideoInfo> cached =
            m_home->cachedExtraction(url)) {
        appLogger().info(QStringLiteral("[Capture] using cached extraction for: ") + cached->title);
        co_return Result<VideoInfo>::success(*cached);
    }
    std::shared_ptr<const CookieLeaseFile> cookies;
    bool unreadable = false;
    try {
        auto reading = m_home->cookiesFileForUrl(url);
        cookies = co_await std::move(reading);
    } catch (...) {
        unreadable = true;
    }
    if (!life)
        co_return Result<VideoInfo>::failure(AppException::download(QStringLiteral("capture closed")));
    if (unreadable)
        cookies.reset();
    const std::optional<QString> cookiesFile = cookies ? std::optional<QString>(cookies->path()) : std::nullopt;
    ExtractionRequest request;
    request.url = url;
    request.cookiesFile = cookiesFile;
    request.cookiesFileLease = cookies;
    request.engine = m_home->settings().downloadEngine;
    if (!cookiesFile)
        request.cookiesFromBrowser = m_home->cookiesFromBrowser();
    request.cookiesFromBrowserFallbackChain = m_home->cookiesFromBrowserFallbackChain();
    request.proxyUrl = route.proxyUrl;
    auto extracting = m_home->extractVideoInfo(request);
    Result<VideoInfo> result = co_await std::move(extracting);
    // Kept under the address the home flow looks up, so it reuses this result.
    if (life && result.isSuccess())
        m_home->rememberExtraction(url, result.dataOrThrow());
    co_return result;
}

std::optional<CaptureSelection>
CaptureDownloadCoordinator::selectDownload(const VideoInfo& info,
                                           const std::optional<CapturePresetSnapshot>& snapshot) const
{
    const QList<Quality>& qualities = info.availableQualities;
    if (qualities.isEmpty())
        return std::nullopt;
    const ActivePresetState active = !snapshot ? m_popup->activePreset() : ActivePresetState{};
    const bool manual = snapshot ? snapshot->useManualMode : active.useManualMode;
    std::optional<FormatPresetExtended> preset;
    if (!manual && snapshot && snapshot->activePreset)
        preset = *snapshot->activePreset;
    else if (!manual && !snapshot)
        preset = active.currentConfig;
    const auto withPreset = [&preset](const Quality& quality) {
        CaptureSelection selection{quality, std::nullopt, std::nullopt};
        if (preset) {
            selection.config = buildConfigFromPreset(*preset, quality);
            selection.saveLocation = preset->saveLocation;
        }
        return selection;
    };
    if (qualities.size() == 1)
        return withPreset(qualities.first());
    if (const std::optional<Quality> everything = allImagesQuality(info))
        return withPreset(*everything);
    if (!preset || !canApplySavedChoice(info))
        return std::nullopt;
    const VideoPlatform platform = info.sitePlatform();
    const PresetMatchOutcome match = PresetQualityMatcher::match(qualities, *preset, platform);
    if (match.kind == PresetMatchOutcome::Kind::matched) {
        appLogger().info(QStringLiteral("[Capture] active preset \"") + preset->name + QStringLiteral("\" picked ")
                         + match.quality->qualityText);
        return withPreset(*match.quality);
    }
    if (match.kind == PresetMatchOutcome::Kind::blocked)
        return std::nullopt;
    const std::optional<PlatformQualityPreference> saved =
        m_home->platformPreference(platform);
    if (!saved)
        return std::nullopt;
    const PlatformPreferenceResolution resolution =
        resolveQualityForPlatformPreference(*saved, qualities, l10n::namedTranslationLookup());
    if (!resolution.matched || !resolution.quality)
        return std::nullopt;
    if (resolution.warning)
        appLogger().warning(QStringLiteral("[Capture] ")
                            + savedChoiceWarningLine(VideoPlatformX::displayName(platform, l10n::translationLookup()),
                                                     resolution));
    return CaptureSelection{*resolution.quality,
                            HomeDownloadController::configFromSavedPreference(*saved, *resolution.quality),
                            std::nullopt};
}

void CaptureDownloadCoordinator::emitFailure(const std::optional<QString>& message,
                                             const CaptureDownloadRequest& request, bool engineText)
{
    const DownloadErrorCode code = DownloadErrorClassifier::classifyMessage(message.value_or(QString()));
    const QString rawUrl = request.preview.rawUrl;
    if (code == DownloadErrorCode::loginRequired) {
        emitActionResult(PopupActionResult::authRequiredFor(request.operationId, rawUrl));
        return;
    }
    QString shown = AppLocalizations::tr(QStringLiteral("downloads.startFailedGeneric"));
    if (message && engineText)
        shown = DownloadErrorCodeX::hint(code, l10n::translationLookup());
    else if (message && !message->isEmpty())
        shown = *message;
    emitActionResult(PopupActionResult::failedWith(shown, std::nullopt, request.operationId, rawUrl));
}

void CaptureDownloadCoordinator::handleDownloadsStateChange(const DownloadRecords& previous,
                                                            const DownloadRecords& next)
{
    if (m_tracker.isEmpty())
        return;
    QSet<qint64> retrying;
    for (const DownloadEntity& download : next)
        if (download.status == DownloadStatus::failed && m_popup->willRetry(download.id))
            retrying.insert(download.id);
    const std::vector<PopupActionResult> results =
        m_tracker.update(previous, next, AppLocalizations::tr(QStringLiteral("downloadStatus.cancelled")),
                         AppLocalizations::tr(QStringLiteral("downloads.startFailedGeneric")), retrying);
    for (const PopupActionResult& result : results)
        emitActionResult(result);
}

void CaptureDownloadCoordinator::emitActionResult(PopupActionResult result)
{
    const bool retryable = result.kind == PopupActionResult::Kind::failed
        || result.kind == PopupActionResult::Kind::authRequired;
    if (retryable && result.sourceUrl)
        allowRetry(*result.sourceUrl);
    detach(send(std::move(result)), this);
}

void CaptureDownloadCoordinator::allowRetry(const QString& url)
{
    try {
        m_popup->allowRetry(url);
    } catch (...) {
        appLogger().warning(QStringLiteral("[Capture] failed to release retry suppression for ") + url);
    }
}

QCoro::Task<> CaptureDownloadCoordinator::send(PopupActionResult result)
{
    const std::shared_ptr<FloatingWindow> window = m_popup->window();
    if (!window)
        co_return;
    const Caught<void> sent = co_await caught(window->setActionResult(std::move(result)));
    if (sent.isFailure())
        appLogger().warning(QStringLiteral("[Capture] setActionResult from coordinator failed"),
                            LogError(sent.exceptionOrNull()));
}

} // namespace korvel
