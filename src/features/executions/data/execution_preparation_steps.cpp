#include "features/executions/data/execution_preparation_steps.h"

#include "features/playlists/data/playlist_execution_coordinator.h"
#include "features/playlists/data/playlist_execution_repository.h"

namespace korvel {

ExecutionPreparationSteps::ExecutionPreparationSteps(
    std::shared_ptr<PlaylistExecutionCoordinator> coordinator,
    std::shared_ptr<PlaylistExecutionRepository> repository)
    : m_coordinator(std::move(coordinator))
    , m_repository(std::move(repository)) {}

QCoro::Task<SourcePreparationStepOutcome> ExecutionPreparationSteps::prepareOne(QString executionId) {
    const std::shared_ptr<PlaylistExecutionCoordinator> coordinator = m_coordinator;
    auto preparing = coordinator->prepareOne(std::move(executionId));
    co_return co_await std::move(preparing);
}

QCoro::Task<QStringList> ExecutionPreparationSteps::recoverableExecutionIds() {
    const std::shared_ptr<PlaylistExecutionRepository> repository = m_repository;
    auto reading = repository->getRecoverableSessions();
    const QList<PlaylistExecutionSession> sessions = co_await std::move(reading);
    QStringList ids;
    for (const PlaylistExecutionSession& session : sessions)
        ids << session.id;
    co_return ids;
}

} // namespace korvel
