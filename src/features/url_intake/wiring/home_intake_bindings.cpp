/*
 * Assembles, from the provider container, the settings object and the media library services that
 * the home flows use. The settings storage and screen writes are read at once, while the settings
 * notifier and the library's sources are wrapped in CurrentValue and looked up when they are used.
 * Each library services object joins such sources to the lifetime of its asker.
 */
#include "features/url_intake/wiring/home_intake_bindings.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "features/library/presentation/current_home_library.h"
#include "features/library/wiring/library_providers.h"
#include "features/library_root/wiring/library_root_prompter_provider.h"
#include "features/settings/data/stored_download_settings.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "features/url_intake/data/home_intake_settings.h"
#include "features/url_intake/presentation/settings_notifier_write_path.h"
#include "features/url_intake/presentation/tiktok_download_profile.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {

std::shared_ptr<IntakeSettings> containerIntakeSettings(ProviderContainer& container) {
    // One read after the other, so their providers are built (and disposed) in this order.
    DownloadSettingsStorage storage = downloadSettingsStorage(container);
    std::shared_ptr<SettingsScreenWrites> screenWrites = settingsScreenWrites(container);
    // Given a CurrentValue and not the notifier itself, so a settings notifier rebuilt later is
    // still the one that the writes reach.
    auto defaultsWrites = std::make_shared<CurrentNotifierWritePaths>(
        CurrentValue<SettingsNotifier>(container, settingsProvider));
    // Only a weak pointer is kept, so these settings do not prolong the profile's life, and
    // whoever uses it has to lock it and cope with its being gone.
    const std::weak_ptr<TikTokDownloadProfileOptions> profile =
        container.readShared(tiktokDownloadProfileProvider);
    return std::make_shared<HomeIntakeSettings>(std::move(storage), std::move(screenWrites),
                                                std::move(defaultsWrites), profile);
}

HomeLibrarySources homeLibrarySources(ProviderContainer& container) {
    return HomeLibrarySources{.settings = CurrentValue(container, settingsProvider),
                              .repository = CurrentValue(container, libraryRepositoryProvider),
                              .resolver = CurrentValue(container, libraryDestinationResolverProvider),
                              .root = CurrentValue(container, libraryRootProvider),
                              .rootService = CurrentValue(container, libraryRootServiceProvider),
                              .prompter = CurrentValue(container, libraryRootPrompterProvider),
                              .collection = CurrentValue(container, downloadCollectionDestinationProvider),
                              .preset = CurrentValue(container, activePresetProvider)};
}

std::shared_ptr<HomeLibraryServices> homeLibraryServicesFor(ProviderContainer& container, Lifetime asker) {
    // Sources and services are made anew on each call, so two askers share the providers behind
    // them but no services object.
    return std::make_shared<CurrentHomeLibrary>(homeLibrarySources(container), std::move(asker));
}

} // namespace korvel
