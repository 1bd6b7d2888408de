#include "app/library_screen_binding.h"

#include "core/config/brand_config.h"
#include "core/database/database_provider.h"
#include "core/l10n/translation_lookups.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/async/lifetime.h"
#include "features/download_submission/wiring/home_library_bindings.h"
#include "features/library/data/library_collection_watch.h"
#include "features/library/presentation/screens/library_screen_host.h"
#include "features/library/wiring/library_providers.h"

namespace korvel {

LibraryScreenHost* createLibraryScreen(ProviderContainer& container, QObject* parent)
{
    if (!BrandConfig::current().offersLibraryDestinations())
        return nullptr;
    LibraryScreenState::Parts parts;
    parts.explorer = container.readShared(libraryExplorerProvider);
    parts.library = homeLibraryServicesFor(container, Lifetime(parent));
    parts.collections = std::make_shared<LibraryCollectionWatch>(container.readShared(databaseProvider));
    parts.files = container.readShared(libraryFileWorkProvider);
    parts.preferences = container.readShared(sharedPreferencesProvider);
    parts.watch = container.readShared(libraryTreeWatchProvider);
    parts.timers = container.readShared(timerSourceProvider);
    parts.tr = l10n::translationLookup();
    parts.mediaMimeType = QStringLiteral("application/x-") + BrandConfig::current().id() + QStringLiteral("-media-ids");
    return new LibraryScreenHost(std::move(parts), parent);
}

} // namespace korvel
