#include "features/downloads/presentation/download_plan_sources.h"

#include "core/logging/app_logger.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "features/downloads/presentation/cookie_lease_providers.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/settings_proxy_snapshot.h"

namespace korvel {

DownloadStartPlanBuilder::Sources downloadPlanSources(ProviderContainer& container) {
    const std::weak_ptr<SettingsNotifier> settings = container.readShared(settingsProvider);
    DownloadStartPlanBuilder::Sources sources;
    sources.settings = [settings] {
        const auto notifier = settings.lock();
        return notifier ? notifier->state() : SettingsState{};
    };
    sources.activePreset = [preset = CurrentValue(container, activePresetProvider)]()
        -> std::optional<FormatPresetExtended> { return preset()->state().currentConfig; };
    sources.nextProxy = settingsProxySnapshot(settings);
    sources.cookiesFileForUrl = [leases = CookieLeaseEntries(container, cookiesFileForUrlProvider)](QString url) {
        return takeCookieLease(leases, std::move(url));
    };
    sources.debugLog = [](const QString& line) { appLogger().debug(line); };
    return sources;
}

} // namespace korvel
