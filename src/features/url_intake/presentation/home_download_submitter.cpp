/*
 * Carries each submitter call to one shared HomeDownloadController, either to the services it
 * holds or to a method of its own. The getters ask the controller afresh on every call, so they
 * report the state at that moment. The coroutines first copy the shared pointer into their frame,
 * which keeps the controller alive across the await even if the submitter is destroyed meanwhile.
 * Their results chain: the VideoInfo from extract is what planByPreset takes, and its plan goes on
 * to startPlan.
 */
#include "features/url_intake/presentation/home_download_submitter.h"

#include "core/auth/cookie_lease_file.h"
#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

HomeDownloadSubmitter::HomeDownloadSubmitter(std::shared_ptr<HomeDownloadController> controller)
    : m_controller(std::move(controller)) {}

bool HomeDownloadSubmitter::isShutDown() const {
    return m_controller->isDisposed();
}

SettingsState HomeDownloadSubmitter::currentSettings() const {
    const HomeDownloadServices& services = m_controller->services();
    // With no settings reader bound, the caller gets default settings and cannot tell them from
    // real ones left at their defaults.
    return services.settings ? services.settings() : SettingsState{};
}

ProxyRouteSnapshot HomeDownloadSubmitter::currentProxyRoute() const {
    const HomeDownloadServices& services = m_controller->services();
    // The route is captured as a value. startPlan and startTikTokItem take such a snapshot as a
    // parameter, so one capture can serve a whole run.
    return services.proxyResolver ? captureProxyRoute(services.proxyResolver) : ProxyRouteSnapshot{};
}

TextLookup HomeDownloadSubmitter::translations() const {
    return m_controller->services().tr;
}

std::shared_ptr<HomeLibraryServices> HomeDownloadSubmitter::library() const {
    return m_controller->services().library;
}

std::shared_ptr<PlaylistContextHolder> HomeDownloadSubmitter::playlistContexts() const {
    return m_controller->services().playlistContext;
}

QCoro::Task<std::optional<VideoPreview>> HomeDownloadSubmitter::preview(QString url) {
    const std::shared_ptr<HomeDownloadController> controller = m_controller;
    // Without a preview service the answer is nullopt, not an error, so callers must treat a
    // preview as optional.
    if (!controller->services().fetchPreview)
        co_return std::nullopt;
    auto fetching = controller->services().fetchPreview(std::move(url));
    co_return co_await std::move(fetching);
}

QCoro::Task<bool> HomeDownloadSubmitter::waitForExtraction(QString url, ContinueTest canContinue) {
    const std::shared_ptr<HomeDownloadController> controller = m_controller;
    auto waiting = controller->awaitExtractionBreaker(std::move(url), std::move(canContinue));
    co_return co_await std::move(waiting);
}

QCoro::Task<Result<VideoInfo>> HomeDownloadSubmitter::extract(ExtractionRequest request) {
    const std::shared_ptr<HomeDownloadController> controller = m_controller;
    // The services are read again after the cookie await, so the local controller pointer has to
    // stay in this frame until the end.
    const HomeDownloadServices& services = controller->services();
    if (services.cookiesFileForUrl) {
        CookieLease cookies;
        try {
            auto leasing = services.cookiesFileForUrl(request.url);
            cookies = co_await std::move(leasing);
        } catch (...) {
            // Without cookies the extraction still runs.
            cookies = nullptr;
        }
        // The request carries the lease along with the path, so the file stays leased while the
        // request or a copy of it lives. A null lease, whether returned or left by a failure,
        // keeps both fields as the caller set them.
        if (cookies) {
            request.cookiesFile = cookies->path();
            request.cookiesFileLease = cookies;
        }
    }
    // Browser cookies are set whether or not a cookie file was found. An unbound service leaves
    // the request's own value in place.
    if (services.cookiesFromBrowser)
        request.cookiesFromBrowser = services.cookiesFromBrowser();
    if (services.cookiesFromBrowserFallbackChain)
        request.cookiesFromBrowserFallbackChain = services.cookiesFromBrowserFallbackChain();
    // Unlike the cookie services, this one is required and must be bound before extract is called.
    auto extracting = controller->services().extractVideoInfo(std::move(request));
    co_return co_await std::move(extracting);
}

QCoro::Task<BatchDownloadPlan> HomeDownloadSubmitter::planByPreset(VideoInfo info, ContinueTest canContinue,
                                                                   FormatPresetExtended preset) {
    const std::shared_ptr<HomeDownloadController> controller = m_controller;
    // The preset travels as an argument for this one plan, so the call itself does not switch the
    // active preset.
    auto planning = controller->planBatchDownloadDecision(std::move(info), std::move(canContinue), 0, false,
                                                          ActivePresetState::automaticFor(preset));
    co_return co_await std::move(planning);
}

QCoro::Task<BatchDownloadDecision>
HomeDownloadSubmitter::startPlan(VideoInfo info, BatchDownloadPlan plan, ContinueTest canContinue,
                                 ProxyRouteSnapshot route, SettingsState settings,
                                 std::shared_ptr<LibraryOrganizationScope> library) {
    const std::shared_ptr<HomeDownloadController> controller = m_controller;
    // Route, settings and library scope are the caller's and are not read again here, so a plan
    // starts under the values it was handed even if the settings changed since.
    auto executing = controller->executeBatchDownloadPlan(std::move(info), std::move(plan), std::move(canContinue),
                                                          std::move(route), std::move(settings), std::move(library));
    co_return co_await std::move(executing);
}

QCoro::Task<PlaylistMaterializationResult>
HomeDownloadSubmitter::startTikTokItem(PlaylistExecutionItem item, std::optional<VideoPreview> preview,
                                       ProxyRouteSnapshot route, PlaylistMaterializationSession session,
                                       SettingsState settings) {
    const std::shared_ptr<HomeDownloadController> controller = m_controller;
    auto materializing = controller->materializeTikTokExecutionItem(std::move(item), std::move(preview),
                                                                    std::move(route), std::move(session),
                                                                    std::move(settings));
    co_return co_await std::move(materializing);
}

} // namespace korvel
