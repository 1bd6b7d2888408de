#pragma once

#include "core/providers/provider.h"
#include "features/executions/data/execution_engine.h"

#include <memory>

namespace korvel {

class ProviderContainer;
class SourcePreparationCoordinator;
class SourcePreparationSteps;

// The process's one execution engine over the application's services.
extern const Provider<ExecutionEngine> executionEngineProvider;
// The steps of the engine's playlist execution coordinator.
extern const Provider<SourcePreparationSteps> sourcePreparationStepsProvider;
// The engine's preparation coordinator over the steps above, the shared
// permits and the work admission gate; failures are logged.
std::shared_ptr<SourcePreparationCoordinator> createSourcePreparationCoordinator(ProviderContainer& container);

// The parts of the container the engine works over.
ExecutionEngine::Ports executionEnginePorts(ProviderContainer& container);

} // namespace korvel
