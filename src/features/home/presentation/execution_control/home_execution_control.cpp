/*
 * Carries out the user's pause, resume, cancel, remove, retry and change of destination on a
 * playlist execution, and keeps executions in step with the downloads list. A control acts on the
 * execution record and on its linked downloads, then records and reports what was refused. Retries
 * first check the library root, then hand over to run(), the one gate to the starter. Separately,
 * followDownloads listens to the notifier and drives one reconciliation at a time. The public
 * coroutines hold a shared pointer to the object, while dispose() ends the view, the starts and
 * the listening.
 */
#include "features/home/presentation/execution_control/home_execution_control.h"

#include "core/utils/files/worker.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "features/executions/domain/execution_notifications.h"
#include "features/executions/domain/playlist_execution_controls.h"
#include "features/executions/domain/playlist_execution_starter.h"
#include "features/home/presentation/execution_control/deletion_history_refresh.h"
#include "features/home/presentation/execution_control/execution_destination_dialog.h"
#include "features/home/presentation/execution_control/hero_format_choice.h"
#include "features/home/presentation/execution_control/home_shown_view.h"
#include "core/utils/files/file_utils.h"
#include "features/library/domain/library_destination_resolver.h"
#include "features/playlists/domain/playlist_removal_plan.h"
#include "features/executions/domain/source_execution_controls.h"
#include "features/source_execution/domain/source_execution_acceptance_conflict.h"
#include "features/source_execution/domain/source_execution_destination_preflight_exception.h"
#include "features/library/domain/home_library_services.h"

#include <QHash>

