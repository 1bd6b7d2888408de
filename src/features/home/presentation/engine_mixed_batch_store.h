/*
 * Passes a batch acceptance plan on to the execution engine and hands back the engine's own task
 * with its list of acceptance results.
 */
#pragma once

#include "core/utils/required_port.h"
#include "features/executions/domain/execution_engine_port.h"
#include "features/home/presentation/home_mixed_batch_import.h"

#include <memory>

namespace korvel {

// A mixed batch Start stored by the process's execution engine.
class EngineMixedBatchStore final : public MixedBatchStore {
public:
    explicit EngineMixedBatchStore(std::shared_ptr<ExecutionEnginePort> engine)
        : m_engine(requiredPort(std::move(engine), "EngineMixedBatchStore", "ExecutionEnginePort")) {}
    QCoro::Task<QList<SourceExecutionAcceptanceResult>>
    acceptDurableSourceBatch(BatchAcceptancePlan plan) override {
        return m_engine->acceptDurableSourceBatch(std::move(plan));
    }

private:
    // Shared ownership keeps the engine alive as long as the store exists.
    std::shared_ptr<ExecutionEnginePort> m_engine;
};

} // namespace korvel
