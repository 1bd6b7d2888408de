#pragma once

#include "features/source_execution/domain/source_preparation_steps.h"

#include <memory>

namespace korvel {

class PlaylistExecutionCoordinator;
class PlaylistExecutionRepository;

// The preparation coordinator's steps over the engine's playlist
// execution coordinator: one item per step, and the executions start-up
// recovery takes up again.
class ExecutionPreparationSteps final : public SourcePreparationSteps {
public:
    ExecutionPreparationSteps(std::shared_ptr<PlaylistExecutionCoordinator> coordinator,
                                  std::shared_ptr<PlaylistExecutionRepository> repository);

    QCoro::Task<SourcePreparationStepOutcome> prepareOne(QString executionId) override;
    QCoro::Task<QStringList> recoverableExecutionIds() override;

private:
    std::shared_ptr<PlaylistExecutionCoordinator> m_coordinator;
    std::shared_ptr<PlaylistExecutionRepository> m_repository;
};

} // namespace korvel
