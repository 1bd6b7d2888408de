// The queue pass of the downloads notifier: parked replays first, then rows
// asked to start as soon as possible, then automatic dispatch in queue order.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_slot_admission_service.h"
#include "features/downloads/domain/state/queue_selection.h"
#include "features/download_model/domain/entities/status_families.h"

#include <QPointer>

namespace korvel {

// What a single queue pass carries through its stages. It lives in the frame of processQueue and
// is handed on by reference, so starts and breaker holds found in one stage count in the next.
struct DownloadsNotifier::PassContext {
    quint64 generation = 0;
    // Starts still open to this pass: the limit less the rows occupying a slot, so a limit of 3
    // with 1 occupied gives 2.
    int budget = 0;
    int limit = 0;
    QSet<qint64> daemonOwned;
    // Breaker keys for which this pass already let a half-open row through; further rows with the
    // same key count as having a probe in flight.
    QSet<QString> probeKeys;
    std::optional<std::chrono::seconds> shortestHold;
};

namespace {

const QString wifiOnlyKey = QStringLiteral("downloads.wifiOnlyBlocked");
const QString wifiOnlyText = QStringLiteral("Wi-Fi-only mode requires a Wi-Fi connection.");
const QString cookieTimeoutKey = QStringLiteral("downloads.cookieRefreshTimedOut");
const QString cookieTimeoutText =
    QStringLiteral("Couldn't refresh the browser sign-in in time. Please try again.");
const QString savedPlanKey = QStringLiteral("downloads.savedPlanIncompatible");
const QString savedPlanText = QStringLiteral(
    "This download's saved settings can't be read by this app version. Create the download again.");

// A failed read and a missing row look the same to the callers: neither gives a row to start.
std::optional<DownloadEntity> rowOf(const Result<DownloadEntity>& read) {
    return read.isSuccess() ? read.dataOrNull() : std::nullopt;
}

} // namespace

// Asks the breaker whether the row must wait, and for how long; nullopt means it may start. It
// also writes to the pass: a half-open key let through is remembered, and a hold may shorten
// shortestHold. Call it only when the row would really be started next, or when its hold should
// count for the wake-up timer.
std::optional<std::chrono::seconds> DownloadsNotifier::holdFor(PassContext& pass, const DownloadEntity& row) {
    if (!m_deps.breaker)
        return std::nullopt;
    const QString key = PlatformDetector::circuitKey(row.url);
    const CircuitBreakerState circuit = m_deps.breaker->getState(key);
    const bool probeInFlight = pass.probeKeys.contains(key) || m_deps.breaker->hasHalfOpenProbeInFlight(key);
    const auto hold =
        breakerDispatchHold(probeInFlight, m_deps.breaker->getRemainingCooldownSeconds(key), circuit);
    if (!hold) {
        if (circuit == CircuitBreakerState::halfOpen)
            pass.probeKeys.insert(key);
        return std::nullopt;
    }
    // Keeps the smallest hold seen: after 40 s and then 15 s the timer is set for 15 s, when the
    // first held row may be ready.
    if (!pass.shortestHold || *pass.shortestHold > *hold)
        pass.shortestHold = hold;
    return hold;
}

// Runs one pass at a time. Free slots are counted once, then offered to parked replays, requested
// rows and automatic dispatch in turn. Each early return still goes through PassEnd once that
// guard exists.
QCoro::Task<> DownloadsNotifier::processQueue() {
    if (isDisposed() || gateClosed())
        co_return;
    if (m_processingQueue) {
        // Calls during a pass only set a flag, so many of them lead to one rerun rather than one
        // each.
        m_queueRerunRequested = true;
        co_return;
    }
    if (m_automaticDispatchHolds > 0)
        co_return;

    QPointer<DownloadsNotifier> self(this);

    const Lifetime life(m_active);
    PassContext pass;
    pass.generation = m_automaticDispatchGeneration;
    // Set before the first await, so a call arriving while this pass is suspended sees it.
    m_processingQueue = true;
    // The end of a pass re-arms the breaker hold and runs a requested rerun,
    // whichever way the pass ends.
    struct PassEnd {
        // Declared after `pass`, hence destroyed before it, which keeps the reference valid in the
        // destructor. The QPointer covers a notifier destroyed while the pass was suspended.
        QPointer<DownloadsNotifier> self;
        PassContext& pass;
        ~PassEnd() {
            if (!self)
                return;
            DownloadsNotifier& n = *self;
            if (!n.isDisposed() && pass.shortestHold) {
                n.m_queueHoldTimer = n.m_deps.timers->singleShot(*pass.shortestHold, [&n] {
                    if (!n.isDisposed())
                        n.runQueuePass();
                });
            }
            // The flag must be cleared before runQueuePass, or the rerun would take itself for a
            // call during a running pass and only set the request again.
            n.m_processingQueue = false;
            if (n.m_queueRerunRequested && !n.isDisposed()) {
                n.m_queueRerunRequested = false;
                n.runQueuePass();
            }
        }
    } passEnd{self, pass};

    const SettingsState settings = m_deps.settings();
    // With automatic start switched off, a pass is still worth running for parked replays and for
    // rows the user asked to start.
    if (!settings.autoStartDownloads && m_startWhenSlotFree.empty() && m_waitingReplays.empty())
        co_return;
    const bool networkAllowed = co_await networkAllowsDispatch(QStringLiteral("queue"), false);
    if (!life || !networkAllowed)
        co_return;

    pass.limit = effectiveMaxConcurrent(settings.maxConcurrentDownloads);
    const auto active =
        std::count_if(state().downloads.cbegin(), state().downloads.cend(), [](const DownloadEntity& row) {
            return DownloadStatusFamily::occupiesSlot(row.status);
        });
    if (active >= pass.limit)
        co_return;
    pass.budget = pass.limit - int(active);

    const Result<QSet<qint64>> owned = co_await m_deps.store->getDaemonOwnedDownloadIds();
    if (!life)
        co_return;
    // Without the ownership set, rows belonging to the daemon can't be told from the others, so
    // nothing is started in this pass.
    if (owned.isFailure()) {
        logLine(LogLevel::warning,
                QStringLiteral("[QZD] Queue ownership lookup failed; legacy auto-start is paused."));
        co_return;
    }
    pass.daemonOwned = *owned.dataOrNull();

    // A false from a stage ends the pass, for instance when the budget is used up; rows merely
    // held by the breaker do not stop later stages.
    if (!co_await replayParked(pass) || !life)
        co_return;
    if (!co_await startRequested(pass) || !life)
        co_return;
    co_await dispatchAutomatically(pass);
}

// Runs the parked replays in their order while budget remains. Entries held by the breaker stay
// parked; entries whose row is gone or has changed status are dropped.
QCoro::Task<bool> DownloadsNotifier::replayParked(PassContext& pass) {
    const Lifetime life(this);
    // Iterates over a copy, since m_waitingReplays can change at each await and is also erased
    // from below.
    const auto snapshot = m_waitingReplays;
    for (const auto& [id, entry] : snapshot) {
        if (!life || isDisposed() || gateClosed() || pass.budget <= 0)
            co_return false;
        if (m_retryAdmissions.contains(id))
            continue;
        const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(id);
        if (!life || isDisposed())
            co_return false;
        // Looked up again after the await. A different serial means the id was parked anew in the
        // meantime, and the newer entry must not be run or removed on behalf of the old one.
        const auto current = std::find_if(m_waitingReplays.begin(), m_waitingReplays.end(),
                                          [id](const auto& e) { return e.first == id; });
        if (current == m_waitingReplays.end() || current->second.serial != entry.serial)
            continue;
        const std::optional<DownloadEntity> row = rowOf(read);
        // The replay was parked for a row in entry.status; once the row has moved on, it no longer
        // applies.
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
        m_waitingReplays.erase(current);
        m_replaying.insert(id);
        const Caught<bool> started = co_await caught(replay());
        if (!life)
            co_return false;
        // The bookkeeping is undone before dataOrThrow, so a replay that failed with an exception
        // does not leave its id in m_replaying.
        m_replaying.remove(id);
        publishWaitingForSlot();
        // Only a replay that really started uses up budget.
        if (started.dataOrThrow())
            --pass.budget;
    }
    co_return true;
}

// Starts the rows the user asked for once a slot is free. An id is forgotten after a successful
// start or when its row can no longer be started; after a hold or a failed start it stays for a
// later pass.
QCoro::Task<bool> DownloadsNotifier::startRequested(PassContext& pass) {
    const Lifetime life(m_active);
    const auto snapshot = m_startWhenSlotFree;
    const auto forget = [this](qint64 id) { std::erase(m_startWhenSlotFree, id); };
    for (const qint64 id : snapshot) {
        if (!life || pass.budget < 1)
            co_return false;
        // A parked replay takes precedence; the request is kept, not forgotten.
        if (std::any_of(m_waitingReplays.cbegin(), m_waitingReplays.cend(),
                        [id](const auto& e) { return e.first == id; }))
            continue;
        const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(id);
        if (!life)
            co_return false;
        const std::optional<DownloadEntity> row = rowOf(read);
        if (!row || (row->status != DownloadStatus::queued && row->status != DownloadStatus::pending) ||
            pass.daemonOwned.contains(id)) {
            forget(id);
            continue;
        }
        if (holdFor(pass, *row))
            continue;
        // No generation is passed, so holds on automatic dispatch do not stop this start, and
        // `true` lets a blocked network be shown to the user.
        const bool started = co_await startQueuedDownload(*row, std::nullopt, true, pass.limit);
        if (!life)
            co_return false;
        if (started) {
            forget(id);
            --pass.budget;
        }
    }
    co_return true;
}

// Fills the remaining budget with queued rows nobody asked for explicitly. What was true at
// selection may have changed by the time a row's turn comes, so settings, status, breaker and
// pause are checked again before each start.
QCoro::Task<> DownloadsNotifier::dispatchAutomatically(PassContext& pass) {
    const Lifetime life(m_active);
    if (!m_deps.settings().autoStartDownloads || pass.budget <= 0)
        co_return;
    QList<DownloadEntity> candidates;
    // Parked and requested rows belong to the two earlier stages, including those they left
    // waiting, and must not be started here a second way.
    for (const DownloadEntity& row : state().downloads) {
        const bool parked = std::any_of(m_waitingReplays.cbegin(), m_waitingReplays.cend(),
                                        [&row](const auto& e) { return e.first == row.id; });
        const bool requested = std::find(m_startWhenSlotFree.cbegin(), m_startWhenSlotFree.cend(), row.id) !=
                               m_startWhenSlotFree.cend();
        if (!parked && !requested)
            candidates.append(row);
    }
    const bool anyQueued = std::any_of(candidates.cbegin(), candidates.cend(), [](const DownloadEntity& row) {
        return row.status == DownloadStatus::queued;
    });
    QSet<qint64> pausedIds;
    // The store is asked only when some candidate is queued.
    if (anyQueued) {
        pausedIds = co_await downloadIdsHeldByPause();
        if (!life)
            co_return;
    }
    // Only an open breaker rules a row out at selection. Half-open ones stay eligible, and holdFor
    // in the loop decides which of them goes first.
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
        const SettingsState settings = m_deps.settings();
        // Switching automatic start off midway stops the remaining selected rows.
        if (!settings.autoStartDownloads)
            co_return;
        const int cap = effectiveMaxConcurrent(settings.maxConcurrentDownloads);
        const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(chosen.id);
        if (!life)
            co_return;
        const std::optional<DownloadEntity> row = rowOf(read);
        if (!row || row->status != DownloadStatus::queued)
            continue;
        if (holdFor(pass, *row))
            continue;
        // The playlist may have been paused while earlier rows were starting, so the set from
        // before the selection is not relied on.
        const QSet<qint64> pausedNow = co_await downloadIdsHeldByPause();
        if (!life)
            co_return;
        if (pausedNow.contains(row->id))
            continue;
        co_await startQueuedDownload(*row, pass.generation, false, cap);
    }
    if (!life)
        co_return;
    // Called for its effect on shortestHold, not its result: queued rows that were not selected
    // because of the breaker would otherwise set no timer to wake the queue.
    for (const DownloadEntity& row : state().downloads) {
        if (row.status == DownloadStatus::queued && !pass.daemonOwned.contains(row.id))
            holdFor(pass, row);
    }
}

