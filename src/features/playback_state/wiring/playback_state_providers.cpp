/*
 * Builds the player registry, the per-media preferences and the hardware decoding switch, handing
 * each the shared service it works on. The registry gets the app's timers; the other two get the
 * same preference store, so the keys they write share one space and must differ.
 */
#include "features/playback_state/wiring/playback_state_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"

namespace korvel {

const Provider<PlayerManager>
    playerManagerProvider(QStringLiteral("playerManagerProvider"), [](ProviderRef& ref) {
        return std::make_shared<PlayerManager>(ref.watchShared(timerSourceProvider));
    });

const Provider<PlayerPrefsService>
    playerPrefsServiceProvider(QStringLiteral("playerPrefsServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<PlayerPrefsService>(ref.watchShared(sharedPreferencesProvider));
    });

const Provider<HardwareDecodeNotifier>
    hardwareDecodeEnabledProvider(QStringLiteral("hardwareDecodeEnabledProvider"), [](ProviderRef& ref) {
        return std::make_shared<HardwareDecodeNotifier>(ref.watchShared(sharedPreferencesProvider));
    });

} // namespace korvel
