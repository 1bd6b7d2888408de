/*
 * Forwards capture requests to the services of whatever home controller m_home yields at that
 * moment. Each request fetches the controller afresh, tests it for null and holds the shared
 * pointer in a local until it is done, so two successive calls may reach different controllers.
 * Nothing is cached here: settings, extractions, cookies and queue rows stay with the controller's
 * services.
 */
#include "features/capture/presentation/home_download_capture_flow.h"

#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

HomeDownloadCaptureFlow::HomeDownloadCaptureFlow(CurrentValue<HomeDownloadController> home)
    : m_home(std::move(home)) {}

// With no controller the caller gets default-constructed settings, with no sign that they did not
// come from the settings service.
SettingsState HomeDownloadCaptureFlow::settings() {
    const std::shared_ptr<HomeDownloadController> controller = m_home();
    return controller ? controller->road().ports().settings->settings() : SettingsState{};
}

std::optional<VideoInfo> HomeDownloadCaptureFlow::cachedExtraction(const QString& url) {
    const std::shared_ptr<HomeDownloadController> controller = m_home();
    return controller ? controller->road().ports().extraction->cached(url) : std::nullopt;
}

// Without a controller the info is dropped and no error is raised.
void HomeDownloadCaptureFlow::rememberExtraction(const QString& url, const VideoInfo& info) {
    if (const std::shared_ptr<HomeDownloadController> controller = m_home())
        controller->road().ports().extraction->remember(url, info);
}

QCoro::Task<std::shared_ptr<const CookieLeaseFile>> HomeDownloadCaptureFlow::cookiesFileForUrl(QString url) {
    const std::shared_ptr<HomeDownloadController> controller = m_home();
    if (!controller)
        co_return std::shared_ptr<const CookieLeaseFile>();
    // The local shared pointer sits in the coroutine frame, so the controller stays alive through
    // the wait even if m_home yields another one meanwhile.
    auto reading = controller->road().cookies().leaseFor(std::move(url));
    co_return co_await std::move(reading);
}

std::optional<QString> HomeDownloadCaptureFlow::cookiesFromBrowser() {
    const std::shared_ptr<HomeDownloadController> controller = m_home();
    return controller ? controller->road().cookies().fromBrowser() : std::nullopt;
}

QStringList HomeDownloadCaptureFlow::cookiesFromBrowserFallbackChain() {
    const std::shared_ptr<HomeDownloadController> controller = m_home();
    return controller ? controller->road().cookies().fromBrowserFallbackChain() : QStringList();
}

QCoro::Task<Result<VideoInfo>> HomeDownloadCaptureFlow::extractVideoInfo(ExtractionRequest request) {
    const std::shared_ptr<HomeDownloadController> controller = m_home();
    if (!controller)
        co_return Result<VideoInfo>::failure(
            AppException::download(QStringLiteral("No extractor is available")));
    auto extracting = controller->road().ports().extraction->extract(std::move(request));
    co_return co_await std::move(extracting);
}

std::optional<PlatformQualityPreference> HomeDownloadCaptureFlow::platformPreference(VideoPlatform platform) {
    const std::shared_ptr<HomeDownloadController> controller = m_home();
    return controller ? controller->road().ports().settings->platformPreference(platform) : std::nullopt;
}

QCoro::Task<DownloadStartResult>
HomeDownloadCaptureFlow::startSelected(VideoInfo info, CaptureSelection selection, ProxyRouteSnapshot route) {
    const std::shared_ptr<HomeDownloadController> controller = m_home();
    if (!controller)
        co_return DownloadStartResult{};
    // The popup asked for a download now: the auto-start setting does not hold it back.
    const SettingsState settings = HomeDownloadController::downloadStartSettingsForOrigin(
        controller->road().ports().settings->settings(), true);
    // Only the info is moved; the selection stays whole in this frame until the start finishes.
    // The adjusted settings are a local value handed to this one start.
    auto starting = controller->road().startDownloadWithQuality(
        std::move(info), selection.quality, selection.config, route, settings, selection.saveLocation);
    co_return co_await std::move(starting);
}

std::optional<DownloadEntity> HomeDownloadCaptureFlow::download(qint64 downloadId) {
    const std::shared_ptr<HomeDownloadController> controller = m_home();
    if (!controller)
        return std::nullopt;
    // A linear search: with row ids 4, 7 and 9, a request for 7 stops at the second row. The row
    // is returned by copy, so later queue changes do not show in it; an unknown id gives nullopt.
    for (const DownloadEntity& row : controller->road().ports().queue->rows()) {
        if (row.id == downloadId)
            return row;
    }
    return std::nullopt;
}

} // namespace korvel