// Takes one row through the network and vault checks, the duplicate guard, slot admission and the
// launcher, and returns true only if it was launched. Queue passes give a concurrency limit;
// without one the launch skips slot admission. Failures are sorted at the end into those that mark
// the row failed and those that only note an error under its id.
QCoro::Task<bool> DownloadsNotifier::startQueuedDownload(DownloadEntity row,
                                                         std::optional<quint64> automaticGeneration,
                                                         bool exposeNetworkError,
                                                         std::optional<int> maxConcurrentForAdmission,
                                                         std::optional<qint64> maxSpeedBytes) {
    QPointer<DownloadsNotifier> self(this);
    const Lifetime life(m_active);
    const qint64 id = row.id;
    if (gateClosed())
        co_return false;
    const bool networkAllowed = co_await networkAllowsDispatch(
        QStringLiteral("queued download ") + QString::number(id), exposeNetworkError);
    if (!life || !networkAllowed)
        co_return false;
    const bool vaultAllowed = co_await m_vaultRouting->allowsDispatch(row);
    if (!life || !vaultAllowed || gateClosed())
        co_return false;
    // No await lies between this test and the insert, so two coroutines for the same id can't both
    // pass.
    if (m_dispatchingIds.contains(id)) {
        logLine(LogLevel::info,
                QStringLiteral("[Queue] Duplicate dispatch ignored for download ") + QString::number(id));
        co_return false;
    }
    m_dispatchingIds.insert(id);
    // Removes the id on every way out, including exceptions; an id left behind would block later
    // starts of that row.
    struct Leave {
        QPointer<DownloadsNotifier> self;
        qint64 id;
        ~Leave() {
            if (self)
                self->m_dispatchingIds.remove(id);
        }
    } leave{self, id};

    // A one-shot POST can't be sent again from the queue, so the row is failed instead of
    // launched.
    if (row.downloadMethod == DownloadMethod::ytdlpPostOnce) {
        co_await m_deps.store->failDownload(
            id, QStringLiteral("The one-shot browser POST is no longer available; replay is disabled."));
        co_return false;
    }

    std::optional<QString> container;
    std::exception_ptr failure;
    // Captures locals by reference, which holds because it is awaited within this frame. The
    // exception is also put into `failure`, so the handling below sees the launcher's own error.
    const auto start = [&]() -> QCoro::Task<Result<std::monostate>> {
        const std::shared_ptr<DownloadLauncher> launcher = m_deps.launcher;
        Result<QString> launched = Result<QString>::success(QString());
        if (maxSpeedBytes) {
            auto scheduled = launcher->launchScheduled(row, maxSpeedBytes);
            launched = co_await scheduled;
        } else {
            auto queued = launcher->launchQueued(row);
            launched = co_await queued;
        }
        if (launched.isFailure()) {
            failure = launched.exceptionOrNull();
            co_return Result<std::monostate>::failure(failure);
        }
        container = launched.dataOrNull();
        co_return Result<std::monostate>::success({});
    };

    bool admitted = true;
    // Here only the presence of the value counts; the number itself comes from `limit`, which
    // reads the settings each time it is called.
    if (maxConcurrentForAdmission) {
        const auto limit = [self]() {
            return !self || self->isDisposed()
                       ? 1
                       : effectiveMaxConcurrent(self->m_deps.settings().maxConcurrentDownloads);
        };
        std::function<bool()> canStart;
        // Automatic starts get a last check: a dispatch hold or a new generation since the pass
        // began refuses them. For requested starts canStart stays empty.
        if (automaticGeneration) {
            const quint64 generation = *automaticGeneration;
            canStart = [self, generation]() {
                return self && !self->isDisposed() && self->m_automaticDispatchHolds == 0 &&
                       self->m_automaticDispatchGeneration == generation;
            };
        }
        const Result<bool> result =
            co_await m_deps.slotAdmission->runIfSlotAvailable(row, limit, state().downloads, start, canStart);
        if (!life)
            co_return false;
        admitted = result.isSuccess() && *result.dataOrNull();
        // An error from the launcher is kept in preference to the one the admission reports.
        if (!failure && result.isFailure())
            failure = result.exceptionOrNull();
    } else {
        co_await start();
    }
    if (!life)
        co_return false;

    // The order matters: an incompatible plan and a cookie timeout have their own messages and
    // must be caught before the general handling.
    if (failure) {
        if (isSavedPlanIncompatible(failure)) {
            co_await rejectIncompatibleSavedPlan(row, exposeNetworkError);
            co_return false;
        }
        if (reportCookieRefreshTimeout(failure, QStringLiteral("queued download ") + QString::number(id))) {
            // The timeout is noted under the id but the row is not failed, so it can be tried
            // again.
            m_queuedStartErrors.insert(id, UserText{cookieTimeoutKey, cookieTimeoutText});
            co_return false;
        }
        const UserText reason = userTextOf(failure);
        logLine(LogLevel::error, QStringLiteral("❌ [Queue] Failed to start queued download ") +
                                     QString::number(id) + QStringLiteral(": ") + LogError(failure).text());
        m_queuedStartErrors.insert(id, reason);
        // Other errors leave the status untouched here; only a direct one-shot POST or an error
        // classed as terminal fails the row.
        if (row.downloadMethod == DownloadMethod::directPostOnce || shouldTerminallyFailQueuedStart(failure))
            co_await m_deps.store->failDownload(id, reason.text);
        co_return false;
    }
    // No slot or a refused canStart is not an error, so nothing is logged or recorded.
    if (!admitted)
        co_return false;
    logLine(LogLevel::info,
            QStringLiteral("✅ [Queue] Queued download ") + QString::number(id) +
                QStringLiteral(" started (container=") +
                (container && !container->isEmpty() ? *container : QStringLiteral("default")) +
                QStringLiteral(")"));
    m_queuedStartErrors.remove(id);
    co_return true;
}

