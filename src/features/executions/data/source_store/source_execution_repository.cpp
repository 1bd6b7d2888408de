/*
 * Turns awaited calls into jobs on the application database, leaving the SQL work to the
 * SourceExecutionStore functions. A call checks its arguments where needed, copies them into a
 * lambda, hands that to run or transaction and awaits the result. Store functions that read before
 * they write need transaction here; those that open their own transaction go through run. Several
 * calls form pairs: a preparation, live probe or notification is claimed first and then completed,
 * failed or marked delivered. Two watches report changes through callbacks instead of tasks.
 */
#include "features/executions/data/source_store/source_execution_repository.h"

#include "core/database/database_session.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"
#include "features/source_execution/domain/source_execution_acceptance_conflict.h"

#include <stdexcept>

namespace korvel {

namespace Store = SourceExecutionStore;

namespace {

using NotificationClaim = QList<SourceExecutionAggregateNotification> (*)(DatabaseSession&, const QString&);

// Both outbox claims refuse a blank owner before the database is touched.
QCoro::Task<QList<SourceExecutionAggregateNotification>>
claimNotifications(std::shared_ptr<AppDatabase> database, QString deliveryOwnerId, NotificationClaim claim)
{
    // The throw happens inside a coroutine, so the caller meets it when awaiting the task, not at
    // the call itself. Trimming serves the test alone: " a " passes and is handed on with its
    // spaces.
    if (deliveryOwnerId.trimmed().isEmpty())
        throw std::invalid_argument("deliveryOwnerId: must not be blank");
    // Picking pending rows and recording their owner must be one unit, hence the transaction. The
    // lambda owns its copy of the id because it runs on the database worker.
    auto job = database->transaction(
        [deliveryOwnerId, claim](DatabaseSession& db) { return claim(db, deliveryOwnerId); });
    co_return co_await std::move(job);
}

} // namespace

QCoro::Task<SourceExecutionAcceptanceResult>
SourceExecutionRepository::acceptExplicit(SourceExecutionAcceptance acceptance)
{
    // Runs before the transaction is requested, so a malformed acceptance costs no database work.
    Store::validateExplicitAcceptance(acceptance);
    auto job = m_database->transaction(
        [acceptance](DatabaseSession& db) { return Store::storeExplicitAcceptance(db, acceptance); });
    co_return co_await std::move(job);
}

QCoro::Task<QList<SourceExecutionAcceptanceResult>>
SourceExecutionRepository::acceptExplicitBatch(QList<SourceExecutionAcceptance> acceptances)
{
    // Checks the list as a whole first, so a bad entry at the end is found before the first one is
    // stored.
    Store::validateExplicitBatch(acceptances);
    auto job = m_database->transaction([acceptances](DatabaseSession& db) {
        QList<SourceExecutionAcceptanceResult> results;
        // An exception from any entry leaves the lambda and rolls back the transaction: if the
        // third of three is refused, the two already stored go too. Catching it inside the loop
        // would break that all-or-nothing rule.
        for (const SourceExecutionAcceptance& acceptance : acceptances)
            results << Store::storeExplicitAcceptance(db, acceptance);
        return results;
    });
    co_return co_await std::move(job);
}

QCoro::Task<SourceExecutionRecoveryResult> SourceExecutionRepository::recoverAbandonedPreparation()
{
    // The local copy lives in the coroutine frame and keeps the database alive while the task is
    // suspended, even if the repository is destroyed meanwhile.
    const std::shared_ptr<AppDatabase> database = m_database;
    // Uses run because the store function opens its own transaction; wrapping it in another would
    // nest them.
    co_return co_await database->run(&Store::recoverAbandonedPreparation);
}

QCoro::Task<bool> SourceExecutionRepository::setControlIntent(QString executionId, SourceExecutionControlIntent intent)
{
    // A single guarded update needs no surrounding transaction. Pausing an execution that is
    // already paused matches no row and gives false, not an exception.
    auto job = m_database->run(
        [executionId, intent](DatabaseSession& db) { return Store::setControlIntent(db, executionId, intent); });
    co_return co_await std::move(job);
}

QCoro::Task<bool> SourceExecutionRepository::claimOrganizationPreparation(QString executionId)
{
    auto job = m_database->run(
        [executionId](DatabaseSession& db) { return Store::claimOrganizationPreparation(db, executionId); });
    co_return co_await std::move(job);
}

QCoro::Task<bool> SourceExecutionRepository::completeOrganizationPreparation(QString executionId,
                                                                             std::optional<QString> collectionId,
                                                                             std::optional<QString> collectionPath,
                                                                             std::optional<QString> playerPlaylistId)
{
    auto job = m_database->run([executionId, collectionId, collectionPath, playerPlaylistId](DatabaseSession& db) {
        return Store::completeOrganizationPreparation(db, executionId, collectionId, collectionPath, playerPlaylistId);
    });
    co_return co_await std::move(job);
}

QCoro::Task<bool> SourceExecutionRepository::failOrganizationPreparation(QString executionId, QString errorCode)
{
    // Only blankness is tested; the code is stored as given, without trimming.
    if (errorCode.trimmed().isEmpty())
        throw std::invalid_argument("errorCode: must not be blank");
    auto job = m_database->run([executionId, errorCode](DatabaseSession& db) {
        return Store::failOrganizationPreparation(db, executionId, errorCode);
    });
    co_return co_await std::move(job);
}

QCoro::Task<bool> SourceExecutionRepository::retryOrganizationPreparation(
    QString executionId, std::optional<std::optional<QString>> newDestinationPath)
{
    // The nested optional carries three cases: outer empty keeps the stored path, outer set with
    // an empty inner clears it, and an inner value replaces it. Passing std::nullopt leaves the
    // outer one empty and so keeps the path; clearing takes an explicit std::optional<QString>().
    auto job = m_database->run([executionId, newDestinationPath](DatabaseSession& db) {
        return Store::retryOrganizationPreparation(db, executionId, newDestinationPath);
    });
    co_return co_await std::move(job);
}

AppDatabase::WatchHandle SourceExecutionRepository::watchActiveExecutionCount(std::function<void(const qint64&)> onCount,
                                                                              std::function<void(std::exception_ptr)> onError)
{
    // Starts empty, which equals no count, so the first result is delivered even when it is 0. It
    // is held by shared pointer so that copies of the callback compare against the same value;
    // each watch has its own.
    auto last = std::make_shared<std::optional<qint64>>();
    // Table changes often leave the count as it was, and those repeats are dropped: results 2, 2,
    // 3 reach onCount as 2, 3.
    std::function<void(const qint64&)> distinct = [last, onCount](const qint64& count) {
        if (*last == count)
            return;
        *last = count;
        onCount(count);
    };
    // The set names the tables whose changes rerun the query. If the active count comes to depend
    // on another table, add it here, or changes there will go unnoticed.
    return m_database->watch<qint64>(
        TableSet{PlaylistExecutionTables::kSessions, PlaylistExecutionTables::kItems, PlaylistExecutionTables::kDownloads},
        [](DatabaseSession& db) { return qint64(Store::activeExecutionIds(db).size()); }, std::move(distinct),
        std::move(onError));
}

QCoro::Task<QSet<QString>> SourceExecutionRepository::activeExecutionIds()
{
    auto job = m_database->run([](DatabaseSession& db) { return Store::activeExecutionIds(db); });
    co_return co_await std::move(job);
}

QCoro::Task<SourceExecutionActivitySnapshot> SourceExecutionRepository::getActivitySnapshot(QSet<qint64> activeDownloadIds)
{
    // One transaction lets all reads behind the snapshot see the same database state.
    auto job = m_database->transaction(
        [activeDownloadIds](DatabaseSession& db) { return Store::activitySnapshot(db, activeDownloadIds); });
    co_return co_await std::move(job);
}

QCoro::Task<QSet<qint64>> SourceExecutionRepository::downloadIdsHeldByPausedExecutions()
{
    auto job = m_database->run([](DatabaseSession& db) { return Store::downloadIdsHeldByPausedExecutions(db); });
    co_return co_await std::move(job);
}

QCoro::Task<std::optional<SourceLiveProbeClaim>> SourceExecutionRepository::claimDueLiveProbe(QDateTime now,
                                                                                              QString attemptId,
                                                                                              QString ownerId)
{
    // Throws a different type from the blank-owner check of the notification claims, so a handler
    // for std::invalid_argument need not catch this one.
    if (ownerId.trimmed().isEmpty() || attemptId.trimmed().isEmpty())
        throw SourceExecutionAcceptanceConflict(QStringLiteral("runtime_owner_and_attempt_ids_are_required"));
    // Finding a due probe and claiming it share a transaction, so two callers cannot both take the
    // same one. The returned claim is what completeLiveProbe later expects.
    auto job = m_database->transaction([now, attemptId, ownerId](DatabaseSession& db) {
        return Store::claimDueLiveProbe(db, now, attemptId, ownerId);
    });
    co_return co_await std::move(job);
}

QCoro::Task<bool> SourceExecutionRepository::completeLiveProbe(SourceLiveProbeClaim claim, LiveWatchDecision decision,
                                                               QDateTime observedAt, LiveProbeObservation observation)
{
    // Goes through run since the store function brings its own transaction.
    auto job = m_database->run([claim, decision, observedAt, observation](DatabaseSession& db) {
        return Store::completeLiveProbe(db, claim, decision, observedAt, observation);
    });
    co_return co_await std::move(job);
}

QCoro::Task<std::optional<QDateTime>> SourceExecutionRepository::earliestNextLiveProbeAt()
{
    auto job = m_database->run([](DatabaseSession& db) { return Store::earliestNextLiveProbeAt(db); });
    co_return co_await std::move(job);
}

AppDatabase::WatchHandle SourceExecutionRepository::watchLiveWorkRevision(std::function<void(const qint64&)> onRevision,
                                                                          std::function<void(std::exception_ptr)> onError)
{
    // Unlike the active count, revisions are passed on without filtering repeats here. The number
    // is a signal to look again, not a quantity to interpret.
    return m_database->watch<qint64>(TableSet{PlaylistExecutionTables::kSessions, PlaylistExecutionTables::kItems},
                                     &Store::liveWorkRevision, std::move(onRevision), std::move(onError));
}

QCoro::Task<bool> SourceExecutionRepository::markLiveDownloadStarted(qint64 downloadId, QDateTime startedAt)
{
    auto job = m_database->transaction([downloadId, startedAt](DatabaseSession& db) {
        return Store::markLiveDownloadStarted(db, downloadId, startedAt);
    });
    co_return co_await std::move(job);
}

QCoro::Task<bool> SourceExecutionRepository::requeueLiveStartupDeferred(qint64 downloadId, QDateTime now)
{
    auto job = m_database->transaction(
        [downloadId, now](DatabaseSession& db) { return Store::requeueLiveStartupDeferred(db, downloadId, now); });
    co_return co_await std::move(job);
}

QCoro::Task<QList<SourceExecutionAggregateNotification>>
SourceExecutionRepository::claimPendingAggregateNotifications(QString deliveryOwnerId)
{
    // The helper takes its arguments by value, so moving the id is fine, and its blank-owner
    // exception passes through the await below to the caller.
    auto claim = claimNotifications(m_database, std::move(deliveryOwnerId), &Store::claimPendingAggregateNotifications);
    co_return co_await std::move(claim);
}

QCoro::Task<QList<SourceExecutionAggregateNotification>>
SourceExecutionRepository::claimPendingLiveStartedNotifications(QString deliveryOwnerId)
{
    auto claim = claimNotifications(m_database, std::move(deliveryOwnerId), &Store::claimPendingLiveStartedNotifications);
    co_return co_await std::move(claim);
}

QCoro::Task<bool> SourceExecutionRepository::markAggregateNotificationDelivered(
    SourceExecutionAggregateNotification notification)
{
    // Takes the whole notification as it was claimed, not just an id, and belongs after delivery:
    // marking it earlier would record a delivery that might still fail.
    auto job = m_database->transaction(
        [notification](DatabaseSession& db) { return Store::markAggregateNotificationDelivered(db, notification); });
    co_return co_await std::move(job);
}

QCoro::Task<bool> SourceExecutionRepository::suppressIndividualNotificationForDownload(qint64 downloadId)
{
    auto job = m_database->run(
        [downloadId](DatabaseSession& db) { return Store::suppressIndividualNotificationForDownload(db, downloadId); });
    co_return co_await std::move(job);
}

} // namespace korvel
