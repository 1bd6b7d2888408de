/*
 * Gives callers an awaitable front for the playlist store functions. Each method wraps a store
 * call in a lambda holding copies of its arguments; runExecutionStoreJob works out the result
 * type, and a coroutine passes the job to AppDatabase::run, which supplies the DatabaseSession.
 * State checks and transactions belong to the store functions, so the methods add none of their
 * own. Separate calls are separate jobs, so a sequence of them is not atomic.
 */
#include "features/executions/data/playlist_store/playlist_execution_repository.h"

#include "core/database/database_session.h"

#include <functional>

namespace korvel {

namespace Store = PlaylistExecutionStore;

namespace {

// The only coroutine here: the operations build their job as plain functions,
// so no argument of theirs is copied into a coroutine frame. The job holds the
// database itself, so a repository rebuilt with its provider while a call is
// on the worker leaves that call intact.
template <class T>
QCoro::Task<T> runExecutionStoreFunction(std::shared_ptr<AppDatabase> database, std::function<T(DatabaseSession&)> job)
{
    co_return co_await database->run(std::move(job));
}

// A lambda cannot be matched to a std::function parameter by template deduction, so the result
// type is computed here and passed explicitly. The job must be copyable, as std::function
// requires.
template <class F>
auto runExecutionStoreJob(std::shared_ptr<AppDatabase> database, F job)
{
    using T = std::invoke_result_t<F&, DatabaseSession&>;
    return runExecutionStoreFunction<T>(std::move(database), std::function<T(DatabaseSession&)>(std::move(job)));
}

} // namespace

// Has to be the last statement of a method, since it expands to a return. The expression may use
// only db and the method's parameters, which [=] copies: naming a member would capture this, and
// the job could then outlive the repository. The copies are const inside the lambda, so a store
// function cannot take them by mutable reference. A comma outside parentheses would split the
// macro argument.
#define KORVEL_EXECUTION_STORE_CALL(expression)                                                                   \
    return runExecutionStoreJob(m_database, [=](DatabaseSession& db) { return expression; })

QCoro::Task<> PlaylistExecutionRepository::accept(PlaylistExecutionCommand command)
{
    KORVEL_EXECUTION_STORE_CALL(Store::accept(db, command));
}

// Qt lists share their data implicitly, so capturing the seeds copies a reference-counted handle
// and not every element.
QCoro::Task<bool> PlaylistExecutionRepository::materializeItems(QString executionId,
                                                                QList<PlaylistExecutionItemSeed> seeds,
                                                                qint64 enumerationWarningCount)
{
    KORVEL_EXECUTION_STORE_CALL(Store::materializeItems(db, executionId, seeds, enumerationWarningCount));
}

QCoro::Task<qint64> PlaylistExecutionRepository::countItems(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::countItems(db, executionId));
}

// The attempt id comes before the owner id, the reverse of updatePreview and updateItemState; all
// are text, so a swap compiles. A blank id raises std::invalid_argument inside the job, not at the
// call.
QCoro::Task<std::optional<PlaylistExecutionItem>>
PlaylistExecutionRepository::claimNextForPreparation(QString executionId, QString runtimeAttemptId,
                                                     QString runtimeOwnerId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::claimNextForPreparation(db, executionId, runtimeAttemptId, runtimeOwnerId));
}

// Runs as a job of its own, so the count may be out of date by the time a following claim runs.
QCoro::Task<qint64> PlaylistExecutionRepository::countMaterializedInFlight(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::countMaterializedInFlight(db, executionId));
}

// False means that no row matched the item and the given claim. Leaving out both runtime ids
// writes without checking the claim.
QCoro::Task<bool> PlaylistExecutionRepository::updatePreview(QString executionId, QString videoId, OptText title,
                                                             OptText thumbnail, OptText author, OptText runtimeOwnerId,
                                                             OptText runtimeAttemptId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::updatePreview(db, executionId, videoId, title, thumbnail, author,
                                                     runtimeOwnerId, runtimeAttemptId));
}

// Without a state this only releases the claim, and errorMessage goes unused.
QCoro::Task<bool> PlaylistExecutionRepository::updateItemState(QString executionId, QString videoId,
                                                               std::optional<ItemState> state, OptText errorMessage,
                                                               OptText runtimeOwnerId, OptText runtimeAttemptId)
{
    KORVEL_EXECUTION_STORE_CALL(
        Store::updateItemState(db, executionId, videoId, state, errorMessage, runtimeOwnerId, runtimeAttemptId));
}

// The claim is checked against the ids in this copy of the item, so if another attempt has claimed
// the row since, the result is false.
QCoro::Task<bool> PlaylistExecutionRepository::deferPausedPreparation(PlaylistExecutionItem item)
{
    KORVEL_EXECUTION_STORE_CALL(Store::deferPausedPreparation(db, item));
}

// The task carries no value, so a caller that needs the derived state has to read the session
// again.
QCoro::Task<> PlaylistExecutionRepository::finalizePreparation(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::finalizePreparation(db, executionId));
}

// Overwrites whatever state the session has, terminal ones included, unlike finalizePreparation,
// which leaves a terminal session alone.
QCoro::Task<> PlaylistExecutionRepository::updateSessionState(QString executionId, PlaylistExecutionState state)
{
    KORVEL_EXECUTION_STORE_CALL(Store::updateSessionState(db, executionId, state));
}

// False tells the caller that the error was not stored, because the session is missing, has left
// enumerating, or its intent is not run.
QCoro::Task<bool> PlaylistExecutionRepository::failEnumeration(QString executionId, QString error)
{
    KORVEL_EXECUTION_STORE_CALL(Store::failEnumeration(db, executionId, error));
}

