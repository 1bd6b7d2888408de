/*
 * Offers the synchronous functions of PlaylistExecutionStore as coroutines, so that callers can
 * await a result instead of blocking on SQLite. The class implements two interfaces, one for
 * controlling and retrying executions and one for removing items, and a caller can hold just the
 * one it needs. Preparation methods such as claimNextForPreparation and linkDownloads belong to
 * neither interface and need the concrete type. The only member is the shared database handle, so
 * no execution state is cached between calls.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"
#include "features/executions/domain/playlist_execution_controls.h"
#include "features/playlists/domain/playlist_execution_item_removal.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

// A declaration is enough here because the stream appears only behind shared_ptr in return types;
// code that uses a stream needs its full definition.
template <class T>
class PlaylistExecutionStream;

// The one writer of the two execution tables. Every operation is awaited
// from the main loop and runs on the database worker; the rules live in
// PlaylistExecutionStore.
class PlaylistExecutionRepository final : public PlaylistExecutionItemRemoval, public PlaylistExecutionControls {
public:
    using ItemState = PlaylistExecutionItemState;
    using OptText = std::optional<QString>;

    explicit PlaylistExecutionRepository(std::shared_ptr<AppDatabase> database)
        : m_database(std::move(database)) {}

    // Refers to the member, so it is valid only while the repository lives. Copy the pointer to
    // keep the database across a suspension.
    const std::shared_ptr<AppDatabase>& database() const { return m_database; }

    // Arguments come by value here and below because a coroutine can outlive the caller's
    // expression: a reference parameter could dangle once the call suspends.
    QCoro::Task<> accept(PlaylistExecutionCommand command);
    QCoro::Task<bool> materializeItems(QString executionId, QList<PlaylistExecutionItemSeed> seeds,
                                       qint64 enumerationWarningCount);
    QCoro::Task<qint64> countItems(QString executionId);
    QCoro::Task<std::optional<PlaylistExecutionItem>> claimNextForPreparation(QString executionId,
                                                                              QString runtimeAttemptId,
                                                                              QString runtimeOwnerId);
    QCoro::Task<qint64> countMaterializedInFlight(QString executionId);
    QCoro::Task<bool> updatePreview(QString executionId, QString videoId, OptText title, OptText thumbnail,
                                    OptText author, OptText runtimeOwnerId, OptText runtimeAttemptId);
    QCoro::Task<bool> updateItemState(QString executionId, QString videoId, std::optional<ItemState> state,
                                      OptText errorMessage, OptText runtimeOwnerId, OptText runtimeAttemptId);
    QCoro::Task<bool> deferPausedPreparation(PlaylistExecutionItem item);
    QCoro::Task<> finalizePreparation(QString executionId);
    QCoro::Task<> updateSessionState(QString executionId, PlaylistExecutionState state);
    QCoro::Task<bool> failEnumeration(QString executionId, QString error);
    QCoro::Task<bool> resumeAwaitingChoice(QString executionId) override;

    QCoro::Task<std::optional<PlaylistExecutionSession>> getSession(QString executionId) override;
    QCoro::Task<QMap<QString, PlaylistExecutionSession>> getSessionsByIds(QSet<QString> executionIds);
    QCoro::Task<QList<PlaylistExecutionItem>> getItemsPage(QString executionId, qint64 limit, qint64 offset) override;
    QCoro::Task<> deleteExecution(QString executionId) override;
    // Live answers, for as long as the returned stream is held.
    std::shared_ptr<PlaylistExecutionStream<QList<PlaylistExecutionSession>>> watchPendingItemSessions() const;
    std::shared_ptr<PlaylistExecutionStream<QMap<QString, PlaylistExecutionHistorySummary>>> watchHistorySummaries() const;

    QCoro::Task<bool> pauseExecution(QString executionId) override;
    QCoro::Task<bool> resumeExecution(QString executionId) override;
    QCoro::Task<> cancelExecution(QString executionId) override;
    // The failed count comes before the succeeded count. Both are qint64, so swapped arguments
    // would compile without a warning.
    QCoro::Task<> recordControlOutcome(QString executionId, qint64 failedCount, qint64 succeededCount) override;
    QCoro::Task<bool> recordLinkedControlRefusals(QString executionId, PlaylistExecutionControlIntent intent,
                                                  QList<qint64> refusedDownloadIds, qint64 succeededCount) override;
    QCoro::Task<bool> retainRefusedCancellation(QString executionId, QList<qint64> refusedDownloadIds,
                                                qint64 succeededCount) override;
    QCoro::Task<PlaylistExecutionCancellationSummary> getCancellationSummary(QString executionId) override;

    // The default of releaseRuntimeOwnership is repeated in PlaylistExecutionStore::linkDownloads;
    // change both together, or the two entry points behave differently when the argument is left
    // out.
    QCoro::Task<bool> linkDownloads(QList<qint64> downloadIds, QString executionId, OptText runtimeAttemptId,
                                    OptText runtimeOwnerId, QString videoId, bool releaseRuntimeOwnership = true);
    QCoro::Task<QList<qint64>> getLinkedDownloadIds(QString executionId) override;
    QCoro::Task<> reconcileDownloadStates(DownloadItemStates implied) override;

    // Rewrites the session row alone and returns nothing to restart. The three batch methods below
    // work on items and report the downloads that the caller has to restart.
    QCoro::Task<> retryExecution(QString executionId) override;
    QCoro::Task<PlaylistExecutionRetryBatch> retryFailedItems(QString executionId) override;
    QCoro::Task<PlaylistExecutionRetryBatch> retryCancelledItems(QString executionId) override;
    // Covers an item that failed, needs attention or was missed; for a cancelled one the batch
    // comes back empty.
    QCoro::Task<PlaylistExecutionRetryBatch> retryItem(QString executionId, QString videoId) override;
    QCoro::Task<QList<PlaylistExecutionSession>> getRecoverableSessions() override;
    // Meant for start-up, before preparation begins: it also takes items that have a download link
    // out of the preparation states, whoever owns them.
    QCoro::Task<> recoverInterruptedPreparation();

    // Item pages and item removal (playlist_execution_item_pages.cpp)
    QCoro::Task<QList<DownloadEntity>> getItemDeletionDownloads(QString executionId, QSet<QString> itemKeys,
                                                                QSet<qint64> selectedDownloadIds) override;
    QCoro::Task<PlaylistExecutionItemRemovalResult> removeItemsAfterDownloadDeletion(QString executionId,
                                                                                     QStringList itemKeys,
                                                                                     QSet<qint64> deletedDownloadIds) override;

private:
    // Shared, so the database stays open for this object whatever other owners do.
    std::shared_ptr<AppDatabase> m_database;
};

// The extern matters: a const object at namespace scope would otherwise have internal linkage, and
// including files could not share the one provider.
extern const Provider<PlaylistExecutionRepository> playlistExecutionRepositoryProvider;

} // namespace korvel
