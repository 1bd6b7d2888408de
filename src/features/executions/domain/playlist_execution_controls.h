#pragma once

#include "features/download_model/domain/entities/playlist_execution_session.h"
#include "features/executions/domain/download_item_states.h"
#include "features/playlists/domain/playlist_execution_item.h"
#include "features/playlists/domain/playlist_execution_retry_batch.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <optional>

namespace korvel {

// What the screens read of stored playlist and source executions and the
// commands they give them: pause, resume, cancel, removal, retries and the
// item states kept in step with their downloads. Each answer is read from
// the store at the time it is asked.
class PlaylistExecutionControls {
public:
    using ItemState = PlaylistExecutionItemState;

    virtual ~PlaylistExecutionControls() = default;

    virtual QCoro::Task<std::optional<PlaylistExecutionSession>> getSession(QString executionId) = 0;
    virtual QCoro::Task<QList<PlaylistExecutionItem>> getItemsPage(QString executionId, qint64 limit,
                                                                   qint64 offset) = 0;
    virtual QCoro::Task<QList<PlaylistExecutionSession>> getRecoverableSessions() = 0;
    virtual QCoro::Task<PlaylistExecutionCancellationSummary> getCancellationSummary(QString executionId) = 0;
    virtual QCoro::Task<QList<qint64>> getLinkedDownloadIds(QString executionId) = 0;

    virtual QCoro::Task<bool> pauseExecution(QString executionId) = 0;
    virtual QCoro::Task<bool> resumeExecution(QString executionId) = 0;
    // Back to preparing once the user chose the format it waited for.
    virtual QCoro::Task<bool> resumeAwaitingChoice(QString executionId) = 0;
    virtual QCoro::Task<> cancelExecution(QString executionId) = 0;
    virtual QCoro::Task<> deleteExecution(QString executionId) = 0;
    virtual QCoro::Task<> recordControlOutcome(QString executionId, qint64 failedCount,
                                               qint64 succeededCount) = 0;
    virtual QCoro::Task<bool> recordLinkedControlRefusals(QString executionId,
                                                          PlaylistExecutionControlIntent intent,
                                                          QList<qint64> refusedDownloadIds,
                                                          qint64 succeededCount) = 0;
    virtual QCoro::Task<bool> retainRefusedCancellation(QString executionId, QList<qint64> refusedDownloadIds,
                                                        qint64 succeededCount) = 0;
    virtual QCoro::Task<> reconcileDownloadStates(DownloadItemStates implied) = 0;

    virtual QCoro::Task<> retryExecution(QString executionId) = 0;
    virtual QCoro::Task<PlaylistExecutionRetryBatch> retryFailedItems(QString executionId) = 0;
    virtual QCoro::Task<PlaylistExecutionRetryBatch> retryCancelledItems(QString executionId) = 0;
    virtual QCoro::Task<PlaylistExecutionRetryBatch> retryItem(QString executionId, QString videoId) = 0;
};

} // namespace korvel
