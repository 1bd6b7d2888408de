/*
 * Starts waiting downloads while slots are free. A pass runs three stages in order: parked
 * replays, rows asked to start when a slot frees, then, if automatic start is on, other queued
 * rows. The stages share one PassContext, whose budget is the number of slots the pass may still
 * fill. Rows of the last two stages go through startQueued, which checks the gates, launches under
 * slot admission and sorts failures. Passes do not overlap: a request during a pass is remembered
 * and run when it ends. The stages test a Lifetime after their awaits, since stop() may have come
 * in between.
 */
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_runtime/domain/runtime/dispatch_gate.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_queue_settings.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/queue_selection.h"
#include "features/download_runtime/domain/runtime/retry_admissions.h"
#include "features/download_model/domain/entities/status_families.h"

#include <QPointer>

namespace korvel {

// Lives in the frame of process() and is lent by reference to the stages, which process() awaits,
// so it outlasts them. Nothing here carries over to the next pass.
struct DownloadQueueRunner::PassContext {
    quint64 generation = 0;
    int budget = 0;
    int limit = 0;
    QSet<qint64> daemonOwned;
    // Circuit keys that already let a row through half-open in this pass. The breaker may not yet
    // report that row's probe, so holdFor counts it from here.
    QSet<QString> probeKeys;
    // Smallest hold met in the pass; it sets the timer that wakes the queue again. Empty when no
    // row was held, and then no timer is armed.
    std::optional<std::chrono::seconds> shortestHold;
};

namespace {

const QString wifiOnlyKey = QStringLiteral("downloads.wifiOnlyBlocked");
const QString wifiOnlyText = QStringLiteral("Wi-Fi-only mode requires a Wi-Fi connection.");
const QString cookieTimeoutKey = QStringLiteral("downloads.cookieRefreshTimedOut");
const QString cookieTimeoutText =
    QStringLiteral("Couldn't refresh the browser sign-in in time. Please try again.");
// savedPlanText is also what failDownload records on the row, not just what the list shows.
const QString savedPlanKey = QStringLiteral("downloads.savedPlanIncompatible");
const QString savedPlanText = QStringLiteral(
    "This download's saved settings can't be read by this app version. Create the download again.");

// Folds a failed read and a successful read without a row into one empty answer, so callers treat
// both as "no row".
std::optional<DownloadEntity> rowOf(const Result<DownloadEntity>& read) {
    return read.isSuccess() ? read.dataOrNull() : std::nullopt;
}

} // namespace

// The references are taken from m_deps, as deps has been moved from by then. Members initialise in
// declaration order, so m_deps must stay declared ahead of them.
DownloadQueueRunner::DownloadQueueRunner(Deps deps, QObject* parent)
    : DownloadQueueControl(parent)
    , m_deps(std::move(deps))
    , m_settings(*requiredPort(m_deps.settings, "DownloadQueueRunner", "queue settings"))
    , m_dispatchGate(*requiredPort(m_deps.dispatchGate, "DownloadQueueRunner", "dispatch gate"))
    , m_list(*requiredPort(m_deps.list, "DownloadQueueRunner", "downloads list")) {
    // No reference is kept, but replayParked uses this port without a null test, unlike gate,
    // breaker, dispatchGuard and log, which may be absent.
    requiredPort(m_deps.retryAdmissions, "DownloadQueueRunner", "retry admissions");
}

// Ending m_running comes first: a suspended pass then finds its Lifetime over when it resumes, and
// its PassEnd neither arms a timer nor reruns. The parked set is cleared without a signal, since
// publishWaitingForSlot is silent from here on.
void DownloadQueueRunner::stop() {
    m_running.end();
    m_waitingReplays.clear();
    m_replaying.clear();
    m_queueKickTimer.reset();
    m_queueHoldTimer.reset();
}

// An install or quit lease closes the gate for every caller. A required update closes it too,
// except for an id the gate reports as recovering. Without a gate port it is open.
bool DownloadQueueRunner::gateClosed(std::optional<qint64> recoveringId) const {
    const auto& gate = m_deps.gate;
    return gate && (gate->installLeaseHeld() || gate->quitLeaseHeld() ||
                    (gate->updateRequired() && !gate->isRecovering(recoveringId)));
}

void DownloadQueueRunner::runPass() {
    detach(process(), this);
}

// One timer handle is kept, so a later kick takes the place of the earlier one. The callback tests
// m_running because it can fire long after it was set.
void DownloadQueueRunner::kick(Microseconds delay) {
    m_queueKickTimer = m_deps.timers->singleShot(delay, [this] {
        if (!m_running.ended())
            runPass();
    });
}

// Holds are counted, so nested holders each need their own end call. The generation also moves,
// which outdates a pass already under way: one that began at generation 4 finds 5 and may not
// start automatic rows, even if the hold has ended by the time it asks.
void DownloadQueueRunner::beginAutomaticDispatchHold() {
    ++m_automaticDispatchGeneration;
    ++m_automaticDispatchHolds;
}

void DownloadQueueRunner::endAutomaticDispatchHold() {
    // An end without a matching begin is ignored, so the count cannot go negative and cancel out a
    // later hold.
    if (m_automaticDispatchHolds <= 0)
        return;
    --m_automaticDispatchHolds;
    if (m_automaticDispatchHolds == 0 && !m_running.ended())
        runPass();
}

// One replay per id: parking again drops the earlier one and moves the id to the back of the list.
// The fresh serial lets a pass that is suspended on a store read notice the exchange. The status
// is the one the row must still have when its turn comes.
void DownloadQueueRunner::park(qint64 id, DownloadStatus status, Replay replay) {
    std::erase_if(m_waitingReplays, [id](const auto& entry) { return entry.first == id; });
    m_waitingReplays.emplace_back(id, ParkedReplay{m_nextReplaySerial++, std::move(replay), status});
    publishWaitingForSlot();
}

bool DownloadQueueRunner::isParked(qint64 id) const {
    return parkedStatus(id).has_value();
}

std::optional<DownloadStatus> DownloadQueueRunner::parkedStatus(qint64 id) const {
    const auto parked = std::find_if(m_waitingReplays.cbegin(), m_waitingReplays.cend(),
                                     [id](const auto& entry) { return entry.first == id; });
    return parked == m_waitingReplays.cend() ? std::nullopt : std::optional(parked->second.status);
}

// Compares sizes so that the signal goes out only when an entry was really removed.
void DownloadQueueRunner::dropParked(qint64 id) {
    const auto before = m_waitingReplays.size();
    std::erase_if(m_waitingReplays, [id](const auto& entry) { return entry.first == id; });
    if (before != m_waitingReplays.size())
        publishWaitingForSlot();
}

// Asking twice keeps the first place in line, as starts are tried in this order.
void DownloadQueueRunner::startWhenSlotFree(qint64 id) {
    if (std::find(m_startWhenSlotFree.begin(), m_startWhenSlotFree.end(), id) == m_startWhenSlotFree.end())
        m_startWhenSlotFree.push_back(id);
}

void DownloadQueueRunner::forgetStartRequest(qint64 id) {
    std::erase(m_startWhenSlotFree, id);
}

std::optional<UserText> DownloadQueueRunner::queuedStartError(qint64 id) const {
    const auto found = m_queuedStartErrors.constFind(id);
    return found == m_queuedStartErrors.cend() ? std::nullopt : std::optional<UserText>(*found);
}

void DownloadQueueRunner::clearQueuedStartError(qint64 id) {
    m_queuedStartErrors.remove(id);
}

bool DownloadQueueRunner::holdsRows() const {
    return !m_startWhenSlotFree.empty() || !m_waitingReplays.empty() || !m_queuedStartErrors.isEmpty();
}

// Drops intentions that the row's present status has overtaken. A start request survives while the
// row is queued or pending; a replay survives only while the status equals the one it was parked
// with. A replay parked as pending is dropped once the row is queued. Ids missing from the map
// lose both.
void DownloadQueueRunner::followStatuses(const QHash<qint64, DownloadStatus>& statusById) {
    std::erase_if(m_startWhenSlotFree, [&](qint64 id) {
        const auto status = statusById.constFind(id);
        return status == statusById.cend() ||
               (*status != DownloadStatus::queued && *status != DownloadStatus::pending);
    });
    const size_t parked = m_waitingReplays.size();
    std::erase_if(m_waitingReplays, [&](const auto& entry) {
        const auto status = statusById.constFind(entry.first);
        return status == statusById.cend() || *status != entry.second.status;
    });
    if (parked != m_waitingReplays.size())
        publishWaitingForSlot();
}

// Start errors are kept whatever the status becomes, and go only when the row itself is gone; a
// successful start or clearQueuedStartError removes them sooner.
void DownloadQueueRunner::forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById) {
    m_queuedStartErrors.removeIf([&statusById](const auto& entry) { return !statusById.contains(entry.key()); });
}

