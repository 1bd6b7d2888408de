/*
 * Declares the synchronous rules behind the execution tables as free functions that take an open
 * DatabaseSession. An execution is accepted, its items are materialized, claimed and prepared one
 * by one, linked to downloads, and can later be controlled or retried. Because they keep no object
 * state, the same functions serve PlaylistExecutionRepository, the session list's watch and one
 * another. Their results tell the caller what remains to be done outside these tables, such as
 * restarting downloads.
 */
#pragma once

#include "features/executions/domain/download_item_states.h"
#include "features/playlists/domain/playlist_execution_command.h"
#include "features/playlists/domain/playlist_execution_item.h"
#include "features/playlists/domain/playlist_execution_retry_batch.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <optional>

namespace korvel {

// Used only by reference here, so the declaration is enough and includers do not depend on the
// database headers.
class DatabaseSession;

// The reads and writes of the two execution tables, run on the database
// worker. Each one that reads before it writes runs in one transaction, so
// operations compose inside a caller's transaction as well.
namespace PlaylistExecutionStore {

using State = PlaylistExecutionState;
using ItemState = PlaylistExecutionItemState;

// Acceptance and preparation
void accept(DatabaseSession& db, const PlaylistExecutionCommand& command);
bool materializeItems(DatabaseSession& db, const QString& executionId, const QList<PlaylistExecutionItemSeed>& seeds,
                      qint64 enumerationWarningCount);
// retryExecution relies on this count: zero sends the session back to enumerating, anything else
// to preparing.
qint64 countItems(DatabaseSession& db, const QString& executionId);
// The two runtime ids are plain QStrings next to each other, attempt before owner, whereas
// updatePreview and updateItemState take the owner first. Swapped arguments would compile.
std::optional<PlaylistExecutionItem> claimNextForPreparation(DatabaseSession& db, const QString& executionId,
                                                             const QString& runtimeAttemptId,
                                                             const QString& runtimeOwnerId);
qint64 countMaterializedInFlight(DatabaseSession& db, const QString& executionId);
bool updatePreview(DatabaseSession& db, const QString& executionId, const QString& videoId,
                   const std::optional<QString>& title, const std::optional<QString>& thumbnail,
                   const std::optional<QString>& author, const std::optional<QString>& runtimeOwnerId,
                   const std::optional<QString>& runtimeAttemptId);
// The state is optional, so a call can be made without naming a new one.
bool updateItemState(DatabaseSession& db, const QString& executionId, const QString& videoId,
                     std::optional<ItemState> state, const std::optional<QString>& errorMessage,
                     const std::optional<QString>& runtimeOwnerId, const std::optional<QString>& runtimeAttemptId);
bool deferPausedPreparation(DatabaseSession& db, const PlaylistExecutionItem& item);
void finalizePreparation(DatabaseSession& db, const QString& executionId);
void updateSessionState(DatabaseSession& db, const QString& executionId, State state);
bool failEnumeration(DatabaseSession& db, const QString& executionId, const QString& error);
bool resumeAwaitingChoice(DatabaseSession& db, const QString& executionId);
// The session state once every item has ended.
State deriveTerminalExecutionState(const QList<ItemState>& states);

// Queries
std::optional<PlaylistExecutionSession> getSession(DatabaseSession& db, const QString& executionId);
QList<PlaylistExecutionItem> getItemsPage(DatabaseSession& db, const QString& executionId, qint64 limit,
                                          qint64 offset);
QMap<QString, PlaylistExecutionSession> getSessionsByIds(DatabaseSession& db, const QSet<QString>& executionIds);
// Passed by address to AppDatabase::watch in PlaylistExecutionSessions, so its signature must stay
// a plain function of the session.
QList<PlaylistExecutionSession> sessions(DatabaseSession& db);
QList<PlaylistExecutionSession> pendingItemSessions(DatabaseSession& db);
QMap<QString, PlaylistExecutionHistorySummary> historySummaries(DatabaseSession& db);
// Also called directly by PlaylistExecutionSessions::remove, which reports an exception thrown
// here as a failed removal.
void deleteExecution(DatabaseSession& db, const QString& executionId);

// Control
bool pauseExecution(DatabaseSession& db, const QString& executionId);
bool resumeExecution(DatabaseSession& db, const QString& executionId);
void cancelExecution(DatabaseSession& db, const QString& executionId);
// Failed before succeeded, the reverse of playlistExecutionFailureSummary; take care when passing
// the counts on.
void recordControlOutcome(DatabaseSession& db, const QString& executionId, qint64 failedCount,
                          qint64 succeededCount);
bool recordLinkedControlRefusals(DatabaseSession& db, const QString& executionId,
                                 PlaylistExecutionControlIntent intent, const QList<qint64>& refusedDownloadIds,
                                 qint64 succeededCount);
bool retainRefusedCancellation(DatabaseSession& db, const QString& executionId,
                               const QList<qint64>& refusedDownloadIds, qint64 succeededCount);
PlaylistExecutionCancellationSummary getCancellationSummary(DatabaseSession& db, const QString& executionId);

// Links to downloads
bool linkDownloads(DatabaseSession& db, const QList<qint64>& downloadIds, const QString& executionId,
                   const std::optional<QString>& runtimeAttemptId, const std::optional<QString>& runtimeOwnerId,
                   const QString& videoId, bool releaseRuntimeOwnership = true);
QList<qint64> getLinkedDownloadIds(DatabaseSession& db, const QString& executionId);
void reconcileDownloadStates(DatabaseSession& db, const DownloadItemStates& implied);

// Retries and start-up recovery
void retryExecution(DatabaseSession& db, const QString& executionId);
// Falls back to cancelled items when the execution has ended and holds no failure to retry. The
// batch lists downloads that are not restarted yet: items may already be queued, but starting
// those downloads is up to the caller.
PlaylistExecutionRetryBatch retryFailedItems(DatabaseSession& db, const QString& executionId);
// Takes cancelled items only and looks for cancelled downloads to restart, leaving failures as
// they are. Death counts are kept, unlike in a retry of failures.
PlaylistExecutionRetryBatch retryCancelledItems(DatabaseSession& db, const QString& executionId);
// An unknown video, or one whose item is not in a failure state, gives an empty batch and leaves
// the session unchanged.
PlaylistExecutionRetryBatch retryItem(DatabaseSession& db, const QString& executionId, const QString& videoId);
// Running, unpaused executions that preparation can take up again, oldest first.
QList<PlaylistExecutionSession> recoverableSessions(DatabaseSession& db);
// Selects sessions by the same condition as recoverableSessions. Running it first means that the
// items of the sessions listed afterwards have already been reset or marked failed.
void recoverInterruptedPreparation(DatabaseSession& db);

} // namespace PlaylistExecutionStore

} // namespace korvel
