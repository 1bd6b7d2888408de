/*
 * Adapts the engine's playlist coordinator and the execution repository to the step interface that
 * drives preparation. A step asks the engine for its coordinator, runs one step there and
 * translates the answer, while the recovery list comes straight from the repository and needs no
 * engine. Errors from either side pass to the caller through the returned task.
 */
#include "features/executions/data/execution_preparation_steps.h"

#include "features/executions/data/execution_engine.h"
#include "features/playlists/data/playlist_execution_coordinator.h"
#include "features/playlists/data/playlist_execution_repository.h"

namespace korvel {

namespace {

// A value outside the three cases falls past the switch and counts as blocked, so an unknown
// answer is not taken for a finished execution.
SourcePreparationStepOutcome stepOutcome(PlaylistPreparationStep step) {
    switch (step) {
    case PlaylistPreparationStep::blocked:
        return SourcePreparationStepOutcome::blocked;
    case PlaylistPreparationStep::drained:
        return SourcePreparationStepOutcome::drained;
    case PlaylistPreparationStep::moreWork:
        return SourcePreparationStepOutcome::moreWork;
    }
    return SourcePreparationStepOutcome::blocked;
}

} // namespace

ExecutionPreparationSteps::ExecutionPreparationSteps(QPointer<ExecutionEngine> engine,
                                                     std::shared_ptr<PlaylistExecutionRepository> repository)
    : m_engine(std::move(engine))
    , m_repository(std::move(repository)) {}

QCoro::Task<SourcePreparationStepOutcome> ExecutionPreparationSteps::prepareOne(QString executionId) {
    // The engine is held weakly, so a destroyed one reads as null here and the step fails with an
    // exception. After the first wait only locals are used, not members.
    const QPointer<ExecutionEngine> engine = m_engine;
    if (!engine)
        throw std::logic_error("The execution engine went away");
    auto building = engine->playlistExecutionCoordinator();
    const std::shared_ptr<PlaylistExecutionCoordinator> coordinator = co_await std::move(building);
    auto preparing = coordinator->prepareOne(std::move(executionId));
    const PlaylistPreparationStep step = co_await std::move(preparing);
    co_return stepOutcome(step);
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