bool isSavedPlanIncompatible(const std::exception_ptr& error) {
    return errorIs<SavedPlanIncompatible>(error);
}

// Rethrowing is how the type behind an exception_ptr is found. Returns true after showing the
// timeout; other exceptions are swallowed here and answered with false, leaving them to the
// caller.
bool DownloadsNotifier::reportCookieRefreshTimeout(const std::exception_ptr& error, const QString& label) {
    try {
        std::rethrow_exception(error);
    } catch (const CookieSnapshotTimedOut& e) {
        logLine(LogLevel::info, QStringLiteral("Cookie refresh timed out for ") + label + QStringLiteral(": ") +
                                    QString::fromUtf8(e.what()));
        publish(DownloadsState::Change::showing(UserText{cookieTimeoutKey, cookieTimeoutText}));
        return true;
    } catch (...) {
    }
    return false;
}

// Without a guard dispatch is allowed. The user sees a message only if exposeError is set, so
// background passes block with just a log line.
QCoro::Task<bool> DownloadsNotifier::networkAllowsDispatch(QString reason, bool exposeError) {
    if (!m_deps.dispatchGuard)
        co_return true;
    const Lifetime life(this);
    const bool allowed = co_await m_deps.dispatchGuard->allowsDispatch();
    if (allowed)
        co_return true;
    if (!life)
        co_return false;
    logLine(LogLevel::info, QStringLiteral("[WiFi-only] Dispatch blocked: ") + reason);
    if (exposeError && !isDisposed())
        publish(DownloadsState::Change::showing(UserText{wifiOnlyKey, wifiOnlyText}));
    co_return false;
}