void DownloadQueueRunner::publishWaitingForSlot() {
    if (m_running.ended())
        return;
    QSet<qint64> keys;
    for (const auto& entry : m_waitingReplays)
        keys.insert(entry.first);
    Q_EMIT waitingForSlotChanged(keys);
}

void DownloadQueueRunner::logLine(LogLevel level, const QString& line) const {
    if (m_deps.log)
        m_deps.log(level, line);
}

// Answers how long the row must wait for its circuit, or nothing when it may go. It also changes
// the pass: it notes the shortest hold and claims the half-open probe, so calling it is not a mere
// query.
std::optional<std::chrono::seconds> DownloadQueueRunner::holdFor(PassContext& pass, const DownloadEntity& row) {
    if (!m_deps.breaker)
        return std::nullopt;
    const QString key = PlatformDetector::circuitKey(row.url);
    const CircuitBreakerState circuit = m_deps.breaker->getState(key);
    const bool probeInFlight = pass.probeKeys.contains(key) || m_deps.breaker->hasHalfOpenProbeInFlight(key);
    const auto hold =
        breakerDispatchHold(probeInFlight, m_deps.breaker->getRemainingCooldownSeconds(key), circuit);
    if (!hold) {
        // The first row let through half-open claims the key. A second row with the same key in
        // this pass is then judged with a probe in flight.
        if (circuit == CircuitBreakerState::halfOpen)
            pass.probeKeys.insert(key);
        return std::nullopt;
    }
    // Holds of 30 s and then 12 s leave 12 s, so the queue wakes for the circuit that is ready
    // first.
    if (!pass.shortestHold || *pass.shortestHold > *hold)
        pass.shortestHold = hold;
    return hold;
}

