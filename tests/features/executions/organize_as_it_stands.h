/*
 * Takes one execution through its organisation step: the coroutine reads the stored session,
 * claims the preparation, completes it with the collection and player playlist values already
 * stored, and returns the row as it reads afterwards. A session already ready is returned without
 * a claim.
 */
#pragma once

#include "features/download_model/domain/entities/playlist_execution_session.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/executions/data/source_store/source_execution_repository.h"

#include <QCoroTask>
#include <memory>
#include <stdexcept>

namespace korvel::test {

// The organisation step of an execution that asks for no library folder and
// no player playlist: claimed, then completed with what the session holds.
inline QCoro::Task<PlaylistExecutionSession>
organizeAsItStands(std::shared_ptr<PlaylistExecutionRepository> repository,
                   std::shared_ptr<SourceExecutionRepository> sources, PlaylistExecutionSession session) {
    const QString ready = QStringLiteral("ready");
    auto reading = repository->getSession(session.id);
    const std::optional<PlaylistExecutionSession> stored = co_await std::move(reading);
    if (!stored)
        throw std::logic_error("source_execution_missing");
    if (stored->organizationState == ready)
        co_return *stored;
    // The claim must be won before completing. A refusal is not yet an error: the step may have
    // become ready since the first read, so the row is read once more and accepted if it is.
    auto claiming = sources->claimOrganizationPreparation(stored->id);
    if (!co_await std::move(claiming)) {
        auto rereading = repository->getSession(stored->id);
        const std::optional<PlaylistExecutionSession> again = co_await std::move(rereading);
        if (again && again->organizationState == ready)
            co_return *again;
        throw std::logic_error("organization_preparation_not_claimable");
    }
    // The values come from the row just read, not from the caller's session, which may be older;
    // of that argument just the id is used.
    auto completing = sources->completeOrganizationPreparation(stored->id, stored->resolvedCollectionId,
                                                               stored->resolvedCollectionPath,
                                                               stored->resolvedPlayerPlaylistId);
    if (!co_await std::move(completing))
        throw std::logic_error("organization_preparation_commit_rejected");
    auto organized = repository->getSession(stored->id);
    const std::optional<PlaylistExecutionSession> result = co_await std::move(organized);
    if (!result)
        throw std::logic_error("source_execution_missing");
    co_return *result;
}

} // namespace korvel::test
