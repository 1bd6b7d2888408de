/*
 * Gathers the routes that queued and retried rows run on and the sources their plans are built
 * from, and joins them into the launcher. The routes come from the control operations and the
 * gallery binding, so a restarted row runs on the same engines that pause and cancel act on.
 * Settings reach the plans through the settings store.
 */
#include "features/download_runtime/wiring/download_launcher_providers.h"

#include "core/providers/provider_container.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "features/download_runtime/data/run_sources/downloads_plan_log.h"
#include "features/download_runtime/data/run_sources/gallery_route_plan_check.h"
#include "features/download_runtime/data/run_sources/stored_plan_choices.h"
#include "features/download_runtime/wiring/download_control_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/gallery_route_providers.h"
#include "core/providers/required_linked_part.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_store_providers.h"

namespace korvel {

const Provider<DownloadLaunchRoutes>
    downloadLaunchRoutesProvider(QStringLiteral("downloadLaunchRoutesProvider"), [](ProviderRef& ref) {
        DownloadLaunchRoutes routes;
        routes.control = ref.watchShared(downloadControlOperationsProvider);
        routes.gallery = ref.watchShared(galleryRouteBindingProvider)->route;
        // Taken from the control operations instead of being built anew, so rows started here stay
        // within reach of their pause and cancel. It needs routes.control to be set first.
        routes.native = routes.control->nativeDownloads();
        return std::make_shared<DownloadLaunchRoutes>(std::move(routes));
    });

const Provider<DownloadPlanCookies>
    downloadPlanCookiesProvider(QStringLiteral("downloadPlanCookiesProvider"), [](ProviderRef& ref) {
        return requiredLinkedPart<DownloadPlanCookies>(ref, "download plan cookies");
    });

DownloadStartPlanBuilder::Sources downloadPlanSources(ProviderContainer& container,
                                                      std::shared_ptr<const GalleryDownloadControl> gallery) {
    // The store itself is passed on, not a copy of its settings, and the const pointer lets the
    // plans read the settings without changing them.
    const std::shared_ptr<const SettingsStore> store = container.readShared(settingsStoreProvider);
    DownloadStartPlanBuilder::Sources sources;
    sources.choices = std::make_shared<StoredPlanChoices>(store);
    // Read while the launcher is being built, so a missing cookie part shows up then and not at a
    // row's first start.
    sources.cookies = container.readShared(downloadPlanCookiesProvider);
    sources.nextProxy = container.readShared(proxySnapshotResolverProvider);
    sources.galleryPlans = std::make_shared<GalleryRoutePlanCheck>(std::move(gallery));
    sources.log = std::make_shared<DownloadsPlanLog>();
    return sources;
}

// A queued or retried row runs again on the linked routes with the plan
// built from it and the settings at its start.
const Provider<DownloadLauncher>
    downloadLauncherProvider(QStringLiteral("downloadLauncherProvider"),
                             [](ProviderRef& ref) -> std::shared_ptr<DownloadLauncher> {
        // routes.gallery is used twice: inside the routes, and in the plan sources, where the
        // check of a saved plan asks the same gallery control that will run the row.
        const DownloadLaunchRoutes& routes = ref.watch(downloadLaunchRoutesProvider);
        return std::make_shared<RepositoryDownloadLauncher>(
            routes, DownloadStartPlanBuilder(downloadPlanSources(ref.container(), routes.gallery)));
    });

} // namespace korvel
