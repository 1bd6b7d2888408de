/*
 * Takes a retry request for a row through a chain of checks and ends with the launcher running it,
 * the queue parking it, or a false answer. The outer call keeps the note of who asked, the middle
 * one lets a single dispatch per row through, and the inner one does the waiting and the launch.
 * Any await may outlast a stop or this object, so the steps hold shared pointers of their own and
 * test a lifetime before they go on. A parked request comes back through the outer call and passes
 * the checks again.
 */
#include "features/download_runtime/data/orchestration_control/retry_dispatch.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/random/random_source.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/download_store/vault_routing_gate.h"
#include "features/download_runtime/data/orchestration_control/vault_retry_reservation.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"
#include "features/download_runtime/domain/runtime/retry_admissions.h"
#include "features/download_runtime/domain/runtime/user_text.h"

#include <algorithm>

namespace korvel {

namespace {

// The vault is not checked because it may be absent. The log is a callable rather than a pointer
// port, so it gets its own test.
RetryDispatch::Deps checkedDispatchDeps(RetryDispatch::Deps deps) {
    constexpr const char* owner = "RetryDispatch";
    requiredPort(deps.queue, owner, "queue");
    requiredPort(deps.admissions, owner, "retry admissions");
    requiredPort(deps.pending, owner, "pending recoveries");
    requiredPort(deps.admission, owner, "recovery admission");
    requiredPort(deps.store, owner, "download store");
    requiredPort(deps.launcher, owner, "launcher");
    requiredPort(deps.vaultGate, owner, "vault gate");
    requiredPort(deps.list, owner, "downloads list");
    requiredPort(deps.timers, owner, "timers");
    requiredPort(deps.random, owner, "random source");
    if (!deps.log)
        throw std::invalid_argument("RetryDispatch: the log is required");
    return deps;
}

} // namespace

RetryDispatch::RetryDispatch(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(checkedDispatchDeps(std::move(deps))) {}

// Ending the scope makes new retries answer false and running ones give up at their next lifetime
// test. It does not cut short a back-off that is already being waited.
void RetryDispatch::stop() {
    m_running.end();
}

bool RetryDispatch::admitting(qint64 id) const {
    return m_deps.admissions->contains(id);
}

// A later note for the same row replaces the earlier one.
void RetryDispatch::noteSource(qint64 id, RetrySource source, std::optional<QString> adviceId) {
    m_retrySources.insert(id, RetryNote{std::move(adviceId), source});
}

// Taking the note removes it, so one note describes one start.
std::optional<RetryNote> RetryDispatch::takeSource(qint64 id) {
    if (!m_retrySources.contains(id))
        return std::nullopt;
    return m_retrySources.take(id);
}

void RetryDispatch::forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById) {
    m_retrySources.removeIf([&statusById](const auto& entry) { return !statusById.contains(entry.key()); });
}

void RetryDispatch::logLine(LogLevel level, const QString& line) const {
    m_deps.log(level, line);
}

QCoro::Task<bool> RetryDispatch::retry(qint64 id, RetryRequest request) {
    const Lifetime life(this);
    // A note made before this call stands, so a more exact source is not overwritten. Otherwise
    // askedByUser decides when it is set, and the manual flag when it is not.
    if (!m_retrySources.contains(id))
        noteSource(id, request.askedByUser.value_or(request.launch.manual) ? RetrySource::row : RetrySource::automatic);
    const bool accepted = co_await retryAdmitted(id, request);
    // A refused retry must not leave its note to be read by a later start. A parked row keeps it,
    // since its replay is still to come.
    if (life && !accepted && !m_deps.queue->isParked(id))
        m_retrySources.remove(id);
    co_return accepted;
}

QCoro::Task<bool> RetryDispatch::retryAdmitted(qint64 id, RetryRequest request) {
    if (m_running.ended() || m_deps.queue->gateClosed())
        co_return false;
    // The parked replay will start the row, so this request counts as accepted without a second
    // dispatch.
    if (m_deps.queue->isParked(id))
        co_return true;
    const RecoveryAdmission::Token token = m_deps.admission->tokenFor(id);
    // The duplicate returns before the guard below exists, so it cannot remove the mark of the
    // dispatch that is still running.
    if (!m_deps.admissions->begin(id)) {
        logLine(LogLevel::info, QStringLiteral("Duplicate retry dispatch ignored for download ") + QString::number(id));
        co_return false;
    }
    // A retry by hand replaces the scheduled one, whose timer could otherwise start the row a
    // second time.
    if (request.launch.manual)
        m_deps.pending->retryTimers().cancelRetry(id);
    // The mark is the container's: it goes even when this dispatch went first.
    struct Leave {
        std::shared_ptr<RetryAdmissions> admissions;
        std::shared_ptr<DownloadQueueRunner> queue;
        std::shared_ptr<PendingRecoveries> pending;
        qint64 id;
        RecoveryAdmission::Token token;
        ~Leave() {
            admissions->end(id);
            // The recovery is settled only when it is really over: a parked or replaying row still
            // has it under way, and a newer token means that it belongs to another request.
            if (!queue->isParked(id) && !queue->isReplaying(id) && pending->isCurrent(id, token))
                pending->settle(id);
        }
    } leave{m_deps.admissions, m_deps.queue, m_deps.pending, id, token};
    // Awaited here rather than returned as a task, so the guard keeps the row marked until the
    // whole attempt has ended.
    co_return co_await retryOnce(id, request, token);
}

QCoro::Task<bool> RetryDispatch::retryOnce(qint64 id, RetryRequest request, RecoveryAdmission::Token token) {
    // Unlike `life`, which ends at stop, this follows the object itself.
    const Lifetime object(this);
    const Lifetime life(m_running);
    // Copies of the shared pointers keep these ports alive across the awaits, even if this object
    // goes meanwhile.
    const std::shared_ptr<DownloadQueueRunner> queue = m_deps.queue;
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    const std::shared_ptr<RecoveryAdmission> admission = m_deps.admission;
    const bool manual = request.launch.manual;
    const QString label =
        (manual ? QStringLiteral("manual retry ") : QStringLiteral("automatic retry ")) + QString::number(id);
    const bool networkAllowed = co_await queue->networkAllowsDispatch(label, manual);
    if (!life || !networkAllowed)
        co_return false;
    const Result<DownloadEntity> read = co_await store->getDownloadById(id);
    if (!life)
        co_return false;
    if (read.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Download ") + QString::number(id) +
                                     QStringLiteral(" retry blocked because its record could not be read"));
        m_deps.list->showError(userTextOf(read.exceptionOrNull()));
        co_return false;
    }
    const DownloadEntity row = *read.dataOrNull();
    const std::shared_ptr<VaultRoutingGate> vaultGate = m_deps.vaultGate;
    const bool vaultAllowed = co_await vaultGate->allowsDispatch(row, false);
    if (!life || !vaultAllowed)
        co_return false;
    const VaultRetryReservation reserved = co_await reserveVaultForRetry(m_deps.vault, *vaultGate, row, manual);
    if (!life)
        co_return false;
    // The text and the verdict are separate: a reservation can be disallowed without a text, and
    // then the retry ends silently.
    if (reserved.refusal)
        m_deps.list->showError(UserText{*reserved.refusal, *reserved.refusal, {}});
    if (!reserved.allowed)
        co_return false;
    // Decided before the replay below copies the request, so a parked retry carries the choice
    // with it.
    if (!request.launch.browserRecipeFallback && manual)
        request.launch.browserRecipeFallback =
            shouldFallbackBrowserRecipeAfterFailure(row.browserIntentId, storedFailureCode(row));
    const Result<bool> owned = co_await store->isDaemonOwned(id);
    if (!life || owned.isFailure())
        co_return false;
    const bool daemonOwned = *owned.dataOrNull();
    // The wait doubles with each counted retry: a retryCount of 3 gives 8 seconds plus less than
    // one second of jitter. The clamp keeps the shift within 0 to 20.
    if (!daemonOwned && !manual && request.applyBackoff) {
        // Spreads retries that fell due together so they do not hit the site at once.
        const auto backoff = std::chrono::seconds(1LL << std::clamp(row.retryCount, 0, 20)) +
                             std::chrono::milliseconds(m_deps.random->below(1000));
        co_await m_deps.timers->delay(backoff);
        if (!object)
            co_return false;
        // The wait is done, so a replay of this request after parking does not wait again.
        request.applyBackoff = false;
    }
    // The checks and the back-off take time, in which a newer request or an invalidation may have
    // made this token stale.
    if (!admission->isCurrent(id, token) || !life)
        co_return false;

