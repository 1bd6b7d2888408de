/*
 * Hands a user's start request to the queue and then finds out what became of it. `start` turns
 * away rows that need no start, registers the rest with the queue and awaits a pass. The pass
 * returns nothing, so the row is read again: if it is still waiting, `explainQueuedStart` looks
 * for the reason. Refusals go through `refuseStart`, which shows the text to the user unless the
 * scope has ended.
 */
#include "features/download_runtime/data/orchestration_control/download_start_now.h"

#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/domain/runtime/dispatch_gate.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_queue_settings.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/queue_selection.h"

namespace korvel {

namespace {

// Needed both before the pass and after it, since the gate can close while a start is awaiting.
const UserText startHeldForUpdate{QStringLiteral("downloads.startHeldForUpdate"),
                             QStringLiteral("Downloads will start after the update finishes."),
                             {}};
const UserText notOnWifi{
    QStringLiteral("wifiOnly.notOnWifi"), QStringLiteral("Wi-Fi-only mode requires a Wi-Fi connection."), {}};

} // namespace

// The references are bound from `m_deps`, so it has to stay declared before them. The breaker, the
// dispatch guard and the log may be null and are tested where they are used.
DownloadStartNow::DownloadStartNow(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_queue(*requiredPort(m_deps.queue, "DownloadStartNow", "queue"))
    , m_settings(*requiredPort(m_deps.settings, "DownloadStartNow", "queue settings"))
    , m_dispatchGate(*requiredPort(m_deps.dispatchGate, "DownloadStartNow", "dispatch gate"))
    , m_view(*requiredPort(m_deps.view, "DownloadStartNow", "downloads list")) {}

void DownloadStartNow::stop() {
    m_running.end();
}

void DownloadStartNow::logLine(LogLevel level, const QString& line) const {
    if (m_deps.log)
        m_deps.log(level, line);
}

StartNowOutcome DownloadStartNow::refuseStart(UserText text) {
    if (!m_running.ended())
        m_view.showError(std::move(text));
    return StartNowOutcome::refused;
}

// `accepted` also covers the calls with nothing to do: a stop, an unreadable row, a daemon-owned
// row, or one already past waiting.
QCoro::Task<StartNowOutcome> DownloadStartNow::start(qint64 id, bool retainWhileBlocked) {
    const Lifetime life(m_running);
    // With `retainWhileBlocked` a closed gate does not end the call here: the row is still
    // registered with the queue, as a resume needs.
    if (m_queue.gateClosed() && !retainWhileBlocked)
        co_return refuseStart(startHeldForUpdate);
    const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(id);
    if (!life || read.isFailure())
        co_return StartNowOutcome::accepted;
    const DownloadEntity row = *read.dataOrNull();
    const Result<bool> owned = co_await m_deps.store->isDaemonOwned(id);
    if (!life)
        co_return StartNowOutcome::accepted;
    if (owned.isFailure())
        co_return refuseStart(userTextOf(owned.exceptionOrNull()));
    // Asked before the status, because a daemon-owned row may read as queued too and must not
    // enter this queue.
    if (*owned.dataOrNull()) {
        logLine(LogLevel::info, QStringLiteral("[QZD] Start-now ignored for daemon-owned download ") +
                                    QString::number(id) +
                                    QStringLiteral("; the daemon scheduler already owns dispatch."));
        co_return StartNowOutcome::accepted;
    }
    if (row.status != DownloadStatus::queued && row.status != DownloadStatus::pending) {
        logLine(LogLevel::info, QStringLiteral("▶️ [Queue] Start-now ignored, download ") +
                                    QString::number(id) + QStringLiteral(" is already ") +
                                    toString(row.status));
        co_return StartNowOutcome::accepted;
    }
    const bool vaultAllowed = co_await m_dispatchGate.allowsDispatch(row);
    if (!life)
        co_return StartNowOutcome::accepted;
    if (!vaultAllowed)
        co_return refuseStart(UserText{QStringLiteral("downloads.startNeedsVaultUnlock"),
                                       QStringLiteral("Unlock the vault to start this download."),
                                       {}});
    const int limit = effectiveMaxConcurrent(m_settings.maxConcurrentDownloads());
    logLine(LogLevel::info, QStringLiteral("▶️ [Queue] Start requested: ") + row.filename);
    // The old error goes before the pass, so one found afterwards belongs to this attempt. The row
    // is registered before `process()` so that the pass can see the request.
    m_queue.clearQueuedStartError(id);
    m_queue.startWhenSlotFree(id);
    co_await m_queue.process();
    if (!life)
        co_return StartNowOutcome::accepted;
    const Result<DownloadEntity> again = co_await m_deps.store->getDownloadById(id);
    if (!life)
        co_return StartNowOutcome::accepted;
    // The request stays registered here, so a later pass can still start the row even when the
    // user is given a reason for the delay.
    if (again.isSuccess() && (again.dataOrNull()->status == DownloadStatus::queued ||
                              again.dataOrNull()->status == DownloadStatus::pending))
        co_return co_await explainQueuedStart(*again.dataOrNull(), limit);
    // The row has left the waiting states or could not be read, so the request is withdrawn and no
    // later pass acts on it.
    m_queue.forgetStartRequest(id);
    co_return StartNowOutcome::accepted;
}

// The checks run from the most specific reason to the most general, and the first that holds is
// the one shown.
QCoro::Task<StartNowOutcome> DownloadStartNow::explainQueuedStart(DownloadEntity row, int limit) {
    // Follows the object, not the scope. A stop during an await is still respected, because
    // `refuseStart` then shows nothing.
    const Lifetime life(this);
    // Cleared as it is read, so the same failure is not shown again for a later start.
    if (const std::optional<UserText> reason = m_queue.queuedStartError(row.id)) {
        m_queue.clearQueuedStartError(row.id);
        co_return refuseStart(*reason);
    }
    if (m_queue.gateClosed())
        co_return refuseStart(startHeldForUpdate);
    if (m_deps.dispatchGuard) {
        const bool allowed = co_await m_deps.dispatchGuard->allowsDispatch();
        if (!life)
            co_return StartNowOutcome::refused;
        if (!allowed)
            co_return refuseStart(notOnWifi);
    }
    // The breaker is kept per key taken from the URL, so failures of one key do not hold back rows
    // with another. With 42 seconds left, the text ends in "Try again in 42 s."
    const QString key = PlatformDetector::circuitKey(row.url);
    if (m_deps.breaker && m_deps.breaker->getState(key) == CircuitBreakerState::open) {
        const QString seconds = QString::number(m_deps.breaker->getRemainingCooldownSeconds(key));
        co_return refuseStart(
            UserText{QStringLiteral("downloads.circuitBreakerOpen"),
                     QStringLiteral("Too many failures from this site. Try again in %1 s.").arg(seconds),
                     {{QStringLiteral("platform"), VideoPlatformX::properName(key, key)},
                      {QStringLiteral("seconds"), seconds}}});
    }
    // A quick count over the published list. With a limit of 3 and three other active rows the
    // answer is waiting, without asking the admission service.
    const auto othersActive = std::count_if(
        m_view.rows().cbegin(), m_view.rows().cend(), [&row](const DownloadEntity& other) {
            return other.id != row.id && DownloadStatusFamily::occupiesSlot(other.status);
        });
    if (othersActive < limit) {
        // The list may lag behind the store, so a slot that looks free is confirmed by the
        // service, with the list as its fallback. If one is free and no reason was found, the
        // request counts as accepted and stays with the queue.
        const bool full = co_await m_deps.slotAdmission->isFull(row, m_view.rows(), limit);
        if (!life)
            co_return StartNowOutcome::refused;
        if (!full)
            co_return StartNowOutcome::accepted;
    }
    logLine(LogLevel::warning, QStringLiteral("⏳ [Queue] Start request for ") + row.filename +
                                   QStringLiteral(" is waiting for a slot (limit=") + QString::number(limit) +
                                   QStringLiteral(")."));
    co_return StartNowOutcome::waitingForSlot;
}

} // namespace korvel
