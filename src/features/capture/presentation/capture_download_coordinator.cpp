#include "features/capture/presentation/capture_download_coordinator.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/url/validators.h"
#include "features/capture/presentation/floating_window.h"
#include "features/settings/presentation/active_preset_controller.h"

#include <QPointer>

namespace korvel {

CapturePresetSnapshot capturePresetSnapshotOf(const ActivePresetState& state)
{
    return CapturePresetSnapshot{std::make_shared<const FormatPresetExtended>(state.currentConfig), state.useManualMode};
}

CaptureDownloadCoordinator::CaptureDownloadCoordinator(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

QCoro::Task<bool> CaptureDownloadCoordinator::tryStartDirectDownload(CaptureDownloadRequest request,
                                                                     ProxyRouteSnapshot route)
{
    QPointer<CaptureDownloadCoordinator> self(this);
    // The preset in force now is the one used, whatever happens to it meanwhile.
    if (!request.presetSnapshot && m_services.activePreset)
        request = request.withPresetSnapshot(capturePresetSnapshotOf(m_services.activePreset()));
    auto queued = m_queue.run<bool>([self, request, route]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto starting = self->startDirectDownload(request, route);
        co_return co_await std::move(starting);
    });
    co_return co_await std::move(queued);
}

QCoro::Task<bool> CaptureDownloadCoordinator::startDirectDownload(CaptureDownloadRequest request, ProxyRouteSnapshot)
{
    const QString url = request.preview.rawUrl.trimmed();
    if (!Validators::isDownloadableUrl(url)) {
        emitActionResult(PopupActionResult::failedWith(AppLocalizations::tr(QStringLiteral("home.urlInvalid")),
                                                       std::nullopt, request.operationId, request.preview.rawUrl));
        co_return true;
    }
    appLogger().info(QStringLiteral("[Capture] background direct download requested: ") + url);
    // Extraction, the format choice and the save folder run in the home
    // flow, which starts a popup's direct download even with auto-start off.
    appLogger().info(QStringLiteral("[Capture] direct download needs UI fallback: ") + url);
    co_return false;
}

void CaptureDownloadCoordinator::handleDownloadsStateChange(const QList<DownloadEntity>& previous,
                                                            const QList<DownloadEntity>& next)
{
    if (m_tracker.isEmpty())
        return;
    const std::vector<PopupActionResult> results =
        m_tracker.update(previous, next, AppLocalizations::tr(QStringLiteral("downloadStatus.cancelled")),
                         AppLocalizations::tr(QStringLiteral("downloads.startFailedGeneric")), m_services.willRetry);
    for (const PopupActionResult& result : results)
        emitActionResult(result);
}

void CaptureDownloadCoordinator::emitActionResult(PopupActionResult result)
{
    const bool retryable = result.kind == PopupActionResult::Kind::failed
        || result.kind == PopupActionResult::Kind::authRequired;
    if (retryable && result.sourceUrl && m_services.allowRetry) {
        try {
            m_services.allowRetry(*result.sourceUrl);
        } catch (...) {
            appLogger().warning(QStringLiteral("[Capture] failed to release retry suppression for ") + *result.sourceUrl);
        }
    }
    detach(send(std::move(result)), this);
}

QCoro::Task<> CaptureDownloadCoordinator::send(PopupActionResult result)
{
    const std::shared_ptr<FloatingWindow> window = m_services.window ? m_services.window() : nullptr;
    if (!window)
        co_return;
    std::exception_ptr failure;
    try {
        auto sending = window->setActionResult(std::move(result));
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        appLogger().warning(QStringLiteral("[Capture] setActionResult from coordinator failed"), LogError(failure));
}

} // namespace korvel