QCoro::Task<> DownloadQueueRunner::process() {
    if (m_running.ended() || gateClosed())
        co_return;
    // However many requests arrive during a pass, they collapse into one flag and so into one
    // rerun.
    if (m_processingQueue) {
        m_queueRerunRequested = true;
        co_return;
    }
    // Returning is enough here: endAutomaticDispatchHold runs a pass itself when the last hold is
    // released.
    if (m_automaticDispatchHolds > 0)
        co_return;

    const Lifetime life(m_running);
    PassContext pass;
    // Captured before the first await, so a hold that begins at any later point of the pass makes
    // this number stale.
    pass.generation = m_automaticDispatchGeneration;
    m_processingQueue = true;
    // The end of a pass re-arms the breaker hold and runs a requested rerun,
    // whichever way the pass ends.
    struct PassEnd {
        // The runner may be destroyed while the pass is suspended; the guarded pointer turns null
        // then, and the destructor touches nothing.
        QPointer<DownloadQueueRunner> self;
        PassContext& pass;
        ~PassEnd() {
            if (!self)
                return;
            DownloadQueueRunner& q = *self;
            if (!q.m_running.ended() && pass.shortestHold) {
                q.m_queueHoldTimer = q.m_deps.timers->singleShot(*pass.shortestHold, [&q] {
                    if (!q.m_running.ended())
                        q.runPass();
                });
            }
            // Must be cleared before runPass below. With the flag still set, the new pass would
            // only record another rerun request and leave.
            q.m_processingQueue = false;
            if (q.m_queueRerunRequested && !q.m_running.ended()) {
                q.m_queueRerunRequested = false;
                q.runPass();
            }
        }
    } passEnd{this, pass};

    if (!m_settings.autoStartDownloads() && m_startWhenSlotFree.empty() && m_waitingReplays.empty())
        co_return;
    // Asked without showing an error: a background pass that is blocked by the network only leaves
    // a log line.
    const bool networkAllowed = co_await networkAllowsDispatch(QStringLiteral("queue"), false);
    if (!life || !networkAllowed)
        co_return;

    // Slots are counted from the list's rows, not the store. With a limit of 3 and two rows that
    // occupy a slot, the budget is 1; at three or more the pass ends before it reads the store.
    pass.limit = effectiveMaxConcurrent(m_settings.maxConcurrentDownloads());
    qsizetype active = 0;
    bool anyQueued = false;
    for (const DownloadEntity& row : m_list.rows()) {
        active += DownloadStatusFamily::occupiesSlot(row.status) ? 1 : 0;
        anyQueued |= row.status == DownloadStatus::queued;
    }
    if (active >= pass.limit)
        co_return;
    pass.budget = pass.limit - int(active);
    // With nothing parked, asked for or queued, a pass has no row to start.
    if (m_waitingReplays.empty() && m_startWhenSlotFree.empty() &&
        (!anyQueued || !m_settings.autoStartDownloads()))
        co_return;

    const Result<QSet<qint64>> owned = co_await m_deps.store->getDaemonOwnedDownloadIds();
    if (!life)
        co_return;
    // Without the ownership set the runner cannot tell which rows the daemon already has, so the
    // whole pass ends, parked replays included.
    if (owned.isFailure()) {
        logLine(LogLevel::warning,
                QStringLiteral("[QZD] Queue ownership lookup failed; legacy auto-start is paused."));
        co_return;
    }
    pass.daemonOwned = *owned.dataOrNull();

    // A stage answers false when the pass must end: the runner stopped, the gate closed or the
    // budget ran out between two rows. The later stages are then skipped.
    if (!co_await replayParked(pass) || !life)
        co_return;
    if (!co_await startRequested(pass) || !life)
        co_return;
    co_await dispatchAutomatically(pass);
}

