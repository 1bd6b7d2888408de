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
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/retry_admissions.h"
#include "features/download_runtime/domain/runtime/retry_scheduler_service.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/downloads/presentation/link_refresher.h"
#include "features/downloads/presentation/vault_routing.h"

#include <QPointer>

namespace korvel {

using namespace std::chrono_literals;

namespace {

constexpr int maxBreakerRetryWaits = 10;

} // namespace

RetryRunner::RetryRunner(Deps deps, VaultRouting& vault, LinkRefresher& links, Host& host, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_queue(*requiredPort(m_deps.queue, "RetryRunner", "queue"))
    , m_pending(*requiredPort(m_deps.pending, "RetryRunner", "pending recoveries"))
    , m_vault(vault)
    , m_links(links)
    , m_host(host) {
    requiredPort(m_deps.admissions, "RetryRunner", "retry admissions");
    requiredPort(m_deps.breaker, "RetryRunner", "circuit breaker");
    requiredPort(m_deps.settings, "RetryRunner", "settings");
    requireLog(m_deps.log, "RetryRunner");
}

// The timers waiting in the container's record call back into this object.
RetryRunner::~RetryRunner() {
    stop();
}

void RetryRunner::stop() {
    if (m_running.ended())
        return;
    m_running.end();
    m_pending.clear();
}

void RetryRunner::cancelScheduled(qint64 id) {
    m_pending.cancelScheduled(id);
}

std::optional<RetryNote> RetryRunner::takeSource(qint64 id) {
    if (!m_retrySources.contains(id))
        return std::nullopt;
    return m_retrySources.take(id);
}

void RetryRunner::forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById) {
    m_retrySources.removeIf([&statusById](const auto& entry) { return !statusById.contains(entry.key()); });
}

void RetryRunner::logLine(LogLevel level, const QString& line) const {
    m_deps.log(level, line);
}

bool RetryRunner::scheduledRetryApplies(const DownloadEntity& row, DownloadErrorCode code) const {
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
    m_breakerRetryWaits.remove(row.id);
    m_pending.retryTimers().scheduleRetry(
        row.retryCount, row.id,
        [this, row](qint64) {
            if (!m_running.ended())
                onRetryDue(row);
        },
        std::nullopt, minimumDelay);
}

std::optional<std::chrono::seconds> RetryRunner::automaticRetryBreakerHold(const DownloadEntity& row) {
    const QString key = PlatformDetector::circuitKey(row.url);
    const CircuitBreakerState circuit = m_deps.breaker->getState(key);
    const Instant now = m_deps.clock->now();
    m_breakerProbeAdmissions.removeIf([now](const auto& entry) { return entry.value() <= now - 5s; });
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
    if (!hold || waits >= maxBreakerRetryWaits) {
        m_breakerRetryWaits.remove(row.id);
        detach(runAutomaticRetry(row.id, false), this);
        return;
    }
    m_breakerRetryWaits.insert(row.id, waits + 1);
    logLine(LogLevel::info, QStringLiteral("Automatic retry of download ") + QString::number(row.id) +
                                QStringLiteral(" waits ") + QString::number(hold->count()) +
                                QStringLiteral("s for its platform circuit breaker"));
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
    m_recoveryRunning.insert(id);
    RetryRequest request;
    request.launch.browserRecipeFallback = browserRecipeFallback;
    const Caught<bool> accepted = co_await caught(retryDownload(id, request));
    if (!life)
        co_return;
    m_recoveryRunning.remove(id);
    if (!accepted.dataOrThrow())
        m_host.recoveryFailed(id);
}

bool RetryRunner::isStrictBrowserYouTubeDownload(const std::optional<QString>& browserIntentId,
                                                       const QString& platform) {
    return browserIntentId.has_value() && platform.trimmed().toLower() == QLatin1String("youtube");
}

bool RetryRunner::shouldFallbackBrowserRecipeAfterFailure(const std::optional<QString>& browserIntentId,
                                                                DownloadErrorCode code) {
    if (!browserIntentId)
        return false;
    switch (code) {
    case DownloadErrorCode::accessDenied:
    case DownloadErrorCode::videoNotFound:
    case DownloadErrorCode::extractorOutdated:
    case DownloadErrorCode::formatUnavailable:
    case DownloadErrorCode::contentUnavailable:
    case DownloadErrorCode::loginRequired:
    case DownloadErrorCode::ageRestricted:
        return true;
    default:
        return false;
    }
}

void RetryRunner::noteSource(qint64 id, RetrySource source, std::optional<QString> adviceId) {
    m_retrySources.insert(id, RetryNote{std::move(adviceId), source});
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
    co_return co_await retryDownload(id, request);
}

QCoro::Task<bool> RetryRunner::resumeDeferredLive(qint64 id) {
    if (m_running.ended())
        co_return false;
    RetryRequest request;
    request.launch.consumeRetryAttempt = false;
    request.applyBackoff = false;
    co_return co_await retryDownload(id, request);
}

bool RetryRunner::admitting(qint64 id) const {
    return m_deps.admissions->contains(id);
}

bool RetryRunner::hasPendingAutomaticFailureRecovery(qint64 id) const {
    return m_pending.retryTimers().hasPendingRetry(id) || m_recoveryRunning.contains(id) || m_queue.isReplaying(id) ||
           m_queue.isParked(id);
}

RetryRunner::RecoveryToken RetryRunner::recoveryTokenFor(qint64 id) {
    return m_pending.tokenFor(id);
}

bool RetryRunner::isCurrentRecovery(qint64 id, const RecoveryToken& token) const {
    return !m_running.ended() && m_pending.isCurrent(id, token);
}

QCoro::Task<bool> RetryRunner::retryDownload(qint64 id, RetryRequest request) {
    const Lifetime life(this);
    if (!m_retrySources.contains(id))
        noteSource(id, request.askedByUser.value_or(request.launch.manual) ? RetrySource::row
                                                                                : RetrySource::automatic);
    const bool accepted = co_await retryDownloadAdmitted(id, request);
    if (life && !accepted && !m_queue.isParked(id))
        m_retrySources.remove(id);
    co_return accepted;
}

QCoro::Task<bool> RetryRunner::retryDownloadAdmitted(qint64 id, RetryRequest request) {
    if (m_queue.gateClosed())
        co_return false;
    if (m_queue.isParked(id))
        co_return true;
    const RecoveryToken token = recoveryTokenFor(id);
    if (!m_deps.admissions->begin(id)) {
        logLine(LogLevel::info,
                QStringLiteral("Duplicate retry dispatch ignored for download ") + QString::number(id));
        co_return false;
    }
    if (request.launch.manual)
        m_pending.retryTimers().cancelRetry(id);
    // The mark is the container's: it goes even when this runner went first.
    struct Leave {
        RetryRunner* owner;
        Lifetime object;
        std::shared_ptr<RetryAdmissions> admissions;
        qint64 id;
        RecoveryToken token;
        ~Leave() {
            admissions->end(id);
            if (!object)
                return;
            if (!owner->m_queue.isParked(id) && !owner->m_queue.isReplaying(id) &&
                owner->m_pending.isCurrent(id, token))
                owner->m_pending.settle(id);
        }
    } leave{this, Lifetime(this), m_deps.admissions, id, token};
    co_return co_await retryDownloadOnce(id, request, token);
}

QCoro::Task<bool> RetryRunner::retryDownloadOnce(qint64 id, RetryRequest request, RecoveryToken token) {
    // Unlike `life`, which ends at dispose, this follows the object itself.
    const Lifetime object(this);
    const Lifetime life(m_running);
    const bool manual = request.launch.manual;
    const QString label =
        (manual ? QStringLiteral("manual retry ") : QStringLiteral("automatic retry ")) + QString::number(id);
    const bool networkAllowed = co_await m_queue.networkAllowsDispatch(label, manual);
    if (!life || !networkAllowed)
        co_return false;
    const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(id);
    if (!life)
        co_return false;
    if (read.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Download ") + QString::number(id) +
                                     QStringLiteral(" retry blocked because its record could not be read"));
        m_host.showError(userTextOf(read.exceptionOrNull()));
        co_return false;
    }
    const DownloadEntity row = *read.dataOrNull();
    const bool vaultAllowed = co_await m_vault.allowsDispatch(row);
    if (!life || !vaultAllowed)
        co_return false;
    const VaultRouting::RetryReservation reserved = co_await m_vault.reacquireForRetry(row, manual);
    if (!life)
        co_return false;
    if (reserved.refusal)
        m_host.showError(UserText{*reserved.refusal, *reserved.refusal, {}});
    if (!reserved.allowed)
        co_return false;
    if (!request.launch.browserRecipeFallback && manual) {
        request.launch.browserRecipeFallback =
            shouldFallbackBrowserRecipeAfterFailure(row.browserIntentId, resolveTelemetryErrorCode(row));
    }
    const Result<bool> owned = co_await m_deps.store->isDaemonOwned(id);
    if (!life || owned.isFailure())
        co_return false;
    const bool daemonOwned = *owned.dataOrNull();
    if (!daemonOwned && !manual && request.applyBackoff) {
        // Spreads retries that fell due together so they do not hit the site at once.
        const auto backoff = std::chrono::seconds(1LL << std::clamp(row.retryCount, 0, 20)) +
                             std::chrono::milliseconds(m_deps.random ? m_deps.random(1000) : 0);
        co_await m_deps.timers->delay(backoff);
        if (!object)
            co_return false;
        request.applyBackoff = false;
    }
    if (!isCurrentRecovery(id, token))
        co_return false;

