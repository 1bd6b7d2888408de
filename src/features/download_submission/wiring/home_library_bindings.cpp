/*
 * Ties the media library's services to a provider container by bundling eight provider readers
 * into one struct and building a CurrentHomeLibrary on it. No provider's value is stored in this
 * code.
 */
#include "features/download_submission/wiring/home_library_bindings.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "features/library/presentation/current_home_library.h"
#include "features/library/wiring/library_providers.h"
#include "features/library_root/wiring/library_root_prompter_provider.h"
#include "features/settings/presentation/settings_providers.h"

namespace korvel {

// Each field is a CurrentValue over one provider, so the container is consulted again whenever a
// field is asked and has to exist at that moment. Designated initialisers must keep the struct's
// declaration order.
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

// Every call builds a new object with sources of its own, and `asker` is moved into it.
std::shared_ptr<HomeLibraryServices> homeLibraryServicesFor(ProviderContainer& container, Lifetime asker) {
    return std::make_shared<CurrentHomeLibrary>(homeLibrarySources(container), std::move(asker));
}

} // namespace korvel