// A failed lookup gives an empty set, so dispatch goes on as if no row were held.
QCoro::Task<QSet<qint64>> DownloadsNotifier::downloadIdsHeldByPause() {
    const Result<QSet<qint64>> held = co_await m_deps.store->getDownloadIdsHeldByPausedExecutions();
    if (held.isFailure()) {
        logLine(LogLevel::warning, QStringLiteral("[Queue] Paused-playlist hold lookup failed: ") +
                                       LogError(held.exceptionOrNull()).text());
        co_return QSet<qint64>{};
    }
    co_return *held.dataOrNull();
}

// Fails the row with the saved-plan text. If that write fails, its error is shown regardless of
// exposeError; otherwise the plan message appears only on request.
QCoro::Task<> DownloadsNotifier::rejectIncompatibleSavedPlan(DownloadEntity row, bool exposeError) {
    const Lifetime life(m_active);
    logLine(LogLevel::warning, QStringLiteral("[Retry] Refusing incompatible saved plan for download ") +
                                   QString::number(row.id));
    const Result<std::monostate> failed = co_await m_deps.store->failDownload(row.id, savedPlanText);
    if (!life)
        co_return;
    if (failed.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to record incompatible plan for download ") +
                                     QString::number(row.id) + QStringLiteral(": ") +
                                     LogError(failed.exceptionOrNull()).text());
        publish(DownloadsState::Change::showing(userTextOf(failed.exceptionOrNull())));
    } else if (exposeError) {
        publish(DownloadsState::Change::showing(UserText{savedPlanKey, savedPlanText}));
    }
}

} // namespace korvel
