#include "features/capture/presentation/capture_direct_start_binding.h"

#include "features/downloads/presentation/downloads_notifier.h"
#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

void bindCaptureDirectStart(CaptureDownloadCoordinator::Services& services,
                            std::function<std::shared_ptr<HomeDownloadController>()> home)
{
    using HomeSource = std::function<std::shared_ptr<HomeDownloadController>()>;
    // Each port asks the flow of the moment, held while it answers; an
    // unbound service of it answers like an absent one.
    const auto ask = [](const HomeSource& source, auto fallback, auto answer) {
        const std::shared_ptr<HomeDownloadController> controller = source();
        return controller ? answer(controller->services()) : fallback;
    };
    services.settings = [home, ask] {
        return ask(home, SettingsState{}, [](const HomeDownloadServices& bound) {
            return bound.settings ? bound.settings() : SettingsState{};
        });
    };
    services.cachedExtraction = [home, ask](QString url) {
        return ask(home, std::optional<VideoInfo>(), [&url](const HomeDownloadServices& bound) {
            return bound.cachedExtraction ? bound.cachedExtraction(url) : std::nullopt;
        });
    };
    services.rememberExtraction = [home](QString url, VideoInfo info) {
        const std::shared_ptr<HomeDownloadController> controller = home();
        if (controller && controller->services().rememberExtraction)
            controller->services().rememberExtraction(std::move(url), std::move(info));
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
        if (!controller || !controller->services().extractVideoInfo)
            co_return Result<VideoInfo>::failure(AppException::download(QStringLiteral("No extractor is available")));
        auto extracting = controller->services().extractVideoInfo(std::move(request));
        co_return co_await std::move(extracting);
    };
    services.platformPreference = [home, ask](VideoPlatform platform) {
        return ask(home, std::optional<PlatformQualityPreference>(), [platform](const HomeDownloadServices& bound) {
            return bound.platformPreference ? bound.platformPreference(platform) : std::nullopt;
        });
    };
    services.startSelected = [home](VideoInfo info, CaptureSelection selection,
                                    ProxyRouteSnapshot route) -> QCoro::Task<DownloadStartResult> {
        const std::shared_ptr<HomeDownloadController> controller = home();
        if (!controller)
            co_return DownloadStartResult{};
        const HomeDownloadServices& bound = controller->services();
        // The popup asked for a download now: the auto-start setting does not hold it back.
        const SettingsState settings =
            HomeDownloadController::downloadStartSettingsForOrigin(bound.settings ? bound.settings() : SettingsState{}, true);
        auto starting = controller->road().startDownloadWithQuality(std::move(info), selection.quality, selection.config,
                                                             route, settings, selection.saveLocation);
        co_return co_await std::move(starting);
    };
    services.download = [home, ask](qint64 id) {
        return ask(home, std::optional<DownloadEntity>(), [id](const HomeDownloadServices& bound) {
            std::optional<DownloadEntity> found;
            for (const DownloadEntity& row : bound.downloads ? bound.downloads->state().downloads : QList<DownloadEntity>()) {
                if (row.id == id && !found)
                    found = row;
            }
            return found;
        });
    };
}

} // namespace korvel
