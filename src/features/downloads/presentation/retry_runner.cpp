/*
 * Starts failed downloads again by three paths that meet in retry(), which hands the request to
 * the shared dispatch. A timer path goes from scheduleAutomaticRetry to onRetryDue, which either
 * postpones itself for the circuit breaker or runs runAutomaticRetry; runLinkRefresh renews the
 * link first; userRetry goes straight in. The automatic paths mark the row in m_recoveryRunning
 * while they are under way, and userRetry reads that mark before it renews the row's recovery
 * budget. After stop(), due timers do nothing and retry() answers false.
 */
#include "features/downloads/presentation/retry_runner.h"

#include "features/downloads/presentation/required_log.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_retries.h"
#include "features/download_runtime/domain/runtime/recovery_invalidation.h"
#include "features/download_runtime/domain/runtime/retry_scheduler_service.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/downloads/presentation/link_refresher.h"

#include <QPointer>

namespace korvel {

using namespace std::chrono_literals;

namespace {

constexpr int maxBreakerRetryWaits = 10;

} // namespace

RetryRunner::RetryRunner(Deps deps, LinkRefresher& links, Host& host, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_queue(*requiredPort(m_deps.queue, "RetryRunner", "queue"))
    , m_pending(*requiredPort(m_deps.pending, "RetryRunner", "pending recoveries"))
    , m_links(links)
    , m_host(host) {
    // These ports are reached through m_deps later on, so they are checked here to make a missing
    // one fail at construction and not at the first retry.
    requiredPort(m_deps.dispatch, "RetryRunner", "retry dispatch");
    requiredPort(m_deps.admission, "RetryRunner", "recovery admission");
    requiredPort(m_deps.breaker, "RetryRunner", "circuit breaker");
    requiredPort(m_deps.settings, "RetryRunner", "settings");
    requireLog(m_deps.log, "RetryRunner");
}

// The timers waiting in the container's record call back into this object.
RetryRunner::~RetryRunner() {
    stop();
}

void RetryRunner::stop() {
    // The destructor calls this again after an explicit stop, and the record is shared, so it is
    // cleared only the first time.
    if (m_running.ended())
        return;
    // Ended before the record is cleared, so a timer callback that still runs finds the flag set
    // and does nothing.
    m_running.end();
    m_pending.clear();
}

void RetryRunner::cancelScheduled(qint64 id) {
    m_pending.cancelScheduled(id);
}

std::optional<RetryNote> RetryRunner::takeSource(qint64 id) {
    return m_deps.dispatch->takeSource(id);
}

void RetryRunner::forgetSource(qint64 id) {
    m_deps.dispatch->forgetSource(id);
}

bool RetryRunner::holdsSources() const {
    return m_deps.dispatch->holdsSources();
}

void RetryRunner::forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById) {
    m_deps.dispatch->forgetGoneRows(statusById);
}

void RetryRunner::logLine(LogLevel level, const QString& line) const {
    m_deps.log(level, line);
}

bool RetryRunner::scheduledRetryApplies(const DownloadEntity& row, DownloadErrorCode code) const {
    // retryCount is compared with >=, so a row that has already used maxRetries attempts gets no
    // further timer.
    if (!m_deps.settings->settings().autoRetryEnabled || row.isOneShotBrowserPost() ||
        row.retryCount >= RetrySchedulerService::maxRetries)
        return false;
    const bool strict = isStrictBrowserYouTubeDownload(row.browserIntentId, row.platform);
    return !strict &&
           YtDlpProcessPolicy::allowsScheduledRetry(row.downloadMethod, code, strict,
                                                    YtDlpProcessPolicy::isYouTubeRow(row.platform, row.url));
}

void RetryRunner::scheduleAutomaticRetry(const DownloadEntity& row,
                                               std::optional<Microseconds> minimumDelay) {
    // A newly scheduled retry starts its count of breaker waits at zero; waits left from an
    // earlier failure would otherwise shorten its patience.
    m_breakerRetryWaits.remove(row.id);
    m_pending.retryTimers().scheduleRetry(
        row.retryCount, row.id,
        [this, row](qint64) {
            if (!m_running.ended())
                onRetryDue(row);
        },
        std::nullopt, minimumDelay);
}

// Answers how long the row must still wait, or nothing when it may start now. This is not a pure
// query: letting a row through a half-open circuit records an admission for the circuit key, so
// call it once per start decision.
std::optional<std::chrono::seconds> RetryRunner::automaticRetryBreakerHold(const DownloadEntity& row) {
    const QString key = PlatformDetector::circuitKey(row.url);
    const CircuitBreakerState circuit = m_deps.breaker->getState(key);
    const Instant now = m_deps.clock->now();
    // An admission counts for five seconds. One made at 10:00:00 still blocks at 10:00:04 and is
    // dropped at 10:00:05, so a start that never became a probe cannot block its key for good.
    m_breakerProbeAdmissions.removeIf([now](const auto& entry) { return entry.value() <= now - 5s; });
    // The breaker reports a probe only once it is in flight. The local admissions cover the gap
    // before that, so two rows with the same key that fall due together do not both start as the
    // probe.
    const bool probeBusy =
        m_deps.breaker->hasHalfOpenProbeInFlight(key) || m_breakerProbeAdmissions.contains(key);
    const auto hold =
        breakerDispatchHold(probeBusy, m_deps.breaker->getRemainingCooldownSeconds(key), circuit);
    if (!hold && circuit == CircuitBreakerState::halfOpen)
        m_breakerProbeAdmissions.insert(key, now);
    return hold;
}

void RetryRunner::onRetryDue(const DownloadEntity& row) {
    const auto hold = automaticRetryBreakerHold(row);
    const int waits = m_breakerRetryWaits.value(row.id, 0);
    // The count runs from 0 to 9 while holds repeat, so ten holds in a row are honoured and the
    // eleventh due call starts the row even if the breaker still holds it.
    if (!hold || waits >= maxBreakerRetryWaits) {
        m_breakerRetryWaits.remove(row.id);
        detach(runAutomaticRetry(row.id, false), this);
        return;
    }
    m_breakerRetryWaits.insert(row.id, waits + 1);
    logLine(LogLevel::info, QStringLiteral("Automatic retry of download ") + QString::number(row.id) +
                                QStringLiteral(" waits ") + QString::number(hold->count()) +
                                QStringLiteral("s for its platform circuit breaker"));
    // Waits for the breaker's hold and passes the same retryCount, so waiting does not use up one
    // of the row's retries. The callback returns to onRetryDue, which asks the breaker again.
    m_pending.retryTimers().scheduleRetry(
        row.retryCount, row.id,
        [this, row](qint64) {
            if (!m_running.ended())
                onRetryDue(row);
        },
        *hold);
}

QCoro::Task<> RetryRunner::runAutomaticRetry(qint64 id, bool browserRecipeFallback) {
    const Lifetime life(this);
    // A recipe fallback starts right after the failure, so its row is failed.
    if (!browserRecipeFallback) {
        // The user may have restarted, paused or deleted the row while the timer waited, so only a
        // row that is still listed as failed goes on.
        const auto current = std::find_if(m_host.downloads().cbegin(), m_host.downloads().cend(),
                                          [id](const DownloadEntity& row) { return row.id == id; });
        if (current == m_host.downloads().cend() || current->status != DownloadStatus::failed) {
            logLine(LogLevel::info, QStringLiteral("Automatic retry of download ") + QString::number(id) +
                                        QStringLiteral(" skipped: the row is ") +
                                        (current == m_host.downloads().cend() ? QStringLiteral("gone")
                                                                             : toString(current->status)));
            co_return;
        }
    }
    // While the id is in this set, hasPendingAutomaticFailureRecovery is true for the row, so a
    // user's retry made meanwhile does not renew the recovery budget.
    m_recoveryRunning.insert(id);
    RetryRequest request;
    request.launch.browserRecipeFallback = browserRecipeFallback;
    // A thrown error is held as a value so that the id leaves m_recoveryRunning first; dataOrThrow
    // below then throws it again. recoveryFailed is for a retry that was refused, not one that
    // threw.
    const Caught<bool> accepted = co_await caught(retry(id, request));
    // The runner may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!life)
        co_return;
    m_recoveryRunning.remove(id);
    if (!accepted.dataOrThrow())
        m_host.recoveryFailed(id);
}

bool RetryRunner::isStrictBrowserYouTubeDownload(const std::optional<QString>& browserIntentId,
                                                       const QString& platform) {
    // An intent id counts as soon as it is present, whatever its text, and the platform is
    // compared without case or outer spaces, so " YouTube " matches.
    return browserIntentId.has_value() && platform.trimmed().toLower() == QLatin1String("youtube");
}

void RetryRunner::noteSource(qint64 id, RetrySource source, std::optional<QString> adviceId) {
    m_deps.dispatch->noteSource(id, source, std::move(adviceId));
}

void RetryRunner::resetRecoveryBudgetForExplicitRetry(qint64 id) {
    // A user's retry earns a new link refresh or recipe fallback, unless an
    // automatic recovery of the row is still under way.
    if (!hasPendingAutomaticFailureRecovery(id))
        m_cdnRefreshUsed.remove(id);
}

QCoro::Task<bool> RetryRunner::userRetry(qint64 id, bool restartFromBeginning) {
    if (m_running.ended())
        co_return false;
    resetRecoveryBudgetForExplicitRetry(id);
    RetryRequest request;
    request.launch.manual = true;
    request.launch.restartFromBeginning = restartFromBeginning;
    request.applyBackoff = false;
    co_return co_await retry(id, request);
}

QCoro::Task<bool> RetryRunner::retry(qint64 id, RetryRequest request) {
    if (m_running.ended())
        co_return false;
    // The local copy keeps the dispatch alive while this coroutine is suspended, even if the
    // runner and its m_deps go first.
    const std::shared_ptr<DownloadRetries> dispatch = m_deps.dispatch;
    co_return co_await dispatch->retry(id, request);
}

bool RetryRunner::admitting(qint64 id) const {
    return m_deps.dispatch->admitting(id);
}

bool RetryRunner::hasPendingAutomaticFailureRecovery(qint64 id) const {
    // Four states count as pending: a waiting timer, a recovery running here, and a row the queue
    // is replaying or has parked.
    return m_pending.retryTimers().hasPendingRetry(id) || m_recoveryRunning.contains(id) || m_queue.isReplaying(id) ||
           m_queue.isParked(id);
}

QCoro::Task<bool> RetryRunner::retryWithFreshLink(DownloadEntity row) {
    // Bound to m_running and not to the object, so stop() also keeps a finished refresh from
    // starting the row.
    const Lifetime life(m_running);
    const bool refreshed = co_await m_links.refresh(row);
    if (!life || !refreshed)
        co_return false;
    // The row starts right below, so a timer still waiting for it is dropped to avoid a second
    // start.
    m_pending.retryTimers().cancelRetry(row.id);
    RetryRequest request;
    request.launch.manual = true;
    request.applyBackoff = false;
    // The launch is marked manual, yet no user asked for it; this flag keeps the two apart for the
    // dispatch.
    request.askedByUser = false;
    co_return co_await retry(row.id, request);
}

QCoro::Task<> RetryRunner::runLinkRefresh(DownloadEntity row) {
    const Lifetime life(this);
    m_recoveryRunning.insert(row.id);
    // A refresh that brings no link and a refused retry both come back as false, and both end in
    // recoveryFailed.
    const Caught<bool> accepted = co_await caught(retryWithFreshLink(row));
    if (!life)
        co_return;
    m_recoveryRunning.remove(row.id);
    if (!accepted.dataOrThrow())
        m_host.recoveryFailed(row.id);
}

void RetryRunner::invalidateRecovery(qint64 id) {
    m_deps.admission->invalidate(id);
}

} // namespace korvel