    const RetryLaunch launch = request.launch;
    const auto container = std::make_shared<QString>();
    const auto run = [this, object, row, launch, container]() -> QCoro::Task<Result<std::monostate>> {
        if (!object)
            co_return Result<std::monostate>::failure(
                AppException::download(QStringLiteral("Downloads are closing.")));
        const std::shared_ptr<DownloadLauncher> launcher = m_deps.launcher;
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
        const Replay replay = [this, object, id, request]() -> QCoro::Task<bool> {
            if (!object)
                co_return false;
            co_return co_await retryDownload(id, request);
        };
        result = co_await admitRecovery(row, replay, run, token);
    }
    if (!life)
        co_return false;
    if (result.isFailure()) {
        if (isSavedPlanIncompatible(result.exceptionOrNull())) {
            invalidateRecovery(id);
            co_await m_queue.rejectIncompatibleSavedPlan(row, manual);
            co_return false;
        }
        if (m_queue.reportCookieRefreshTimeout(result.exceptionOrNull(), QStringLiteral("retry ") + QString::number(id)))
            co_return false;
        if (manual) {
            logLine(LogLevel::error, QStringLiteral("Failed to retry download ") + QString::number(id) +
                                         QStringLiteral(": ") + LogError(result.exceptionOrNull()).text());
            m_host.showError(userTextOf(result.exceptionOrNull()));
        } else {
            logLine(LogLevel::warning, QStringLiteral("Automatic retry of download ") + QString::number(id) +
                                           QStringLiteral(" refused: ") + LogError(result.exceptionOrNull()).text());
        }
        co_return false;
    }
    if (*result.dataOrNull())
        logLine(LogLevel::info, QStringLiteral("🔄 Download ") + QString::number(id) +
                                    QStringLiteral(" retry accepted (container=") +
                                    (container->isEmpty() ? QStringLiteral("default") : *container) +
                                    QStringLiteral(")"));
    co_return *result.dataOrNull();
}