namespace korvel {

namespace {

using ExecState = PlaylistExecutionState;
using Intent = PlaylistExecutionControlIntent;

// Still running after the pause; queued rows stay parked by the queue.
bool controlStillRunning(DownloadStatus status)
{
    return status == DownloadStatus::pending || status == DownloadStatus::waitingForNetwork
        || DownloadStatusFamily::occupiesSlot(status);
}

// Rows a pause of the linked downloads does not pause that may still run.
bool controlMayStillRun(const DownloadEntity& download)
{
    // A plain downloading row is left out here, so that the pause's own result counts it and it is
    // not counted twice.
    if (download.status == DownloadStatus::downloading)
        return download.isOneShotBrowserPost();
    return download.status == DownloadStatus::queued || controlStillRunning(download.status);
}

QHash<qint64, DownloadEntity> controlDownloadsById(const DownloadsNotifier& downloads)
{
    // This is a snapshot: rows that change during a later await are not seen in it, so callers
    // take a new one when they need current statuses.
    QHash<qint64, DownloadEntity> byId;
    for (const DownloadEntity& download : downloads.state().downloads)
        byId.insert(download.id, download);
    return byId;
}

QString controlCountText(const QString& key, qint64 count)
{
    return AppLocalizations::tr(key, {}, {{QStringLiteral("count"), QString::number(count)}});
}

QString controlReadable(const std::exception_ptr& error)
{
    return AppExceptionX::readableMessage(error, [](const QString& key) { return AppLocalizations::tr(key); });
}

} // namespace

HomeExecutionControl::HomeExecutionControl(Deps deps)
    : m_deps(std::move(deps))
{
    // library and log are not in this list because both may be empty; they are tested before use.
    constexpr const char* owner = "HomeExecutionControl";
    requiredPort(m_deps.executions, owner, "PlaylistExecutionControls");
    requiredPort(m_deps.sources, owner, "SourceExecutionControls");
    requiredPort(m_deps.downloads, owner, "DownloadsNotifier");
    requiredPort(m_deps.heroChoices, owner, "PendingHeroChoices");
    requiredPort(m_deps.runner, owner, "PlaylistExecutionStarter");
    requiredPort(m_deps.formatChoice, owner, "HeroFormatChoice");
    requiredPort(m_deps.notifications, owner, "ExecutionNotifications");
    requiredPort(m_deps.view, owner, "HomeShownView");
    requiredPort(m_deps.destinationDialog, owner, "ExecutionDestinationDialog");
    requiredPort(m_deps.history, owner, "DeletionHistoryRefresh");
}

HomeExecutionControl::~HomeExecutionControl() { QObject::disconnect(m_downloadsChanged); }

void HomeExecutionControl::dispose()
{
    // From here on view() is null, mounted() is false and run() does nothing, so coroutines still
    // under way finish without starting or showing anything new.
    m_disposal.end();
    QObject::disconnect(m_downloadsChanged);
}

HomeExecutionControl::View HomeExecutionControl::view() const
{
    // A null view means either disposed or nothing shown; callers treat both alike.
    return m_disposal.ended() ? View() : m_deps.view->shownView();
}

bool HomeExecutionControl::mounted() const { return !view().isNull(); }

void HomeExecutionControl::log(LogLevel level, const QString& line) const
{
    if (m_deps.log)
        m_deps.log(level, line);
}

void HomeExecutionControl::run(const QString& executionId) const
{
    // Each start in this class comes through here, so none can happen after disposal.
    if (!m_disposal.ended())
        m_deps.runner->startPlaylistExecution(executionId);
}

void HomeExecutionControl::reportPlaylistControlRefusals(qint64 succeeded, qint64 failed) const
{
    // Full success stays silent, which lets callers report without testing the count first.
    if (failed == 0)
        return;
    m_deps.feedback.show(view(), AppSnackBar::Warning, DownloadFeedback::partialFailure(int(succeeded), int(failed)));
}

HomeExecutionControl::ItemState HomeExecutionControl::playlistExecutionItemStateForDownloadStatus(DownloadStatus status,
                                                                                                  bool recoveryPending)
{
    // A failed download with an automatic retry coming shows as queued, since the failure is not
    // final yet.
    if (status == DownloadStatus::failed && recoveryPending)
        return ItemState::queued;
    return itemStateOf(status);
}

QCoro::Task<bool> HomeExecutionControl::isPausedAndUnfinished(QString executionId)
{
    auto reading = m_deps.executions->getSession(executionId);
    const std::optional<PlaylistExecutionSession> session = co_await std::move(reading);
    // A session that no longer exists counts as not paused, so pause and resume both stop on it.
    co_return session && !isTerminal(session->state) && session->controlIntent == Intent::pause;
}

QCoro::Task<> HomeExecutionControl::pausePlaylistExecution(QString executionId)
{
    // Keeps this object alive across the awaits below. The object must be owned by a shared_ptr,
    // or shared_from_this throws.
    const auto self = shared_from_this();
    const auto executions = m_deps.executions;
    const auto downloads = m_deps.downloads;
    auto pausing = executions->pauseExecution(executionId);
    if (!co_await std::move(pausing)) {
        // An execution paused already pauses its downloads again.
        auto checking = isPausedAndUnfinished(executionId);
        if (!co_await std::move(checking))
            co_return;
    }
    auto linking = executions->getLinkedDownloadIds(executionId);
    const QList<qint64> linked = co_await std::move(linking);
    // Taken before the pause, to remember which rows bulkPause may leave running.
    const QHash<qint64, DownloadEntity> before = controlDownloadsById(*downloads);
    QList<qint64> unpausable;
    for (const qint64 id : linked)
        if (const auto row = before.constFind(id); row != before.cend() && controlMayStillRun(*row))
            unpausable << id;
    auto bulk = downloads->bulkPause(linked);
    const std::pair<int, int> paused = co_await std::move(bulk);
    const qint64 succeeded = paused.first;
    qint64 failedTotal = paused.second;
    const QHash<qint64, DownloadEntity> after = controlDownloadsById(*downloads);
    // Only rows noted beforehand are looked at again. With bulkPause returning 2 and 0, a third
    // row that was queued before and is pending now makes the outcome 2 succeeded and 1 failed.
    // Had it stayed queued, it would not count.
    for (const qint64 id : unpausable)
        if (const auto row = after.constFind(id); row != after.cend() && controlStillRunning(row->status))
            ++failedTotal;
    // The outcome is stored even when nothing failed; only the message to the user depends on
    // refusals.
    auto recording = executions->recordControlOutcome(executionId, failedTotal, succeeded);
    co_await std::move(recording);
    reportPlaylistControlRefusals(succeeded, failedTotal);
}

QCoro::Task<> HomeExecutionControl::resumePlaylistExecution(QString executionId)
{
    const auto self = shared_from_this();
    const auto executions = m_deps.executions;
    const auto downloads = m_deps.downloads;
    auto checking = isPausedAndUnfinished(executionId);
    if (!co_await std::move(checking))
        co_return;
    auto linking = executions->getLinkedDownloadIds(executionId);
    const QList<qint64> kept = co_await std::move(linking);
    // The downloads known so far are resumed before the execution itself, so a refusal can still
    // leave the execution paused.
    auto bulk = downloads->bulkResume(kept);
    const std::pair<int, int> resumed = co_await std::move(bulk);
    const qint64 succeeded = resumed.first;
    const qint64 failed = resumed.second;
    auto recording = executions->recordControlOutcome(executionId, failed, succeeded);
    co_await std::move(recording);
    reportPlaylistControlRefusals(succeeded, failed);
    // One refusal is enough to stop: the execution's own resume is not asked for and nothing is
    // started.
    if (failed > 0)
        co_return;
    // The lambda holds self and copies of its arguments, so it stays valid however long the held
    // section lasts. A false result means the resume ended there and run() must not follow.
    const std::function<QCoro::Task<bool>()> held = [self, executionId, kept, succeeded] {
        return self->resumeLinkedMeanwhile(executionId, kept, succeeded);
    };
    auto resuming = downloads->withAutomaticDispatchHeld<bool>(held);
    if (!co_await std::move(resuming))
        co_return;
    const std::optional<PendingHeroChoice> choice = m_deps.heroChoices->find(executionId);
    // A choice without a plan is still unanswered, so only one that carries a plan takes the
    // execution back from waiting.
    if (choice && choice->plan) {
        auto returning = executions->resumeAwaitingChoice(executionId);
        co_await std::move(returning);
    }
    run(executionId);
}

QCoro::Task<bool> HomeExecutionControl::resumeLinkedMeanwhile(QString executionId, QList<qint64> kept, qint64 succeeded)
{
    const auto executions = m_deps.executions;
    const auto downloads = m_deps.downloads;
    // Resuming the execution comes first, and the links are read again after it, to catch
    // downloads linked since the caller read its list.
    auto resuming = executions->resumeExecution(executionId);
    if (!co_await std::move(resuming))
        co_return false;
    auto linking = executions->getLinkedDownloadIds(executionId);
    const QList<qint64> linked = co_await std::move(linking);
    // Leaves out what the caller already resumed: kept 1 and 2 against linked 1, 2 and 3 leaves
    // only 3 as fresh.
    const QSet<qint64> keptIds(kept.cbegin(), kept.cend());
    QList<qint64> fresh;
    for (const qint64 id : linked)
        if (!keptIds.contains(id))
            fresh << id;
    // The statuses must be read before the bulk resume, because the refusal test below asks which
    // rows were paused at that time.
    const QHash<qint64, DownloadEntity> before = controlDownloadsById(*downloads);
    auto bulk = downloads->bulkResumeAcceptedIds(fresh);
    const QSet<qint64> accepted = co_await std::move(bulk);
    QList<qint64> refused;
    // A row that was not paused had nothing to resume, so its absence from the accepted set is no
    // refusal.
    for (const qint64 id : fresh)
        if (const auto row = before.constFind(id);
            row != before.cend() && row->status == DownloadStatus::paused && !accepted.contains(id))
            refused << id;
    if (refused.isEmpty())
        co_return true;
    // The caller's successes are added in: 2 from before and 1 accepted here with 1 refused is
    // reported as 3 succeeded and 1 failed.
    const qint64 resumed = succeeded + accepted.size();
    auto recording = executions->recordLinkedControlRefusals(executionId, Intent::run, refused, resumed);
    // If the refusals are not recorded, the resume goes on as though there were none, and nothing
    // is reported.
    if (!co_await std::move(recording))
        co_return true;
    reportPlaylistControlRefusals(resumed, refused.size());
    co_return false;
}

QCoro::Task<> HomeExecutionControl::cancelPlaylistExecution(QString executionId)
{
    const auto self = shared_from_this();
    const auto executions = m_deps.executions;
    const auto downloads = m_deps.downloads;
    // Paused first so that the sweep works on an execution that is no longer meant to run. The
    // answer is not needed, since cancelling goes on either way.
    auto pausing = executions->pauseExecution(executionId);
    co_await std::move(pausing);
    // Preparation may link further downloads while earlier ones are cancelled.
    QSet<qint64> seen;
    qint64 succeeded = 0;
    QList<qint64> refused;
    // Repeats until a read of the links brings no new id. If the first read gives 1 and 2 and the
    // second 1, 2 and 3, the second round cancels only 3, and a third read with nothing new ends
    // the loop.
    while (true) {
        auto linking = executions->getLinkedDownloadIds(executionId);
        const QList<qint64> linked = co_await std::move(linking);
        QList<qint64> fresh;
        for (const qint64 id : linked)
            if (!seen.contains(id))
                fresh << id;
        if (fresh.isEmpty())
            break;
        const QHash<qint64, DownloadEntity> current = controlDownloadsById(*downloads);
        for (const qint64 id : fresh) {
            // Marked as seen whatever the result, so a refused download is tried once and cannot
            // keep the loop going.
            seen.insert(id);
            // Read before the cancel changes the row. A download that was already finished may
            // accept the cancel, but it is not counted as one that was stopped.
            const bool cancellable = current.contains(id) && current.value(id).canCancel();
            auto cancelling = cancelCounted(id);
            if (!co_await std::move(cancelling))
                refused << id;
            else if (cancellable)
                ++succeeded;
        }
    }
    auto recording = executions->recordControlOutcome(executionId, refused.size(), succeeded);
    co_await std::move(recording);
    // With any refusal the execution is not cancelled and its pending format choice is kept, so
    // the user can try again.
    if (!refused.isEmpty()) {
        reportPlaylistControlRefusals(succeeded, refused.size());
        co_return;
    }
    m_deps.heroChoices->remove(executionId);
    auto cancelling = executions->cancelExecution(executionId);
    co_await std::move(cancelling);
    // The sweep ended before cancelExecution was awaited, so downloads linked in between are
    // looked for once more. Unlike the sweep, this part counts each accepted cancel without asking
    // whether the row was cancellable.
    auto linking = executions->getLinkedDownloadIds(executionId);
    const QList<qint64> linked = co_await std::move(linking);
    qint64 accepted = 0;
    QList<qint64> late;
    for (const qint64 id : linked) {
        if (seen.contains(id))
            continue;
        auto cancellingLate = cancelCounted(id);
        if (co_await std::move(cancellingLate))
            ++accepted;
        else
            late << id;
    }
    if (!late.isEmpty()) {
        // The execution is already cancelled by now, so late refusals are handed over by id
        // instead of stopping the cancel.
        auto retaining = executions->retainRefusedCancellation(executionId, late, accepted + succeeded);
        co_await std::move(retaining);
    }
    reportPlaylistControlRefusals(accepted + succeeded, late.size());
}

// A cancel that throws is a refusal like any other, so the sweep goes on.
QCoro::Task<bool> HomeExecutionControl::cancelCounted(qint64 downloadId)
{
    // caught() turns an exception into a value, so a throwing cancel is logged and counted as
    // refused, while a normal false passes through unlogged. The caller must hold self, as log()
    // is used after the await.
    const Caught<bool> cancelled = co_await caught(m_deps.downloads->cancelDownload(downloadId));
    if (cancelled.isSuccess())
        co_return cancelled.dataOrThrow();
    log(LogLevel::warning, QStringLiteral("[Playlist execution] Cancel of download ") + QString::number(downloadId)
                               + QStringLiteral(" failed: ") + errorText(cancelled.exceptionOrNull()));
    co_return false;
}

QCoro::Task<> HomeExecutionControl::removePlaylistExecution(QString executionId, bool deleteFiles)
{
    const auto self = shared_from_this();
    const auto executions = m_deps.executions;
    const auto downloads = m_deps.downloads;
    const auto history = m_deps.history;
    m_deps.heroChoices->remove(executionId);
    auto linking = executions->getLinkedDownloadIds(executionId);
    const QList<qint64> linked = co_await std::move(linking);
    // The plan sorts the linked ids into those to cancel and those to delete, from the rows as
    // they stand now.
    const PlaylistRemovalPlan plan = PlaylistRemovalPlan::build(controlDownloadsById(*downloads), linked);
    // Cancels are awaited one by one before the deletion begins. One that throws leaves the
    // coroutine here, with the execution record still in place.
    for (const qint64 id : plan.downloadIdsToCancel) {
        auto cancelling = downloads->cancelDownload(id);
        co_await std::move(cancelling);
    }
    if (!plan.downloadIdsToDelete.isEmpty()) {
        auto deleting = downloads->bulkDelete(plan.downloadIdsToDelete, deleteFiles);
        const DownloadsNotifier::BulkDeletion deleted = co_await std::move(deleting);
        // Downloads that could not be deleted are only logged; the execution is removed all the
        // same.
        if (deleted.failed > 0)
            log(LogLevel::warning, QStringLiteral("Playlist ") + executionId + QStringLiteral(" removed with ")
                                       + QString::number(deleted.failed) + QStringLiteral(" download(s) left behind: ")
                                       + deleted.errors.join(QStringLiteral("; ")));
    }
    auto removing = executions->deleteExecution(executionId);
    co_await std::move(removing);
    // Comes last because it rethrows a load failure; by then the removal itself is complete.
    auto refreshing = history->refreshAfterDeletion();
    co_await std::move(refreshing);
}

QCoro::Task<> HomeExecutionControl::retryPlaylistExecutionForCurrentState(QString executionId)
{
    const auto self = shared_from_this();
    auto reading = m_deps.executions->getSession(executionId);
    const std::optional<PlaylistExecutionSession> session = co_await std::move(reading);
    if (!session)
        co_return;
    // An execution waiting for a format has nothing to retry until the user answers, so this is
    // settled before retryTarget is asked.
    if (session->state == ExecState::awaitingChoice) {
        auto choosing = m_deps.formatChoice->chooseHeroDownloadOptions(executionId);
        co_await std::move(choosing);
        co_return;
    }
    switch (session->retryTarget()) {
    case PlaylistExecutionRetryTarget::organization: {
        auto retrying = retryPlaylistExecution(executionId);
        co_await std::move(retrying);
        break;
    }
    case PlaylistExecutionRetryTarget::cancelledItems: {
        auto retrying = retryPlaylistExecutionCancelledItems(executionId);
        co_await std::move(retrying);
        break;
    }
    case PlaylistExecutionRetryTarget::failedItems: {
        auto retrying = retryPlaylistExecutionFailedItems(executionId);
        co_await std::move(retrying);
        break;
    }
    }
}

QCoro::Task<> HomeExecutionControl::retryPlaylistExecution(QString executionId)
{
    const auto self = shared_from_this();
    const auto executions = m_deps.executions;
    // Empty filters match each item, so any item without a download can make the root necessary.
    auto checking = preflightExecutionLibraryRoot(executionId, Preflight{});
    if (!co_await std::move(checking) || !mounted())
        co_return;
    auto reading = executions->getSession(executionId);
    const std::optional<PlaylistExecutionSession> session = co_await std::move(reading);
    // A library folder that needs attention has its own recovery through the source controls;
    // other states take the general retry. Both end in run().
    if (session && session->organizationState == QLatin1String("needs_attention")) {
        auto retrying = m_deps.sources->retryOrganizationPreparation(executionId);
        co_await std::move(retrying);
    } else {
        auto retrying = executions->retryExecution(executionId);
        co_await std::move(retrying);
    }
    run(executionId);
}

QCoro::Task<> HomeExecutionControl::retryPlaylistExecutionCancelledItems(QString executionId)
{
    const QSet<ItemState> states{ItemState::cancelled};
    // The set goes into the coroutine as a value, so it outlives this plain function, which
    // returns as soon as the task is made.
    return retryItemsInStates(std::move(executionId), states);
}

QCoro::Task<> HomeExecutionControl::retryPlaylistExecutionFailedItems(QString executionId)
{
    // All three states are retried together, and the same set narrows the library check to these
    // items.
    const QSet<ItemState> states{ItemState::failed, ItemState::needsAttention, ItemState::missed};
    return retryItemsInStates(std::move(executionId), states);
}

// Items that find nothing to take up again run the whole execution again.
QCoro::Task<> HomeExecutionControl::retryItemsInStates(QString executionId, QSet<ItemState> states)
{
    const auto self = shared_from_this();
    const auto executions = m_deps.executions;
    auto checking = preflightExecutionLibraryRoot(executionId, Preflight{states, std::nullopt});
    if (!co_await std::move(checking) || !mounted())
        co_return;
    const bool cancelledOnes = states.contains(ItemState::cancelled);
    // The set serves only to pick between the two calls: one that holds cancelled retries the
    // cancelled items, any other the failed ones.
    auto retrying = cancelledOnes ? executions->retryCancelledItems(executionId) : executions->retryFailedItems(executionId);
    const PlaylistExecutionRetryBatch batch = co_await std::move(retrying);
    if (batch.isEmpty()) {
        auto whole = executions->retryExecution(executionId);
        co_await std::move(whole);
        run(executionId);
        co_return;
    }
    auto dispatching = dispatchPlaylistExecutionRetry(executionId, batch);
    co_await std::move(dispatching);
}

QCoro::Task<> HomeExecutionControl::retryPlaylistExecutionItem(QString executionId, QString videoId)
{
    const auto self = shared_from_this();
    const QSet<QString> videoIds{videoId};
    // The first filter is left open, so the item is matched by its id in whatever state it is.
    auto checking = preflightExecutionLibraryRoot(executionId, Preflight{std::nullopt, videoIds});
    if (!co_await std::move(checking) || !mounted())
        co_return;
    auto retrying = m_deps.executions->retryItem(executionId, videoId);
    const PlaylistExecutionRetryBatch batch = co_await std::move(retrying);
    // An empty batch simply ends in the dispatch, without the fallback to the whole execution that
    // retryItemsInStates has.
    auto dispatching = dispatchPlaylistExecutionRetry(executionId, batch);
    co_await std::move(dispatching);
}

QCoro::Task<> HomeExecutionControl::dispatchPlaylistExecutionRetry(QString executionId, PlaylistExecutionRetryBatch batch)
{
    const qint64 total = batch.total();
    if (total == 0)
        co_return;
    m_deps.feedback.show(view(), AppSnackBar::Info, controlCountText(QStringLiteral("batchOps.successRetry"), total));
    // The execution is started before the downloads are retried; a batch without download ids is
    // finished with this step.
    run(executionId);
    if (batch.downloadIds.isEmpty())
        co_return;
    auto retrying = m_deps.downloads->bulkRetryAcceptedIds(batch.downloadIds);
    const QSet<qint64> accepted = co_await std::move(retrying);
    QList<DownloadItemStates::Entry> refusedIds;
    // The items were taken up for a retry already, so a download that refuses it has its item set
    // back to failed.
    for (const qint64 id : batch.downloadIds)
        if (!accepted.contains(id))
            refusedIds.append({id, ItemState::failed});
    const DownloadItemStates refused = DownloadItemStates::of(std::move(refusedIds));
    if (refused.isEmpty())
        co_return;
    auto marking = m_deps.executions->reconcileDownloadStates(refused);
    co_await std::move(marking);
    // Refusals are taken off the total: a batch of 5 with 2 refused is reported as 3 succeeded and
    // 2 failed.
    reportPlaylistControlRefusals(total - refused.size(), refused.size());
}

QCoro::Task<bool> HomeExecutionControl::preflightExecutionLibraryRoot(QString executionId, Preflight filters)
{
    // Returns true when the retry may go on, and asks the user only if the root is unconfirmed and
    // really needed. Callers must hold self, because members are read after the awaits.
    const std::shared_ptr<HomeLibraryServices> library = m_deps.library;
    if (!m_deps.requiresLibraryRoot || !library)
        co_return true;
    auto confirming = library->isRootConfirmed();
    const bool confirmed = co_await std::move(confirming);
    if (!mounted())
        co_return false;
    if (confirmed)
        co_return true;
    auto reading = m_deps.executions->getSession(executionId);
    const std::optional<PlaylistExecutionSession> before = co_await std::move(reading);
    if (!before || !mounted())
        co_return false;
    // A library folder that needs attention needs the root whatever the items say, so the scan is
    // skipped for it.
    if (!before->createFolder || before->organizationState != QLatin1String("needs_attention")) {
        auto scanning = anItemNeedsLibraryRoot(executionId, filters);
        // No matching item needs the root, so the user is not asked; the retry goes on if the view
        // is still there.
        if (!co_await std::move(scanning))
            co_return mounted();
    }
    auto asking = library->ensureRootConfirmed();
    const bool agreed = co_await std::move(asking);
    if (!agreed || !mounted())
        co_return false;
    auto rereading = m_deps.executions->getSession(executionId);
    const std::optional<PlaylistExecutionSession> after = co_await std::move(rereading);
    // The question may stay open for a long time. If the execution was updated, changed state or
    // got another intent meanwhile, the retry is dropped rather than applied to a situation the
    // user did not see.
    co_return after && after->updatedAt == before->updatedAt && after->state == before->state
        && after->controlIntent == before->controlIntent;
}

// Every preset of a brand that files into the library needs its root, so
// an item to prepare again needs it: one that matches and has no download.
QCoro::Task<bool> HomeExecutionControl::anItemNeedsLibraryRoot(QString executionId, Preflight filters)
{
    constexpr qint64 pageSize = 100;
    // Reads pages until a short one: 250 items are read as 100, 100 and 50. With exactly 200 a
    // third, empty page ends the scan.
    for (qint64 offset = 0;; offset += pageSize) {
        auto paging = m_deps.executions->getItemsPage(executionId, pageSize, offset);
        const QList<PlaylistExecutionItem> page = co_await std::move(paging);
        // An execution with no items yet still has everything to prepare, so it counts as needing
        // the root. Later empty pages only mean the end.
        if (offset == 0 && page.isEmpty())
            co_return true;
        for (const PlaylistExecutionItem& item : page) {
            const bool matches = (!filters.videoIds || filters.videoIds->contains(item.videoId))
                && (!filters.retryStates || filters.retryStates->contains(item.state));
            // Both download fields must be empty; an item with a download in either one is taken
            // up through that download.
            if (matches && !item.downloadId && item.downloadIds.isEmpty())
                co_return true;
        }
        if (page.size() < pageSize)
            co_return false;
    }
}

QCoro::Task<> HomeExecutionControl::changePlaylistExecutionDestination(QString executionId)
{
    const auto self = shared_from_this();
    // Failures raised on the way, including the two conflict cases below, end up here and are
    // shown as one readable error.
    const Caught<void> changed = co_await caught(changeDestinationOrThrow(executionId));
    if (changed.isFailure())
        m_deps.feedback.show(view(), AppSnackBar::Error, controlReadable(changed.exceptionOrNull()));
}

QCoro::Task<> HomeExecutionControl::changeDestinationOrThrow(QString executionId)
{
    const auto self = shared_from_this();
    const std::shared_ptr<HomeLibraryServices> library = m_deps.library;
    auto reading = m_deps.executions->getSession(executionId);
    const std::optional<PlaylistExecutionSession> session = co_await std::move(reading);
    // Quietly does nothing unless a library folder was asked for and is stuck, as there is no
    // destination to change otherwise.
    if (!session || !session->createFolder || session->organizationState != QLatin1String("needs_attention") || !library)
        co_return;
    const QString root = library->libraryRoot().trimmed();
    std::optional<QString> initial;
    if (const QString destination = session->destinationPath.value_or(QString()).trimmed(); !destination.isEmpty()) {
        auto resolving = library->resolver()->resolveCollectionIdForExactPath(destination, root);
        const Result<std::optional<QString>> found = co_await std::move(resolving);
        // A failed lookup and a path that belongs to no collection both leave initial empty, so
        // the dialog still opens, only without a preselected collection.
        initial = found.dataOrNull().value_or(std::nullopt);
    }
    auto choosing = m_deps.destinationDialog->chooseLibraryDestination(view(), initial);
    const std::optional<LibraryDestinationChoice> choice = co_await std::move(choosing);
    if (!mounted() || !choice)
        co_return;
    auto resolvingFolder = destinationFolderFor(*choice, root);
    const QString folder = co_await std::move(resolvingFolder);
    // Tested before the new destination is stored, so an unwritable folder is reported and the
    // execution keeps its old state.
    auto probing = FileUtils::canWriteToDirectory(folder);
    if (!co_await std::move(probing))
        throw SourceExecutionDestinationPreflightException(QStringLiteral("destination_not_writable"));
    auto retrying = m_deps.sources->retryOrganizationPreparation(executionId, std::optional<QString>(folder));
    // False means the execution was no longer in the state this recovery expects, so it is raised
    // as a conflict and nothing is started.
    if (!co_await std::move(retrying))
        throw SourceExecutionAcceptanceConflict(QStringLiteral("organization_recovery_state_changed"));
    run(executionId);
}

QCoro::Task<QString> HomeExecutionControl::destinationFolderFor(LibraryDestinationChoice choice, QString root)
{
    // Expects m_deps.library to be set, which changeDestinationOrThrow has checked. A collection
    // that cannot be resolved throws through dataOrThrow.
    switch (choice.type) {
    case LibraryDestinationChoiceType::root: co_return root;
    case LibraryDestinationChoiceType::collection: {
        auto resolving = m_deps.library->resolver()->resolve(choice.collectionId, root);
        const Result<LibraryDestination> destination = co_await std::move(resolving);
        co_return destination.dataOrThrow().path;
    }
    case LibraryDestinationChoiceType::computerFolder: break;
    }
    // Reached for a folder outside the library, which cannot hold a library folder.
    throw SourceExecutionAcceptanceConflict(QStringLiteral("external_destination_not_supported_for_library_folder"));
}

namespace {

// The automatic retries the downloads notifier has coming.
class NotifierRecoveries final : public ImpliedItemStates::PendingRecoveries {
public:
    // Keeps a bare reference, so it must not outlive the notifier; both uses build it for a single
    // call.
    explicit NotifierRecoveries(const DownloadsNotifier& downloads)
        : m_downloads(downloads)
    {
    }
    bool pending(qint64 downloadId) const override { return m_downloads.hasPendingAutomaticFailureRecovery(downloadId); }

private:
    const DownloadsNotifier& m_downloads;
};

} // namespace

QCoro::Task<> HomeExecutionControl::reconcilePlaylistExecutions(DownloadRecords downloads)
{
    const auto self = shared_from_this();
    // self keeps the memory alive, while life tells whether dispose() was called; it is tested
    // after the awaits so that a disposed control takes no further step.
    const Lifetime life(m_disposal);
    const auto executions = m_deps.executions;
    DownloadItemStates implied;
    if (m_implied.readsWhole(downloads)) {
        // A long history's first list is a table entry a row: built aside,
        // below the GUI thread, so the loop goes on meanwhile.
        auto reading = runInBackgroundScan([downloads] { return ImpliedItemStates::readWhole(downloads); });
        // The lambda works on its own copy of the list, so changes made meanwhile do not reach the
        // background read.
        ImpliedItemStates::WholeRead read = co_await std::move(reading);
        if (!life)
            co_return;
        // Pending recoveries are asked for only now, so they reflect the notifier after the read
        // and not when it began.
        implied = m_implied.adopt(std::move(read), NotifierRecoveries(*m_deps.downloads));
    } else {
        implied = m_implied.follow(downloads, NotifierRecoveries(*m_deps.downloads));
    }
    // Item states are stored first, so that the notifications and the session states read next
    // already include them.
    auto applying = executions->reconcileDownloadStates(implied);
    co_await std::move(applying);
    if (!life)
        co_return;
    auto publishing = m_deps.notifications->publishPending();
    co_await std::move(publishing);
    if (!life)
        co_return;
    auto reading = executions->getRecoverableSessions();
    const QList<PlaylistExecutionSession> sessions = co_await std::move(reading);
    // Sessions in other states, such as one awaiting a choice, are left for the user to take up.
    for (const PlaylistExecutionSession& session : sessions)
        if (session.state == ExecState::active || session.state == ExecState::preparing)
            run(session.id);
}

void HomeExecutionControl::followDownloads()
{
    // A live connection makes a second call do nothing, so changes are never handled twice.
    if (m_disposal.ended() || m_downloadsChanged)
        return;
    // The connection holds only a weak pointer; a strong one would keep this object alive as long
    // as the notifier.
    const std::weak_ptr<HomeExecutionControl> weak = weak_from_this();
    m_downloadsChanged = QObject::connect(m_deps.downloads.get(), &StateNotifierBase::stateChanged,
                                          m_deps.downloads.get(), [weak] {
                                              if (const auto control = weak.lock())
                                                  control->onDownloadsChanged();
                                          });
    // The signal reports later changes only, so the list that is already there is reconciled once
    // by hand.
    onDownloadsChanged();
}

void HomeExecutionControl::onDownloadsChanged()
{
    // A change that kept the list (an error text, a playlist counter) has
    // nothing to reconcile.
    const DownloadRecords& current = m_deps.downloads->state().downloads;
    // Compares shared storage, not contents, which is cheap for a long list; an equal list built
    // anew is reconciled again.
    if (m_reconciledList && current.isSharedWith(*m_reconciledList))
        return;
    // Set before the test below, so a drain already running sees it and makes another pass.
    // Several changes during one pass lead to a single extra pass.
    m_reconcileAgain = true;
    if (!m_reconciling)
        detach(drainReconciliation(), m_deps.downloads.get());
}

QCoro::Task<> HomeExecutionControl::drainReconciliation()
{
    const auto self = shared_from_this();
    const Lifetime life(m_disposal);
    m_reconciling = true;
    while (m_reconcileAgain && life) {
        // Cleared before the await; clearing it afterwards would lose a change that arrives during
        // the pass.
        m_reconcileAgain = false;
        // Remembered before the pass, so the list counts as handled even if the pass fails; a new
        // list brings the next attempt.
        m_reconciledList = m_deps.downloads->state().downloads;
        // A failure is caught and logged, so it can neither end the loop nor leave m_reconciling
        // set, which would block later drains.
        const Caught<void> reconciled = co_await caught(reconcilePlaylistExecutions(*m_reconciledList));
        if (reconciled.isFailure())
            log(LogLevel::error,
                QStringLiteral("[Playlist execution] Reconciliation failed: ") + errorText(reconciled.exceptionOrNull()));
    }
    m_reconciling = false;
}

} // namespace korvel
