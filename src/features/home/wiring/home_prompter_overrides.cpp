/*
 * Replaces two providers of the download flows with home screen versions: one hands out the home
 * screen's prompter, the other builds a history hand-off on that same prompter. The function only
 * returns the list of overrides; installing it in a container is left to the caller.
 */
#include "features/home/wiring/home_prompter_overrides.h"

#include "core/config/brand_config.h"
#include "core/providers/current_value.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/home/presentation/download_history_handoff.h"
#include "features/home/presentation/download_history_providers.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/wiring/home_history_handoff.h"
#include "features/home/wiring/home_screen_prompter_provider.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {

std::vector<ProviderOverride> homePrompterOverrides()
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(homeDownloadPrompterProvider.overrideWith([](ProviderRef& ref) {
        return std::shared_ptr<HomeDownloadPrompter>(ref.readShared(homeScreenPrompterProvider));
    }));
    overrides.push_back(downloadHistoryHandoffProvider.overrideWith([](ProviderRef& ref) {
        // The controller goes in as a callback that asks the provider at each call, while the
        // filter and the brand are taken once, when the hand-off is built.
        auto handoff = std::make_shared<DownloadHistoryHandoffService>(
            ref.readShared(filterProvider),
            [history = CurrentValue(ref.container(), downloadHistoryControllerProvider)] { return history(); },
            BrandConfig::current().brand());
        return std::shared_ptr<HistoryHandoff>(
            std::make_shared<HomeHistoryHandoff>(ref.readShared(homeScreenPrompterProvider), std::move(handoff)));
    }));
    return overrides;
}

} // namespace korvel