QCoro::Task<bool> RetryRunner::retryWithFreshLink(DownloadEntity row) {
    const Lifetime life(m_running);
    const bool refreshed = co_await m_links.refresh(row);
    if (!life || !refreshed)
        co_return false;
    m_pending.retryTimers().cancelRetry(row.id);
    RetryRequest request;
    request.launch.manual = true;
    request.applyBackoff = false;
    request.askedByUser = false;
    co_return co_await retryDownload(row.id, request);
}

QCoro::Task<> RetryRunner::runLinkRefresh(DownloadEntity row) {
    const Lifetime life(this);
    m_recoveryRunning.insert(row.id);
    const Caught<bool> accepted = co_await caught(retryWithFreshLink(row));
    if (!life)
        co_return;
    m_recoveryRunning.remove(row.id);
    if (!accepted.dataOrThrow())
        m_host.recoveryFailed(row.id);
}

void RetryRunner::invalidateRecovery(qint64 id) {
    m_pending.invalidateRecovery(id);
    m_queue.dropParked(id);
}

QCoro::Task<Result<bool>> RetryRunner::admitRecovery(DownloadEntity row, Replay replay,
                                                           std::function<QCoro::Task<Result<std::monostate>>()> run,
                                                           RecoveryToken token) {
    // Unlike `life`, which ends at dispose, this follows the object itself.
    const Lifetime object(this);
    const Lifetime life(m_running);
    const qint64 id = row.id;
    const DownloadStatus status = row.status;
    const auto started = std::make_shared<bool>(false);
    const auto admitted = [this, object, id, status, run, started, token]() -> QCoro::Task<Result<std::monostate>> {
        if (!object)
            co_return Result<std::monostate>::success({});
        const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
        const Result<DownloadEntity> again = co_await store->getDownloadById(id);
        if (!object || !isCurrentRecovery(id, token) || m_queue.gateClosed(id) || again.isFailure() ||
            again.dataOrNull()->status != status)
            co_return Result<std::monostate>::success({});
        *started = true;
        co_return co_await run();
    };
    const auto limit = [life, this]() {
        return !life ? 1 : effectiveMaxConcurrent(m_deps.settings->settings().maxConcurrentDownloads);
    };
    const Result<bool> result =
        co_await m_deps.slotAdmission->runIfSlotAvailable(row, limit, m_host.downloads(), admitted);
    if (!life)
        co_return Result<bool>::success(false);
    const bool heldForUpdate = result.isFailure() && AppExceptionX::isHeldForUpdate(result.exceptionOrNull());
    if (result.isFailure() && !heldForUpdate) {
        if (isCurrentRecovery(id, token))
            m_pending.settle(id);
        co_return Result<bool>::failure(result.exceptionOrNull());
    }
    if (!isCurrentRecovery(id, token))
        co_return Result<bool>::success(false);
    if (!heldForUpdate && (*started || (*result.dataOrNull() && !m_queue.gateClosed(id)))) {
        m_pending.settle(id);
        co_return Result<bool>::success(*started);
    }
    // No free slot, the gate closed meanwhile or an update holds the start:
    // parked while the row keeps its status; the queue replays it when a
    // slot frees.
    const Result<DownloadEntity> again = co_await m_deps.store->getDownloadById(id);
    if (!object || !isCurrentRecovery(id, token) || again.isFailure() || again.dataOrNull()->status != status)
        co_return Result<bool>::success(false);
    m_queue.park(id, status, std::move(replay));
    logLine(LogLevel::warning,
            QStringLiteral("Recovery for ") + QString::number(id) + QStringLiteral(" is waiting for download admission."));
    if (heldForUpdate && !m_queue.gateClosed(id))
        m_queue.kick(std::chrono::milliseconds(100));
    co_return Result<bool>::success(!m_queue.gateClosed(id));
}

} // namespace korvel