QCoro::Task<bool> PlaylistExecutionRepository::resumeAwaitingChoice(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::resumeAwaitingChoice(db, executionId));
}

QCoro::Task<std::optional<PlaylistExecutionSession>> PlaylistExecutionRepository::getSession(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::getSession(db, executionId));
}

QCoro::Task<QMap<QString, PlaylistExecutionSession>>
PlaylistExecutionRepository::getSessionsByIds(QSet<QString> executionIds)
{
    // An empty set is answered without a database job. The lambda captures nothing, so its
    // coroutine does not depend on the temporary lambda object, which is gone when this statement
    // ends.
    if (executionIds.isEmpty())
        return []() -> QCoro::Task<QMap<QString, PlaylistExecutionSession>> { co_return {}; }();
    KORVEL_EXECUTION_STORE_CALL(Store::getSessionsByIds(db, executionIds));
}

QCoro::Task<QList<PlaylistExecutionItem>> PlaylistExecutionRepository::getItemsPage(QString executionId, qint64 limit,
                                                                                   qint64 offset)
{
    KORVEL_EXECUTION_STORE_CALL(Store::getItemsPage(db, executionId, limit, offset));
}

// The task carries no result, so deleting an unknown id looks the same as deleting an existing
// one.
QCoro::Task<> PlaylistExecutionRepository::deleteExecution(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::deleteExecution(db, executionId));
}

QCoro::Task<bool> PlaylistExecutionRepository::pauseExecution(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::pauseExecution(db, executionId));
}

QCoro::Task<bool> PlaylistExecutionRepository::resumeExecution(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::resumeExecution(db, executionId));
}

QCoro::Task<> PlaylistExecutionRepository::cancelExecution(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::cancelExecution(db, executionId));
}

// Both counts are qint64 with the failed one first, so swapped arguments compile unnoticed.
QCoro::Task<> PlaylistExecutionRepository::recordControlOutcome(QString executionId, qint64 failedCount,
                                                               qint64 succeededCount)
{
    KORVEL_EXECUTION_STORE_CALL(Store::recordControlOutcome(db, executionId, failedCount, succeededCount));
}

QCoro::Task<bool> PlaylistExecutionRepository::recordLinkedControlRefusals(QString executionId,
                                                                           PlaylistExecutionControlIntent intent,
                                                                           QList<qint64> refusedDownloadIds,
                                                                           qint64 succeededCount)
{
    KORVEL_EXECUTION_STORE_CALL(
        Store::recordLinkedControlRefusals(db, executionId, intent, refusedDownloadIds, succeededCount));
}

QCoro::Task<bool> PlaylistExecutionRepository::retainRefusedCancellation(QString executionId,
                                                                         QList<qint64> refusedDownloadIds,
                                                                         qint64 succeededCount)
{
    KORVEL_EXECUTION_STORE_CALL(Store::retainRefusedCancellation(db, executionId, refusedDownloadIds, succeededCount));
}

QCoro::Task<PlaylistExecutionCancellationSummary>
PlaylistExecutionRepository::getCancellationSummary(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::getCancellationSummary(db, executionId));
}

// As in claimNextForPreparation, the attempt id precedes the owner id; both are OptText, so the
// compiler does not catch a swap.
QCoro::Task<bool> PlaylistExecutionRepository::linkDownloads(QList<qint64> downloadIds, QString executionId,
                                                             OptText runtimeAttemptId, OptText runtimeOwnerId,
                                                             QString videoId, bool releaseRuntimeOwnership)
{
    KORVEL_EXECUTION_STORE_CALL(Store::linkDownloads(db, downloadIds, executionId, runtimeAttemptId, runtimeOwnerId,
                                                     videoId, releaseRuntimeOwnership));
}

QCoro::Task<QList<qint64>> PlaylistExecutionRepository::getLinkedDownloadIds(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::getLinkedDownloadIds(db, executionId));
}

QCoro::Task<> PlaylistExecutionRepository::reconcileDownloadStates(DownloadItemStates implied)
{
    KORVEL_EXECUTION_STORE_CALL(Store::reconcileDownloadStates(db, implied));
}

QCoro::Task<> PlaylistExecutionRepository::retryExecution(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::retryExecution(db, executionId));
}

QCoro::Task<PlaylistExecutionRetryBatch> PlaylistExecutionRepository::retryFailedItems(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::retryFailedItems(db, executionId));
}

QCoro::Task<PlaylistExecutionRetryBatch> PlaylistExecutionRepository::retryCancelledItems(QString executionId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::retryCancelledItems(db, executionId));
}

QCoro::Task<PlaylistExecutionRetryBatch> PlaylistExecutionRepository::retryItem(QString executionId, QString videoId)
{
    KORVEL_EXECUTION_STORE_CALL(Store::retryItem(db, executionId, videoId));
}

QCoro::Task<QList<PlaylistExecutionSession>> PlaylistExecutionRepository::getRecoverableSessions()
{
    KORVEL_EXECUTION_STORE_CALL(Store::recoverableSessions(db));
}

// Takes no id, so the choice of sessions lies entirely with the store function.
QCoro::Task<> PlaylistExecutionRepository::recoverInterruptedPreparation()
{
    KORVEL_EXECUTION_STORE_CALL(Store::recoverInterruptedPreparation(db));
}

#undef KORVEL_EXECUTION_STORE_CALL

} // namespace korvel
