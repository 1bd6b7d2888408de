// The home screen's intake of the capture popup's requests.
#include "features/home/presentation/home_screen_state.h"
#include "features/home/presentation/home_screen_stores.h"

#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/url_normalizer.h"
#include "features/capture/presentation/capture_download_coordinator.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/url_intake/presentation/home_download_controller.h"

#include <QPointer>

namespace korvel {

namespace {

// The popup's preset as the start's override: its configuration, in its mode.
std::optional<ActivePresetState> capturePresetOverride(const CaptureDownloadRequest& request)
{
    // Either level may be absent; both cases yield no override, so presetOverride stays empty.
    if (!request.presetSnapshot || !request.presetSnapshot->activePreset)
        return std::nullopt;
    ActivePresetState state = ActivePresetState::automaticFor(*request.presetSnapshot->activePreset);
    // Set after automaticFor, which is given only the preset, so the snapshot's own mode wins.
    state.useManualMode = request.presetSnapshot->useManualMode;
    return state;
}

} // namespace

QCoro::Task<> HomeScreenState::handleCaptureDownloadRequest(CaptureDownloadRequest request, ProxyRouteSnapshot route)
{
    const Lifetime life(this);
    const QString url = request.preview.rawUrl;
    // The normalized form serves to match requests and signals; the controller and the tracker get
    // the raw URL.
    const QString key = UrlNormalizer::normalize(url);
    const std::shared_ptr<CaptureDownloadCoordinator> coordinator = m_stores->captureCoordinator();
    m_controller->setUrlText(url);
    if (request.directDownload)
        m_controller->setCaptureDirectDownload(url, request.operationId.value_or(QString()));
    else
        m_controller->setCaptureMoreOptions(url);
    coordinator->tracker().begin(request.operationId, url);

    // A later request for the same URL takes the place of one still waiting.
    auto admission = std::make_shared<CaptureAdmission>();
    // With requests A and B for one key, B completes A with false and stores its own admission;
    // when A resumes, it finds B's pointer in the map and leaves that entry alone.
    if (const auto replaced = m_captureAdmissions.find(key); replaced != m_captureAdmissions.end())
        replaced->second->complete(false);
    m_captureAdmissions[key] = admission;
    // Connected before the run, so an answer emitted while the download is starting is not missed.
    // A raw pointer is enough in the lambda: Qt drops the connection when its context object, the
    // admission, is destroyed.
    const QMetaObject::Connection answered = connect(
        m_controller.get(), &HomeDownloadController::downloadAdmissionCompleted, admission.get(),
        [admission = admission.get(), key](const QString& completedUrl, bool started) {
            if (UrlNormalizer::normalize(completedUrl) == key)
                admission->complete(started);
        });

    StartDownloadOptions options;
    options.presetOverride = capturePresetOverride(request);
    options.proxyRoute = route;
    const std::shared_ptr<HomeDownloadController> controller = m_controller;
    // The captures live in the closure, not in the coroutine's frame, so they are read before the
    // first co_await. Holding the controller itself keeps the action independent of the screen.
    const CaptureAdmission::Action action = [controller, options](std::function<void()> accept) -> QCoro::Task<> {
        StartDownloadOptions started = options;
        started.onBackgroundExtraction = std::move(accept);
        auto starting = controller->startDownload(std::move(started));
        co_await std::move(starting);
    };
    // An exception becomes a failed result here, so the disconnect and the seal below still run.
    const Caught<bool> started = co_await caught(admission->run(action, m_stores->timers()));
    disconnect(answered);
    if (started.isFailure())
        appLogger().warning(QStringLiteral("[Capture] Home admission failed"), LogError(started.exceptionOrNull()));
    if (request.operationId)
        coordinator->tracker().seal(*request.operationId);
    // Since the wait only locals were used, which lets the operation be sealed even when the
    // screen is gone; members may be touched only from here on.
    if (!life)
        co_return;
    // Downloads that already ended are reported now.
    coordinator->handleDownloadsStateChange({}, m_downloads->state().downloads);
    if (const auto stored = m_captureAdmissions.find(key);
        stored != m_captureAdmissions.end() && stored->second == admission)
        m_captureAdmissions.erase(stored);
    // An exception and a plain false both read as false. A request for more options gets no
    // failure result here.
    if (!started.dataOrNull().value_or(false) && request.directDownload)
        coordinator->emitActionResult(PopupActionResult::failedWith(
            AppLocalizations::tr(QStringLiteral("downloads.startFailedGeneric")), std::nullopt, request.operationId, url));
}

QCoro::Task<> HomeScreenState::handleCapturePlaylistOpen(QString url)
{
    // The text goes in first because the header start is given no URL.
    m_controller->setUrlText(url);
    auto starting = m_controller->startDownloadFromHeader();
    co_await std::move(starting);
}

} // namespace korvel
