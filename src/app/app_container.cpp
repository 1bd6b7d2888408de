/*
 * Turns the values settled at start-up into a list of provider overrides and builds from it a
 * ProviderContainer that the caller owns.
 */
#include "app/app_container.h"

#include "app/app_startup_service.h"
#include "core/l10n/translation_service_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"

namespace korvel {

std::unique_ptr<ProviderContainer> createAppContainer(const AppContainerInputs& inputs, ProviderObserver* observer)
{
    std::vector<ProviderOverride> overrides;
    // Overridden even when nothing failed: without a failure text the provider holds an empty
    // optional, otherwise the text wrapped in NativeBridgeFailure.
    overrides.push_back(nativeBridgeFailureProvider.overrideWithValue(
        inputs.bridgeFailure ? std::optional<NativeBridgeFailure>(NativeBridgeFailure{*inputs.bridgeFailure}) : std::nullopt));
    overrides.push_back(pathServiceProvider.overrideWithShared(inputs.paths));
    // The inputs hold the clock as const; the cast drops that but still shares ownership of the
    // same clock, with no copy made.
    overrides.push_back(clockProvider.overrideWithShared(std::const_pointer_cast<Clock>(inputs.clock)));
    overrides.push_back(timerSourceProvider.overrideWithShared(inputs.timers));
    overrides.push_back(sharedPreferencesProvider.overrideWithShared(inputs.preferences));
    overrides.push_back(telemetryPolicyProvider.overrideWithShared(inputs.telemetryPolicy));
    // One endpoint expands into a list of overrides, each moved into the common list.
    for (ProviderOverride& backend : appBackendOverrides(inputs.backend))
        overrides.push_back(std::move(backend));
    overrides.push_back(translationServiceProvider.overrideWithShared(inputs.translations));
    return std::make_unique<ProviderContainer>(std::move(overrides), observer);
}

} // namespace korvel
