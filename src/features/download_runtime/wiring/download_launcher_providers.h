#pragma once

#include "core/providers/provider.h"
#include "features/download_runtime/data/orchestration_control/download_start_plan.h"
#include "features/download_runtime/data/orchestration_control/repository_download_launcher.h"

#include <memory>

namespace korvel {

class DownloadPlanCookies;
class GalleryDownloadControl;
class ProviderContainer;

// The launcher itself is declared with the queue's providers
// (downloadLauncherProvider) and built here.

// Where the launcher runs rows: the control operations and the gallery route
// of the process's engines.
using DownloadLaunchRoutes = RepositoryDownloadLauncher::Routes;
extern const Provider<DownloadLaunchRoutes> downloadLaunchRoutesProvider;

// How a restarted row signs in to its site; linked in beside the cookie leases.
extern const Provider<DownloadPlanCookies> downloadPlanCookiesProvider;

// What a restarted row's plan reads: the settings and the active preset as
// the settings store holds them at its start (a settings import refills the
// store), the next proxy of the settings, the linked plan cookies, whether
// `gallery` reads a row's saved plan, and the downloads' log. The container
// outlives what it gives.
DownloadStartPlanBuilder::Sources downloadPlanSources(ProviderContainer& container,
                                                      std::shared_ptr<const GalleryDownloadControl> gallery);

} // namespace korvel
