/*
 * Defines the provider that makes the position service from the shared preferences, which it
 * obtains through `watchShared` on its ref instead of a container passed in.
 */
#include "features/player/wiring/mini_player_position_provider.h"

#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/player/data/mini_player_position_service.h"

namespace korvel {

const Provider<MiniPlayerPositionService>
    miniPlayerPositionServiceProvider(QStringLiteral("miniPlayerPositionServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<MiniPlayerPositionService>(ref.watchShared(sharedPreferencesProvider));
    });

} // namespace korvel
