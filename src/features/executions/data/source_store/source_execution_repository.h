#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"
#include "features/executions/data/source_store/source_execution_store.h"
#include "features/executions/domain/source_execution_activity.h"
#include "features/executions/domain/source_execution_controls.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <memory>
#include <optional>

namespace korvel {

// Source executions' durable state, run on the database worker over the
// statements of SourceExecutionStore. Every state change is one conditional
// update guarded by what it expects, so a refused change changes nothing; the
// repository keeps no state between calls.
class SourceExecutionRepository final : public SourceExecutionActivity, public SourceExecutionControls {
public:
    explicit SourceExecutionRepository(std::shared_ptr<AppDatabase> database)
        : m_database(std::move(database)) {}

    // Acceptance, idempotent per submission id: an identical acceptance under
    // a known submission id answers the stored execution as replayed and
    // writes nothing. Refusals are SourceExecutionAcceptanceConflict, thrown
    // before the database is touched or rolled back with everything else.
    QCoro::Task<SourceExecutionAcceptanceResult> acceptExplicit(SourceExecutionAcceptance acceptance);
    // One transaction for all: one result per acceptance, in the given order,
    // or nothing of the batch stored.
    QCoro::Task<QList<SourceExecutionAcceptanceResult>>
    acceptExplicitBatch(QList<SourceExecutionAcceptance> acceptances);

    // At start-up, before this process claims anything: every owner on record
    // is a process that ended. Work it left half done goes back to be done
    // again, or to the user after the third abnormal end; one transaction.
    QCoro::Task<SourceExecutionRecoveryResult> recoverAbandonedPreparation() override;

    // Control intent and organisation preparation
    // Run and pause each move only from the other; true when the row changed.
    QCoro::Task<bool> setControlIntent(QString executionId, SourceExecutionControlIntent intent) override;
    QCoro::Task<bool> claimOrganizationPreparation(QString executionId);
    QCoro::Task<bool> completeOrganizationPreparation(QString executionId, std::optional<QString> collectionId,
                                                      std::optional<QString> collectionPath,
                                                      std::optional<QString> playerPlaylistId);
    // A blank code is refused with std::invalid_argument before anything runs.
    QCoro::Task<bool> failOrganizationPreparation(QString executionId,
                                                  QString errorCode = QStringLiteral("organization_preparation_failed"));
    // Without a new destination the stored one stays; a given null clears it.
    QCoro::Task<bool> retryOrganizationPreparation(QString executionId,
                                                   std::optional<std::optional<QString>> newDestinationPath = {}) override;

    // Activity
    AppDatabase::WatchHandle watchActiveExecutionCount(std::function<void(const qint64&)> onCount,
                                                       std::function<void(std::exception_ptr)> onError = {}) override;
    QCoro::Task<QSet<QString>> activeExecutionIds() override;
    QCoro::Task<SourceExecutionActivitySnapshot> getActivitySnapshot(QSet<qint64> activeDownloadIds = {}) override;
    QCoro::Task<QSet<qint64>> downloadIdsHeldByPausedExecutions();

    // Live watch
    // Fails with SourceExecutionAcceptanceConflict for a blank owner or attempt id.
    QCoro::Task<std::optional<SourceLiveProbeClaim>> claimDueLiveProbe(QDateTime now, QString attemptId,
                                                                       QString ownerId);
    QCoro::Task<bool> completeLiveProbe(SourceLiveProbeClaim claim, LiveWatchDecision decision, QDateTime observedAt,
                                        LiveProbeObservation observation);
    QCoro::Task<std::optional<QDateTime>> earliestNextLiveProbeAt() override;
    // Emits on listen and after every change that may touch live-watch work.
    AppDatabase::WatchHandle watchLiveWorkRevision(std::function<void(const qint64&)> onRevision,
                                                   std::function<void(std::exception_ptr)> onError = {}) override;

    // Live downloads
    QCoro::Task<bool> markLiveDownloadStarted(qint64 downloadId, QDateTime startedAt);
    QCoro::Task<bool> requeueLiveStartupDeferred(qint64 downloadId, QDateTime now);

    // Notification outbox; both claims refuse a blank owner with std::invalid_argument.
    QCoro::Task<QList<SourceExecutionAggregateNotification>> claimPendingAggregateNotifications(QString deliveryOwnerId);
    QCoro::Task<QList<SourceExecutionAggregateNotification>>
    claimPendingLiveStartedNotifications(QString deliveryOwnerId);
    QCoro::Task<bool> markAggregateNotificationDelivered(SourceExecutionAggregateNotification notification);
    QCoro::Task<bool> suppressIndividualNotificationForDownload(qint64 downloadId);

private:
    std::shared_ptr<AppDatabase> m_database;
};

extern const Provider<SourceExecutionRepository> sourceExecutionRepositoryProvider;

} // namespace korvel
