/*
 * Makes the provider of source preparation steps answer with the home screen's own, by asking that
 * screen's execution runner for them.
 */
#include "app/execution_steps_binding.h"

#include "features/home/presentation/home_execution_preparation_steps.h"
#include "features/home/presentation/home_execution_runner.h"
#include "features/home/presentation/home_screen_state.h"
#include "features/source_execution/presentation/source_execution_providers.h"

#include <stdexcept>

namespace korvel {

ProviderOverride executionStepsOverride(std::function<HomeScreenState*()> home) {
    return sourcePreparationStepsProvider.overrideWith(
        [home = std::move(home)](ProviderRef&) -> std::shared_ptr<SourcePreparationSteps> {
            // Called when the provider builds its value, so the override can be registered before
            // any home screen exists.
            HomeScreenState* screen = home ? home() : nullptr;
            if (!screen)
                throw std::logic_error("Execution steps were read before the home screen exists");
            return screen->executionRunner().preparationSteps();
        });
}

} // namespace korvel
