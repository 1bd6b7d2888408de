/*
 * Mirrors the stored downloads table into one DownloadsState and turns each change of it into work
 * for the queue, notifications, network waits and file checks. Rows arrive through the store's
 * watch in onDownloads, which compares them with the list before, handles the differences and then
 * publishes; publish() replaces the state, hands the same records to the list the queue reads and
 * signals listeners. User commands are mostly passed straight on to the queue, the retry runner or
 * the item commands. dispose() ends the shared lifetime that callbacks test, so work arriving
 * later does nothing.
 */
#include "features/downloads/presentation/downloads_notifier.h"

#include "features/downloads/presentation/required_log.h"
#include "core/errors/app_exception.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_runtime/domain/runtime/post_processing_watchdog.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/download_runtime/domain/runtime/queue_selection.h"
#include "features/downloads/domain/state/shared_records.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/downloads/domain/state/status_transitions.h"

#include <QTimer>

namespace korvel {

using namespace std::chrono_literals;

namespace {

// The notifier's parts all write to its log, so it is checked before any is built.
DownloadsNotifierDeps requireDownloadsLog(DownloadsNotifierDeps deps) {
    // Takes and returns the whole bundle so that the check can run inside the initialiser of
    // m_deps, the first member; the parts initialised after it copy the log from there.
    requireLog(deps.log, "DownloadsNotifier");
    return deps;
}

// `flags` without `ids`, still shared when it held none of them.
QSet<qint64> withoutFlags(const QSet<qint64>& flags, const QList<qint64>& ids) {
    QSet<qint64> kept = flags;
    for (const qint64 id : ids) {
        // QSet::remove detaches the shared data even when the id is absent, so membership is
        // tested first. Flags {3, 7} without ids {7, 9} give {3}, and 9 costs no copy. A repeated
        // id is harmless.
        if (kept.contains(id))
            kept.remove(id);
    }
    return kept;
}

// The notifier's own answers to its announcements: nothing is announced once
// it is disposed or while the user keeps notifications off.
class NotifierNotificationConditions final : public DownloadNotificationConditions {
public:
    // The constructor of DownloadsNotifier passes itself in while it is still being built, so the
    // reference is only stored here and first used when a question is asked.
    NotifierNotificationConditions(const DownloadsNotifier& notifier,
                                   std::shared_ptr<const DownloadsSettings> settings)
        : m_notifier(notifier)
        , m_settings(std::move(settings)) {}
    bool notificationsEnabled() const override {
        // Read at each question rather than kept, so switching notifications on or off takes
        // effect without rebuilding the coordinator.
        return !m_notifier.isDisposed() && m_settings->settings().notificationsEnabled;
    }
    bool hasPendingRecovery(qint64 id) const override {
        return m_notifier.hasPendingAutomaticFailureRecovery(id);
    }

private:
    // The notifier owns the coordinator that asks.
    const DownloadsNotifier& m_notifier;
    std::shared_ptr<const DownloadsSettings> m_settings;
};

} // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// retry runner takes a reference to the link refresher and the item commands take one to the retry
// runner, so those declarations must keep their order; destruction runs in reverse and drops the
// users first.
DownloadsNotifier::DownloadsNotifier(DownloadsNotifierDeps deps, QObject* parent)
    : StateNotifierBase(parent)
    , m_deps(requireDownloadsLog(std::move(deps)))
    , m_vaultRouting(std::make_unique<VaultRouting>(m_deps.vault, m_deps.vaultGate, m_deps.log))
    , m_queue(requiredPort(m_deps.queue, "DownloadsNotifier", "download queue"))
    , m_removals(requiredPort(m_deps.removals, "DownloadsNotifier", "removals"))
    , m_linkRefresher(std::make_unique<LinkRefresher>(m_deps.linkSources, m_deps.store, m_deps.log))
    , m_networkWaits(std::make_unique<NetworkWaits>(
          NetworkWaits::Deps{m_deps.connectivity, m_deps.network, m_deps.settings, m_deps.timers, m_deps.clock, m_deps.log},
          static_cast<NetworkWaits::Host&>(*this)))
    , m_retries(std::make_unique<RetryRunner>(
          RetryRunner::Deps{m_queue, m_deps.recoveries, m_deps.retryDispatch, m_deps.recoveryAdmission, m_deps.breaker,
                            m_deps.settings, m_deps.clock, m_deps.log},
          *m_linkRefresher, static_cast<RetryRunner::Host&>(*this)))
    , m_commands(std::make_unique<DownloadItemCommands>(
          DownloadItemCommands::Deps{m_queue, m_deps.store, m_deps.log}, *m_retries,
          static_cast<DownloadItemCommands::Host&>(*this)))
    , m_startNow(requiredPort(m_deps.startNow, "DownloadsNotifier", "start-now")) {
    // These ports are used later through m_deps, so the calls serve only as checks and their
    // results are dropped.
    requiredPort(m_deps.list, "DownloadsNotifier", "published list");
    requiredPort(m_deps.resumption, "DownloadsNotifier", "resumption");
    requiredPort(m_deps.settings, "DownloadsNotifier", "settings");
    requiredPort(m_deps.effects, "DownloadsNotifier", "transition effects");
    requiredPort(m_deps.progressRegistry, "DownloadsNotifier", "progress registry");
    requiredPort(m_deps.gate, "DownloadsNotifier", "work admission gate");
    requiredPort(m_deps.startupRecovery, "DownloadsNotifier", "start-up recovery");
    requiredPort(m_deps.events, "DownloadsNotifier", "download events");
    // The queue, the list and the gate are shared with the container and can outlive this object's
    // active life, so their connections are kept for dispose() to cut.
    m_waitingConnection = connect(m_queue.get(), &DownloadQueueControl::waitingForSlotChanged, this,
                                  &DownloadsNotifier::waitingForSlotChanged);
    m_listErrorConnection =
        connect(m_deps.list.get(), &PublishedDownloadList::errorShown, this, &DownloadsNotifier::showError);
    DownloadNotificationPorts notifications = m_deps.notifications;
    // The conditions are added to a local copy of the ports; the bundle in m_deps keeps what the
    // container supplied.
    notifications.conditions = std::make_shared<NotifierNotificationConditions>(*this, m_deps.settings);
    m_notificationCoordinator = std::make_unique<DownloadNotificationCoordinator>(std::move(notifications), m_deps.timers);
    // Built after the coordinator because it takes a reference to it, and declared after it in the
    // class so that it is destroyed first.
    m_completionEffects = std::make_unique<CompletionEffects>(
        CompletionEffects::Deps{m_deps.sortingRules, m_deps.store, m_deps.preferences, m_deps.ratingPrompt, m_deps.log},
        *m_notificationCoordinator);
    connect(m_completionEffects.get(), &CompletionEffects::failed, this,
            [this](const UserText& text) { publish(DownloadsState::Change::showing(text)); });
    m_gateConnection = connect(m_deps.gate.get(), &ProcessWorkAdmissionGate::changed, this,
                               &DownloadsNotifier::onWorkAdmissionChanged);
    m_stallTracking = std::make_unique<StallTracking>(
        StallTracking::Deps{m_deps.stallWatchdog, m_deps.progressRegistry, m_deps.mediaOutputProgress, m_deps.gate,
                            m_deps.youTubeRecoveryIds, m_deps.events},
        m_state);
    // An unlock or lock can change which rows may start, both those in the queue and those whose
    // scheduled time has come, so both are asked again.
    connect(m_vaultRouting.get(), &VaultRouting::unlockChanged, this, [this] {
        m_queue->runPass();
        detach(checkAndStartScheduledDownloads(), this);
    });
    // Comes last so that the first list, whenever it arrives, finds every part above already
    // built.
    subscribe();
}

// Covers an owner that never called dispose(); after an earlier call this one returns at once.
DownloadsNotifier::~DownloadsNotifier() {
    dispose();
}

// Each callback holds its own Lifetime and tests it before touching `this`, so an answer delivered
// after dispose(), or after the notifier is gone, reaches no member.
void DownloadsNotifier::subscribe() {
    const Lifetime life(m_active);
    m_downloadsSubscription = m_deps.store->watchAllDownloads(
        [this, life](const DownloadRecords& rows) {
            if (life)
                onDownloads(rows);
        },
        [this, life](std::exception_ptr error) {
            if (life)
                onWatchError(error);
        });
}

void DownloadsNotifier::dispose() {
    if (isDisposed())
        return;
    // Ended before any part is stopped, so whatever a stop sets off already finds isDisposed()
    // true and publishes nothing.
    m_active.end();
    // The queue and start-now are the container's: they go on for the road
    // and stop when their own values go.
    m_retries->stop();
    m_commands->stop();
    disconnect(m_gateConnection);
    disconnect(m_waitingConnection);
    disconnect(m_listErrorConnection);
    m_vaultRouting->stop();
    m_linkRefresher->stop();
    m_completionEffects->stop();
    m_notificationCoordinator->dispose();
    m_downloadsSubscription.reset();
    m_networkWaits->stop();
    if (m_fileValidationDebounce)
        m_fileValidationDebounce->cancel();
    m_startupScanTimer.reset();
    m_stallTracking->stop();
}

void DownloadsNotifier::logLine(LogLevel level, const QString& line) const {
    m_deps.log(level, line);
}

// State first, then the queue's list, then the signal: a listener that wakes the queue from
// stateChanged finds it reading the same rows as the view.
void DownloadsNotifier::publish(DownloadsState::Change change) {
    m_state = m_state.copyWith(std::move(change));
    // The queue reads the list it shows: the same records, shared.
    m_deps.list->publish(m_state.downloads);
    Q_EMIT stateChanged();
}

void DownloadsNotifier::showError(UserText text) {
    publish(DownloadsState::Change::showing(std::move(text)));
}

void DownloadsNotifier::waitingForSlotChanged(const QSet<qint64>& ids) {
    // An equal set is dropped here, so a queue pass that changes nothing for the waiting rows does
    // not wake every listener.
    if (!isDisposed() && ids != state().waitingForSlotIds)
        publishKeepingError({.waitingForSlotIds = ids});
}

// Copies the error on show into the change, so a background update does not take away a text the
// user may still be reading.
void DownloadsNotifier::publishKeepingError(DownloadsState::Change change) {
    change.error = state().error;
    publish(std::move(change));
}

void DownloadsNotifier::onWatchError(std::exception_ptr error) {
    logLine(LogLevel::error, QStringLiteral("Error watching downloads: ") + LogError(error).text());
    // Taken before m_watchFailed is set, since that flag alone makes storedListRead() true; this
    // keeps storedListReadFinished to one emission. m_storedListRead stays false, so a list
    // arriving after the failure is still treated as stored history.
    const bool firstAnswer = !storedListRead();
    m_watchFailed = true;
    publish(DownloadsState::Change::showing(userTextOf(error)));
    if (firstAnswer)
        Q_EMIT storedListReadFinished();
}

void DownloadsNotifier::onDownloads(const DownloadRecords& read) {
    // Kept as its own copy because publishing below replaces the state it comes from.
    const DownloadRecords previous = state().downloads;
    DownloadRecords next = read;
    // Shared first, so the registry passes over the rows that did not change.
    const std::vector<qsizetype> renewed = shareUnchangedRecords(previous, next);
    const bool changed = !downloadLibrariesStructurallyEqual(previous, next);
    // A new list is counted once, here: the registry, the stall tracking and
    // the published state take the counts rather than reading a long
    // history again each.
    std::optional<DownloadStatusCounts> counts;
    // Stays empty when the list did not change, which tells the registry that no new count was
    // made.
    std::optional<qsizetype> unsettled;
    if (changed) {
        counts.emplace(next);
        unsettled = counts->countWhere([](DownloadStatus status) { return !DownloadStatusFamily::isTerminal(status); });
    }
    m_deps.progressRegistry->syncPersisted(next, unsettled);

    // Flagged rows are completed rows of the list before. One whose record
    // changed is looked at again at once when it is still completed (moved,
    // fetched again), and loses its flag otherwise.
    const QSet<qint64> flagged = state().fileMissingIds;
    // With rows 4 and 9 flagged and both renewed, 4 still completed and 9 downloading again, 4
    // goes to `rewritten` for a fresh file check and 9 to `unflagged`. A flagged row that was not
    // renewed keeps its flag untouched.
    QList<DownloadEntity> rewritten;
    QList<qint64> unflagged;
    if (!flagged.isEmpty()) {
        for (const qsizetype at : renewed) {
            const DownloadEntity& row = next[at];
            if (!flagged.contains(row.id))
                continue;
            if (row.status == DownloadStatus::completed)
                rewritten.append(row);
            else
                unflagged.append(row.id);
        }
    }

    if (changed) {
        // Before the stored list was read a new row asks for nothing, and
        // the first list's rows are all new: a long history's first list is
        // not walked for transitions none of which is followed.
        const DownloadListDiff diff = previous.isEmpty() && !m_storedListRead ? DownloadListDiff{}
                                                                               : diffDownloadLists(previous, next);
        // Runs before the new list is published, so state() still answers with the previous rows
        // while the changes are handled.
        handleStatusChanges(previous, next, *counts, diff);
        // Handling a change can end in dispose(); nothing may be published after that.
        if (isDisposed())
            return;
        // A removed row is not in `next`, so the loop over renewed rows cannot catch it; without
        // this its id would stay flagged with no row behind it.
        for (const DownloadEntity& gone : diff.removed)
            unflagged.append(gone.id);
        // `counts` is moved away here, so code further down must read the counts from the state.
        publish({.downloads = next, .downloadCounts = std::move(counts),
                 .fileMissingIds = withoutFlags(flagged, unflagged)});
        // The published list holds the records that did not change, not
        // the ones just read.
        next = state().downloads;
        m_networkWaits->sync(next, state().statusCounts());
    } else if (!rewritten.isEmpty()) {
        // Reached when a flagged row has a new record though the lists compare as structurally
        // equal: the record is still published, with the error on show kept.
        publishKeepingError({.downloads = next});
        next = state().downloads;
    }
    const bool firstAnswer = !storedListRead();
    // Set only after the changes were handled, because the choice of an empty diff above depends
    // on it still being false for the first list. An empty first list also sets it and counts as
    // an answer.
    m_storedListRead = true;
    if (firstAnswer)
        Q_EMIT storedListReadFinished();
    // Starts once, with the first list actually read; a failed watch does not start it.
    if (!m_startupValidationStarted) {
        m_startupValidationStarted = true;
        detach(validateOnStartup(next), this);
    }
    if (changed)
        triggerFileValidation();
    if (!rewritten.isEmpty())
        detach(checkCompletedRows(rewritten), this);
}

void DownloadsNotifier::onSettingsChanged(const SettingsState& previous, const SettingsState& next) {
    if (isDisposed())
        return;
    // The effective limits are compared, so an edit of the setting that leaves the effective limit
    // as it was starts no pass.
    const int before = effectiveMaxConcurrent(previous.maxConcurrentDownloads);
    const int after = effectiveMaxConcurrent(next.maxConcurrentDownloads);
    // Switching auto-start on always runs a pass. Otherwise only a higher limit does, since it
    // frees slots: going from 2 to 4 runs one, from 4 to 2 none. With auto-start off, a higher
    // limit matters only to parked replays, so it needs at least one.
    if (!previous.autoStartDownloads && next.autoStartDownloads)
        m_queue->runPass();
    else if (next.autoStartDownloads && before < after)
        m_queue->runPass();
    else if (!next.autoStartDownloads && m_queue->anyParked() && before < after)
        m_queue->runPass();
}

void DownloadsNotifier::onWorkAdmissionChanged() {
    if (isDisposed() || m_queue->gateClosed())
        return;
    // Deferred so the gate finishes its own notification before the pass
    // reads it again.
    QTimer::singleShot(0, this, [this] {
        // The timer's context object covers destruction only; dispose() can also happen between
        // the gate's signal and this turn of the event loop.
        if (isDisposed())
            return;
        m_queue->runPass();
        detach(checkAndStartScheduledDownloads(), this);
    });
}

void DownloadsNotifier::wakeQueue() {
    if (!isDisposed())
        m_queue->runPass();
}

void DownloadsNotifier::beginAutomaticDispatchHold() {
    m_queue->beginAutomaticDispatchHold();
}

void DownloadsNotifier::endAutomaticDispatchHold() {
    m_queue->endAutomaticDispatchHold();
}

void DownloadsNotifier::parkForSlot(qint64 id, DownloadStatus status, Replay replay) {
    m_queue->park(id, status, std::move(replay));
}

void DownloadsNotifier::startWhenSlotFree(qint64 id) {
    m_queue->startWhenSlotFree(id);
}

std::optional<UserText> DownloadsNotifier::queuedStartError(qint64 id) const {
    return m_queue->queuedStartError(id);
}

QCoro::Task<StartNowOutcome> DownloadsNotifier::startNow(qint64 id) {
    return m_startNow->start(id);
}

bool DownloadsNotifier::withdrawWaitingResume(qint64 id) {
    return m_commands->withdrawWaitingResume(id);
}

QCoro::Task<bool> DownloadsNotifier::setPriority(qint64 id, DownloadPriority priority) {
    return m_commands->setPriority(id, priority);
}

QCoro::Task<Result<std::monostate>> DownloadsNotifier::saveUserNote(qint64 id, QString text) {
    return m_commands->saveUserNote(id, std::move(text));
}

QCoro::Task<bool> DownloadsNotifier::retryDownloadAccepted(qint64 id) {
    // The flag is all that separates a plain retry from fetching a missing file again, which
    // passes true.
    return m_retries->userRetry(id, false);
}

QCoro::Task<bool> DownloadsNotifier::redownloadMissingFileAccepted(qint64 id) {
    return m_retries->userRetry(id, true);
}

QCoro::Task<bool> DownloadsNotifier::resumeDeferredLiveDownload(qint64 id) {
    return m_deps.resumption->resumeDeferredLive(id);
}

void DownloadsNotifier::noteRetrySource(qint64 id, RetrySource source, std::optional<QString> adviceId) {
    m_retries->noteSource(id, source, std::move(adviceId));
}

bool DownloadsNotifier::hasPendingAutomaticFailureRecovery(qint64 id) const {
    return m_retries->hasPendingAutomaticFailureRecovery(id);
}

std::optional<Instant> DownloadsNotifier::postProcessStartedAt(qint64 id) const {
    // constFind neither inserts an entry for an unknown id nor detaches the hash, as operator[]
    // would.
    const auto found = m_postProcessStartedAt.constFind(id);
    return found == m_postProcessStartedAt.cend() ? std::nullopt : std::optional<Instant>(*found);
}

std::optional<QString> DownloadsNotifier::nonEmpty(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    // "  Jazz " gives "Jazz", while "   " gives none, so callers need not test for blank text
    // themselves.
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Marks the row as boosted in the state; the row's own priority is not written here. Any
// suggestion other than high leaves everything as it was.
void DownloadsNotifier::applySmartQueuePriority(const DownloadEntity& row,
                                                const std::map<QString, int>& frequency) {
    if (SmartQueueService::suggestPriority(row.platform, frequency) != DownloadPriority::high)
        return;
    QSet<qint64> boosted = state().smartBoostedIds;
    boosted.insert(row.id);
    publish({.smartBoostedIds = boosted});
    logLine(LogLevel::info, QStringLiteral("⚡ Smart Queue: boosted download ") + QString::number(row.id) +
                                QStringLiteral(" (platform: ") + row.platform + QStringLiteral(")"));
}

void DownloadsNotifier::announce(const DownloadEntity& row) {
    // The coordinator's task is detached, so the caller goes on without waiting for the
    // announcement.
    if (!isDisposed())
        detach(m_notificationCoordinator->handleTerminal(row), this);
}

void DownloadsNotifier::recoveryFailed(qint64 id) {
    if (isDisposed())
        return;
    const auto& rows = state().downloads;
    // Looked up by id in the current list, since the row may have been removed or started again
    // while its recovery ran.
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [id](const DownloadEntity& r) { return r.id == id; });
    // Announced only if the row is still listed and still in a terminal status; one that goes to
    // the vault is left out.
    if (row != rows.cend() && DownloadStatusFamily::isTerminal(row->status) && !m_vaultRouting->goesToVault(*row))
        announce(*row);
}

} // namespace korvel