QCoro::Task<bool> DownloadQueueRunner::replayParked(PassContext& pass) {
    const Lifetime life(m_running);
    // Iterates over a copy, because park, dropParked and followStatuses may change the list while
    // a read or a replay is awaited.
    const auto snapshot = m_waitingReplays;
    for (const auto& [parkedId, entry] : snapshot) {
        const qint64 id = parkedId;
        if (!life || gateClosed() || pass.budget <= 0)
            co_return false;
        // An id in the retry admissions is passed over for now but stays parked for a later pass.
        if (m_deps.retryAdmissions->contains(id))
            continue;
        const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(id);
        if (!life)
            co_return false;
        const auto current = std::find_if(m_waitingReplays.begin(), m_waitingReplays.end(),
                                          [id](const auto& e) { return e.first == id; });
        // The entry is looked up again after the read. It may be gone, or replaced by a newer park
        // with another serial; the newer one must not be run on the strength of the old snapshot.
        if (current == m_waitingReplays.end() || current->second.serial != entry.serial)
            continue;
        const std::optional<DownloadEntity> row = rowOf(read);
        // The row vanished, could not be read or changed status since it was parked, so the replay
        // no longer fits it and is discarded rather than kept waiting.
        if (!row || row->status != entry.status) {
            m_waitingReplays.erase(current);
            publishWaitingForSlot();
            continue;
        }
        if (holdFor(pass, *row))
            continue;
        // The replay object must outlive its own coroutine, so it leaves the
        // parked list by move.
        const Replay replay = std::move(current->second.replay);
        // Erased before the await, which could invalidate the iterator. While the replay runs, its
        // id is in m_replaying instead.
        m_waitingReplays.erase(current);
        m_replaying.insert(id);
        // An exception is caught and held so that m_replaying and the signal are brought up to
        // date first. dataOrThrow below then raises it, which ends the pass; PassEnd still runs.
        const Caught<bool> started = co_await caught(replay());
        if (!life)
            co_return false;
        m_replaying.remove(id);
        publishWaitingForSlot();
        // A replay that answers false took no slot, so the next entry may use it.
        if (started.dataOrThrow())
            --pass.budget;
    }
    co_return true;
}