    const RetryLaunch launch = request.launch;
    const auto container = std::make_shared<QString>();
    const std::shared_ptr<DownloadLauncher> launcher = m_deps.launcher;
    // Captures copies and not this object, so a launch can finish without it. The container label
    // goes out through the shared string because the slot admission expects a result without a
    // value.
    const auto run = [launcher, row, launch, container]() -> QCoro::Task<Result<std::monostate>> {
        const Result<QString> launched = co_await launcher->retry(row, launch);
        if (launched.isFailure())
            co_return Result<std::monostate>::failure(launched.exceptionOrNull());
        *container = *launched.dataOrNull();
        co_return Result<std::monostate>::success({});
    };
    Result<bool> result = Result<bool>::success(true);
    if (daemonOwned) {
        // The download daemon keeps its own slots.
        const Result<std::monostate> ran = co_await run();
        if (ran.isFailure())
            result = Result<bool>::failure(ran.exceptionOrNull());
    } else {
        // The replay may run long after this call has returned, so it tests the object first. It
        // goes through the outer call, so that the network, vault and ownership are checked
        // afresh.
        const RecoveryAdmission::Replay replay = [this, object, id, request]() -> QCoro::Task<bool> {
            if (!object)
                co_return false;
            co_return co_await retry(id, request);
        };
        result = co_await admission->admit(row, replay, run, token);
    }
    if (!life)
        co_return false;
    if (result.isFailure()) {
        // Trying the same saved plan again would not help, so the recovery is invalidated and the
        // queue takes over the rejection.
        if (isSavedPlanIncompatible(result.exceptionOrNull())) {
            admission->invalidate(id);
            co_await queue->rejectIncompatibleSavedPlan(row, manual);
            co_return false;
        }
        if (queue->reportCookieRefreshTimeout(result.exceptionOrNull(), QStringLiteral("retry ") + QString::number(id)))
            co_return false;
        // Only a retry by hand shows its error in the list; an automatic one leaves a warning in
        // the log.
        if (manual) {
            logLine(LogLevel::error, QStringLiteral("Failed to retry download ") + QString::number(id) +
                                         QStringLiteral(": ") + LogError(result.exceptionOrNull()).text());
            m_deps.list->showError(userTextOf(result.exceptionOrNull()));
        } else {
            logLine(LogLevel::warning, QStringLiteral("Automatic retry of download ") + QString::number(id) +
                                           QStringLiteral(" refused: ") + LogError(result.exceptionOrNull()).text());
        }
        co_return false;
    }
    // True also covers a parked row. Its launch has not run yet, so the label is still empty and
    // is logged as "default".
    if (*result.dataOrNull())
        logLine(LogLevel::info, QStringLiteral("🔄 Download ") + QString::number(id) +
                                    QStringLiteral(" retry accepted (container=") +
                                    (container->isEmpty() ? QStringLiteral("default") : *container) +
                                    QStringLiteral(")"));
    co_return *result.dataOrNull();
}

} // namespace korvel
