#pragma once

#include "features/source_execution/domain/source_preparation_steps.h"

#include <QPointer>
#include <memory>

namespace korvel {

class ExecutionEngine;
class PlaylistExecutionRepository;

// The preparation coordinator's steps over the engine's playlist
// execution coordinator: one item per step, and the executions start-up
// recovery takes up again. The coordinator is the engine's, built on the
// first step that needs it, so the steps are there as soon as the engine is.
class ExecutionPreparationSteps final : public SourcePreparationSteps {
public:
    ExecutionPreparationSteps(QPointer<ExecutionEngine> engine, std::shared_ptr<PlaylistExecutionRepository> repository);

    QCoro::Task<SourcePreparationStepOutcome> prepareOne(QString executionId) override;
    QCoro::Task<QStringList> recoverableExecutionIds() override;

private:
    QPointer<ExecutionEngine> m_engine;
    std::shared_ptr<PlaylistExecutionRepository> m_repository;
};

} // namespace korvel