QCoro::Task<bool> DownloadQueueRunner::startRequested(PassContext& pass) {
    const Lifetime life(m_running);
    const auto snapshot = m_startWhenSlotFree;
    const auto forget = [this](qint64 id) { std::erase(m_startWhenSlotFree, id); };
    for (const qint64 id : snapshot) {
        if (!life || pass.budget < 1)
            co_return false;
        // The replay stage owns this id. Starting it here as well would launch the row behind its
        // parked replay.
        if (isParked(id))
            continue;
        const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(id);
        if (!life)
            co_return false;
        const std::optional<DownloadEntity> row = rowOf(read);
        // The request is dropped when the row cannot be read, has left queued and pending, or
        // belongs to the daemon.
        if (!row || (row->status != DownloadStatus::queued && row->status != DownloadStatus::pending) ||
            pass.daemonOwned.contains(id)) {
            forget(id);
            continue;
        }
        if (holdFor(pass, *row))
            continue;
        // No generation is passed, so automatic holds do not veto a requested start, and a network
        // refusal is shown. If the start fails the request remains, and the next pass tries it
        // again if the row is still queued or pending.
        const bool started = co_await startQueued(*row, std::nullopt, true, pass.limit);
        if (!life)
            co_return false;
        if (started) {
            forget(id);
            --pass.budget;
        }
    }
    co_return true;
}

// Fills what the first two stages left of the budget. Rows they deal with, parked or requested,
// are left out of the candidates.
QCoro::Task<> DownloadQueueRunner::dispatchAutomatically(PassContext& pass) {
    const Lifetime life(m_running);
    if (!m_settings.autoStartDownloads() || pass.budget <= 0)
        co_return;
    // Only queued rows are chosen: the others stay out of the copy.
    const DownloadRecords candidates = m_list.rows().where([this](const DownloadEntity& row) {
        return row.status == DownloadStatus::queued && !isParked(row.id) &&
               std::find(m_startWhenSlotFree.cbegin(), m_startWhenSlotFree.cend(), row.id) ==
                   m_startWhenSlotFree.cend();
    });
    QSet<qint64> pausedIds;
    if (!candidates.isEmpty()) {
        pausedIds = co_await downloadIdsHeldByPause();
        if (!life)
            co_return;
    }
    // Filters before the selection, so that rows paused or behind an open circuit do not use up
    // places in the budget.
    const auto held = [&](const DownloadEntity& row) {
        return pausedIds.contains(row.id) ||
               (m_deps.breaker &&
                m_deps.breaker->getState(PlatformDetector::circuitKey(row.url)) == CircuitBreakerState::open);
    };
    const QList<DownloadEntity> selected =
        selectQueuedDownloadsForDispatch(pass.daemonOwned, candidates, held, pass.budget);
    for (const DownloadEntity& chosen : selected) {
        if (!life)
            co_return;
        // The setting is read again for each row, so switching automatic start off takes effect in
        // the middle of a pass.
        if (!m_settings.autoStartDownloads())
            co_return;
        const int cap = effectiveMaxConcurrent(m_settings.maxConcurrentDownloads());
        // The selected copy may be stale after earlier starts were awaited; the store decides
        // whether the row is still queued.
        const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(chosen.id);
        if (!life)
            co_return;
        const std::optional<DownloadEntity> row = rowOf(read);
        if (!row || row->status != DownloadStatus::queued)
            continue;
        if (holdFor(pass, *row))
            continue;
        // Asked again right before the start, since a pause may have begun after the first lookup.
        const QSet<qint64> pausedNow = co_await downloadIdsHeldByPause();
        if (!life)
            co_return;
        if (pausedNow.contains(row->id))
            continue;
        co_await startQueued(*row, pass.generation, false, cap);
    }
    if (!life)
        co_return;
    // Called for its side effect alone: queued rows filtered out or not selected still add their
    // hold to shortestHold. Without this, rows behind an open circuit might have no timer to wake
    // the queue for them.
    for (const DownloadEntity& row : m_list.rows()) {
        if (row.status == DownloadStatus::queued && !pass.daemonOwned.contains(row.id))
            holdFor(pass, row);
    }
}

