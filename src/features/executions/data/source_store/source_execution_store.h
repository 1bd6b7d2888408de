#pragma once

#include "features/executions/domain/source_execution_activity.h"
#include "features/source_execution/domain/live_probe_observation.h"
#include "features/source_execution/domain/source_execution_acceptance.h"
#include "features/source_execution/domain/source_execution_aggregate_notification.h"
#include "features/source_execution/domain/source_execution_control.h"
#include "features/source_execution/domain/source_live_probe_claim.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <optional>

namespace korvel {

class DatabaseSession;

// The statements of source executions over the two execution tables, run on
// the database worker. Every state change is one conditional update guarded by
// what it expects, so a refused change changes nothing. Those that read before
// they write expect the caller's transaction.
namespace SourceExecutionStore {

// Acceptance. The checks throw SourceExecutionAcceptanceConflict and touch no
// database; the store answers a replay under a known submission id with the
// stored execution and writes nothing.
void validateExplicitAcceptance(const SourceExecutionAcceptance& acceptance);
void validateExplicitBatch(const QList<SourceExecutionAcceptance>& acceptances);
SourceExecutionAcceptanceResult storeExplicitAcceptance(DatabaseSession& db, const SourceExecutionAcceptance& acceptance);

// Control intent and organisation preparation; true when the row changed.
bool setControlIntent(DatabaseSession& db, const QString& executionId, SourceExecutionControlIntent intent);
bool claimOrganizationPreparation(DatabaseSession& db, const QString& executionId);
bool completeOrganizationPreparation(DatabaseSession& db, const QString& executionId,
                                     const std::optional<QString>& collectionId,
                                     const std::optional<QString>& collectionPath,
                                     const std::optional<QString>& playerPlaylistId);
bool failOrganizationPreparation(DatabaseSession& db, const QString& executionId, const QString& errorCode);
bool retryOrganizationPreparation(DatabaseSession& db, const QString& executionId,
                                  const std::optional<std::optional<QString>>& newDestinationPath);

// Activity
QSet<QString> activeExecutionIds(DatabaseSession& db);
SourceExecutionActivitySnapshot activitySnapshot(DatabaseSession& db, const QSet<qint64>& activeDownloadIds);
QSet<qint64> downloadIdsHeldByPausedExecutions(DatabaseSession& db);

// Live watch
std::optional<SourceLiveProbeClaim> claimDueLiveProbe(DatabaseSession& db, const QDateTime& now,
                                                      const QString& attemptId, const QString& ownerId);
// Runs in a transaction of its own.
bool completeLiveProbe(DatabaseSession& db, const SourceLiveProbeClaim& claim, const LiveWatchDecision& decision,
                       const QDateTime& observedAt, const LiveProbeObservation& observation);
std::optional<QDateTime> earliestNextLiveProbeAt(DatabaseSession& db);
// A number that changes whenever live-watch work may have changed.
qint64 liveWorkRevision(DatabaseSession& db);

// Live downloads
bool markLiveDownloadStarted(DatabaseSession& db, qint64 downloadId, const QDateTime& startedAt);
bool requeueLiveStartupDeferred(DatabaseSession& db, qint64 downloadId, const QDateTime& now);

// Notification outbox
QList<SourceExecutionAggregateNotification> claimPendingAggregateNotifications(DatabaseSession& db,
                                                                               const QString& deliveryOwnerId);
QList<SourceExecutionAggregateNotification> claimPendingLiveStartedNotifications(DatabaseSession& db,
                                                                                 const QString& deliveryOwnerId);
bool markAggregateNotificationDelivered(DatabaseSession& db, const SourceExecutionAggregateNotification& notification);
bool suppressIndividualNotificationForDownload(DatabaseSession& db, qint64 downloadId);

// Start-up recovery: every owner on record is a process that ended. Runs in a
// transaction of its own.
SourceExecutionRecoveryResult recoverAbandonedPreparation(DatabaseSession& db);
// Rederives one execution from its items, unless it ended or is cancelled.
void refreshSessionAfterLiveProbe(DatabaseSession& db, const QString& executionId,
                                  const std::optional<QString>& fallbackError, const QDateTime& at);

} // namespace SourceExecutionStore

} // namespace korvel
