#pragma once

#include "core/providers/provider.h"
#include "features/executions/data/execution_engine.h"

#include <memory>

namespace korvel {

class ProviderContainer;

// The process's one execution engine over the application's services.
extern const Provider<ExecutionEngine> executionEngineProvider;

// The parts of the container the engine works over.
ExecutionEngine::Ports executionEnginePorts(ProviderContainer& container);
// An execution's commands over the container's download runtime.
std::shared_ptr<ExecutionDownloads> runtimeExecutionDownloads(ProviderContainer& container);

} // namespace korvel
