#pragma once

#include "features/executions/data/playlist_item_downloads.h"
#include "features/playlists/domain/playlist_execution_item.h"
#include "features/download_submission/domain/playlist_materialization_result.h"
#include "features/executions/data/source_preparation_step_outcome.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class PlaylistExecutionListings;
class PlaylistExecutionRepository;
class ProcessWorkAdmissionGate;

// Prepares an accepted execution one step per call: enumerates a fresh one,
// runs its organisation step, claims the next item, stores its preview from
// what the listing kept of it, has the downloads side turn it into a download and links that download, obeying
// any pause, resume or cancel that arrived meanwhile. A step that leaves the
// execution waiting for the user's choice says so; its caller tells the user. Everything lives in
// the two execution tables, so a step may stop at any wait and a later step
// or process carries on. It reaches downloads only through its downloads side.
class PlaylistExecutionCoordinator final : public std::enable_shared_from_this<PlaylistExecutionCoordinator> {
public:
    // All but the work gate are required; a missing one throws
    // std::invalid_argument naming it.
    struct Deps {
        std::shared_ptr<PlaylistExecutionRepository> repository;
        std::shared_ptr<ProcessWorkAdmissionGate> workGate;
        // Asked only when an execution still has its items to list.
        std::shared_ptr<PlaylistExecutionListings> listings;
        std::shared_ptr<PlaylistItemDownloads> downloads;
    };

    explicit PlaylistExecutionCoordinator(Deps deps);

    // One preparation step. Item failures are stored on the item and a
    // failed enumeration on the session; a database error, or a listing whose
    // tools are not ready, escapes and leaves the session as it was. An item
    // that now waits for the user's choice ends the step as awaitingChoice.
    QCoro::Task<SourcePreparationStepOutcome> prepareOne(QString executionId);

    // "playlist-" and a UUID: the owner of every claim this coordinator takes.
    const QString& runtimeOwnerId() const { return m_runtimeOwnerId; }

    static int clampInFlightLimit(int limit);

private:
    static Deps checked(Deps deps);
    bool gateClosed() const;
    QCoro::Task<> prepareItem(PlaylistExecutionItem item, PlaylistExecutionSession session);
    QCoro::Task<> prepareClaimedItem(PlaylistExecutionItem item, PlaylistExecutionSession session);
    QCoro::Task<> settleEndedExecutionItem(PlaylistExecutionItem item, PlaylistMaterializationResult result);
    QCoro::Task<> settleItem(PlaylistExecutionItem item, PlaylistMaterializationResult result);
    QCoro::Task<bool> setItemState(const PlaylistExecutionItem& item, std::optional<PlaylistExecutionItemState> state,
                                   std::optional<QString> errorMessage = {});
    QCoro::Task<> reconcileLinkedControl(QString executionId, QList<qint64> downloadIds);
    QCoro::Task<bool> cancelDownloads(QString executionId, QList<qint64> downloadIds);

    Deps m_deps;
    QString m_runtimeOwnerId;
};

} // namespace korvel
