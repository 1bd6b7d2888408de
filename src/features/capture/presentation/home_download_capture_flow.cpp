#include "features/capture/presentation/capture_direct_start_binding.h"

#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

void bindCaptureDirectStart(CaptureDownloadCoordinator::Services& services,
                            std::function<std::shared_ptr<HomeDownloadController>()> home)
{
    using HomeSource = std::function<std::shared_ptr<HomeDownloadController>()>;
    // Each port asks the flow of the moment, held while it answers; without
    // one it answers like an absent flow.
    const auto ask = [](const HomeSource& source, auto fallback, auto answer) {
        const std::shared_ptr<HomeDownloadController> controller = source();
        return controller ? answer(controller->road().ports()) : fallback;
    };
    services.settings = [home, ask] {
        return ask(home, SettingsState{}, [](const DownloadRoadPorts& bound) { return bound.settings->settings(); });
    };
    services.cachedExtraction = [home, ask](QString url) {
        return ask(home, std::optional<VideoInfo>(),
                   [&url](const DownloadRoadPorts& bound) { return bound.extraction->cached(url); });
    };
    services.rememberExtraction = [home](QString url, VideoInfo info) {
        if (const std::shared_ptr<HomeDownloadController> controller = home())
            controller->road().ports().extraction->remember(std::move(url), std::move(info));
    };
    services.cookiesFileForUrl = [home](QString url) -> QCoro::Task<std::shared_ptr<const CookieLeaseFile>> {
        const std::shared_ptr<HomeDownloadController> controller = home();
        if (!controller)
            co_return std::shared_ptr<const CookieLeaseFile>();
        auto reading = controller->road().cookies().leaseFor(std::move(url));
        co_return co_await std::move(reading);
    };
    services.cookiesFromBrowser = [home] {
        const std::shared_ptr<HomeDownloadController> controller = home();
        return controller ? controller->road().cookies().fromBrowser() : std::nullopt;
    };
    services.cookiesFromBrowserFallbackChain = [home] {
        const std::shared_ptr<HomeDownloadController> controller = home();
        return controller ? controller->road().cookies().fromBrowserFallbackChain() : QStringList();
    };
    services.extractVideoInfo = [home](ExtractionRequest request) -> QCoro::Task<Result<VideoInfo>> {
        const std::shared_ptr<HomeDownloadController> controller = home();
        if (!controller)
            co_return Result<VideoInfo>::failure(AppException::download(QStringLiteral("No extractor is available")));
        auto extracting = controller->road().ports().extraction->extract(std::move(request));
        co_return co_await std::move(extracting);
    };
    services.platformPreference = [home, ask](VideoPlatform platform) {
        return ask(home, std::optional<PlatformQualityPreference>(),
                   [platform](const DownloadRoadPorts& bound) { return bound.settings->platformPreference(platform); });
    };
    services.startSelected = [home](VideoInfo info, CaptureSelection selection,
                                    ProxyRouteSnapshot route) -> QCoro::Task<DownloadStartResult> {
        const std::shared_ptr<HomeDownloadController> controller = home();
        if (!controller)
            co_return DownloadStartResult{};
        // The popup asked for a download now: the auto-start setting does not hold it back.
        const SettingsState settings = HomeDownloadController::downloadStartSettingsForOrigin(
            controller->road().ports().settings->settings(), true);
        auto starting = controller->road().startDownloadWithQuality(std::move(info), selection.quality, selection.config,
                                                             route, settings, selection.saveLocation);
        co_return co_await std::move(starting);
    };
    services.download = [home, ask](qint64 id) {
        return ask(home, std::optional<DownloadEntity>(), [id](const DownloadRoadPorts& bound) {
            std::optional<DownloadEntity> found;
            for (const DownloadEntity& row : bound.queue->rows()) {
                if (row.id == id && !found)
                    found = row;
            }
            return found;
        });
    };
}

} // namespace korvel