// Answers true only when the launch succeeded. With maxConcurrentForAdmission the launch needs a
// free slot; without it the launch goes ahead directly. automaticGeneration ties an admitted start
// to the pass that chose it, and maxSpeedBytes selects the scheduled launch.
QCoro::Task<bool> DownloadQueueRunner::startQueued(DownloadEntity row,
                                                         std::optional<quint64> automaticGeneration,
                                                         bool exposeNetworkError,
                                                         std::optional<int> maxConcurrentForAdmission,
                                                         std::optional<qint64> maxSpeedBytes) {
    const Lifetime life(m_running);
    const qint64 id = row.id;
    if (gateClosed())
        co_return false;
    const bool networkAllowed = co_await networkAllowsDispatch(
        QStringLiteral("queued download ") + QString::number(id), exposeNetworkError);
    if (!life || !networkAllowed)
        co_return false;
    // The gate is tested again afterwards, because a lease may have been taken during the network
    // and dispatch checks.
    const bool vaultAllowed = co_await m_dispatchGate.allowsDispatch(row);
    if (!life || !vaultAllowed || gateClosed())
        co_return false;
    // Test and insert have no await between them, so of two starts racing for one id only the
    // first passes. Leave takes the id out again on every way out.
    if (m_dispatchingIds.contains(id)) {
        logLine(LogLevel::info,
                QStringLiteral("[Queue] Duplicate dispatch ignored for download ") + QString::number(id));
        co_return false;
    }
    m_dispatchingIds.insert(id);
    struct Leave {
        QPointer<DownloadQueueRunner> self;
        qint64 id;
        ~Leave() {
            if (self)
                self->m_dispatchingIds.remove(id);
        }
    } leave{this, id};

    // Such a row cannot be replayed, so it is failed at once and does not reach the launcher.
    if (row.downloadMethod == DownloadMethod::ytdlpPostOnce) {
        co_await m_deps.store->failDownload(
            id, QStringLiteral("The one-shot browser POST is no longer available; replay is disabled."));
        co_return false;
    }

    // Filled in by the start lambda through its reference captures, which hold because the lambda
    // is awaited inside this frame. They carry out details that the admission's yes or no does
    // not.
    std::optional<QString> container;
    std::exception_ptr failure;
    const auto start = [&]() -> QCoro::Task<Result<std::monostate>> {
        // The local copy keeps the launcher alive until the launch has finished, even if the
        // runner goes away meanwhile.
        const std::shared_ptr<DownloadLauncher> launcher = m_deps.launcher;
        Result<QString> launched = Result<QString>::success(QString());
        if (maxSpeedBytes) {
            auto scheduled = launcher->launchScheduled(row, maxSpeedBytes);
            launched = co_await std::move(scheduled);
        } else {
            auto queued = launcher->launchQueued(row);
            launched = co_await std::move(queued);
        }
        if (launched.isFailure()) {
            failure = launched.exceptionOrNull();
            co_return Result<std::monostate>::failure(failure);
        }
        container = launched.dataOrNull();
        co_return Result<std::monostate>::success({});
    };

    bool admitted = true;
    if (maxConcurrentForAdmission) {
        // Reads the setting each time the admission asks, so a limit changed during the start
        // counts. Once the runner has ended it answers 1 without touching the runner.
        const auto limit = [life, this]() {
            return !life ? 1 : effectiveMaxConcurrent(m_settings.maxConcurrentDownloads());
        };
        std::function<bool()> canStart;
        if (automaticGeneration) {
            const quint64 generation = *automaticGeneration;
            // Both tests are needed: the count catches a hold still in force, the generation one
            // that began and ended since the pass started.
            canStart = [life, this, generation]() {
                return life && m_automaticDispatchHolds == 0 && m_automaticDispatchGeneration == generation;
            };
        }
        const Result<bool> result =
            co_await m_deps.slotAdmission->runIfSlotAvailable(row, limit, m_list.rows(), start, canStart);
        if (!life)
            co_return false;
        admitted = result.isSuccess() && *result.dataOrNull();
        // The launcher's own exception wins over the admission's, as it names the actual cause.
        if (!failure && result.isFailure())
            failure = result.exceptionOrNull();
    } else {
        // The result can be dropped here, because a failed launch has already stored its exception
        // in failure.
        co_await start();
    }
    if (!life)
        co_return false;

    // The order decides the row's fate. An unreadable saved plan fails the row; a cookie timeout
    // only remembers a message and leaves the row for another try; other errors are remembered,
    // and fail the row if it is a directPostOnce row or the error is judged terminal.
    if (failure) {
        if (isSavedPlanIncompatible(failure)) {
            co_await rejectIncompatibleSavedPlan(row, exposeNetworkError);
            co_return false;
        }
        if (reportCookieRefreshTimeout(failure, QStringLiteral("queued download ") + QString::number(id))) {
            m_queuedStartErrors.insert(id, UserText{cookieTimeoutKey, cookieTimeoutText});
            co_return false;
        }
        const UserText reason = userTextOf(failure);
        logLine(LogLevel::error, QStringLiteral("❌ [Queue] Failed to start queued download ") +
                                     QString::number(id) + QStringLiteral(": ") + LogError(failure).text());
        m_queuedStartErrors.insert(id, reason);
        if (row.downloadMethod == DownloadMethod::directPostOnce || shouldTerminallyFailQueuedStart(failure))
            co_await m_deps.store->failDownload(id, reason.text);
        co_return false;
    }
    // No slot, or canStart refused. This is no error: no message is stored and the row keeps its
    // status.
    if (!admitted)
        co_return false;
    logLine(LogLevel::info,
            QStringLiteral("✅ [Queue] Queued download ") + QString::number(id) +
                QStringLiteral(" started (container=") +
                (container && !container->isEmpty() ? *container : QStringLiteral("default")) +
                QStringLiteral(")"));
    // A message from an earlier failed attempt no longer applies once the row has started.
    m_queuedStartErrors.remove(id);
    co_return true;
}

bool isSavedPlanIncompatible(const std::exception_ptr& error) {
    return errorIs<SavedPlanIncompatible>(error);
}

// Rethrows to match the exception by type, so error must not be null. Answers true, after showing
// the message, only for a cookie snapshot timeout; other exceptions are swallowed here and left to
// the caller.
bool DownloadQueueRunner::reportCookieRefreshTimeout(const std::exception_ptr& error, const QString& label) {
    try {
        std::rethrow_exception(error);
    } catch (const CookieSnapshotTimedOut& e) {
        logLine(LogLevel::info, QStringLiteral("Cookie refresh timed out for ") + label + QStringLiteral(": ") +
                                    QString::fromUtf8(e.what()));
        m_list.showError(UserText{cookieTimeoutKey, cookieTimeoutText});
        return true;
    } catch (...) {
    }
    return false;
}

QCoro::Task<bool> DownloadQueueRunner::networkAllowsDispatch(QString reason, bool exposeError) {
    // Without a guard port there is no network restriction.
    if (!m_deps.dispatchGuard)
        co_return true;
    const Lifetime life(m_running);
    const bool allowed = co_await m_deps.dispatchGuard->allowsDispatch();
    // Returned before the Lifetime test because this path touches no member; callers test their
    // own Lifetime after the await.
    if (allowed)
        co_return true;
    if (!life)
        co_return false;
    logLine(LogLevel::info, QStringLiteral("[WiFi-only] Dispatch blocked: ") + reason);
    if (exposeError)
        m_list.showError(UserText{wifiOnlyKey, wifiOnlyText});
    co_return false;
}

QCoro::Task<QSet<qint64>> DownloadQueueRunner::downloadIdsHeldByPause() {
    const Result<QSet<qint64>> held = co_await m_deps.store->getDownloadIdsHeldByPausedExecutions();
    if (held.isFailure()) {
        // A failed lookup answers an empty set, so dispatch goes on as if no row were held. The
        // ownership lookup in process() is stricter and ends the pass.
        logLine(LogLevel::warning, QStringLiteral("[Queue] Paused-playlist hold lookup failed: ") +
                                       LogError(held.exceptionOrNull()).text());
        co_return QSet<qint64>{};
    }
    co_return *held.dataOrNull();
}

// Records the failure on the row first. If that write fails, its error is shown even when
// exposeError is false, since the row then does not carry the reason itself.
QCoro::Task<> DownloadQueueRunner::rejectIncompatibleSavedPlan(DownloadEntity row, bool exposeError) {
    const Lifetime life(m_running);
    logLine(LogLevel::warning, QStringLiteral("[Retry] Refusing incompatible saved plan for download ") +
                                   QString::number(row.id));
    const Result<std::monostate> failed = co_await m_deps.store->failDownload(row.id, savedPlanText);
    if (!life)
        co_return;
    if (failed.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to record incompatible plan for download ") +
                                     QString::number(row.id) + QStringLiteral(": ") +
                                     LogError(failed.exceptionOrNull()).text());
        m_list.showError(userTextOf(failed.exceptionOrNull()));
    } else if (exposeError) {
        m_list.showError(UserText{savedPlanKey, savedPlanText});
    }
}

} // namespace korvel
