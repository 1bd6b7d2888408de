// Scheduled automatic retries of the downloads notifier and the retry path
// that automatic and user retries share.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/url/platform_detector.h"
#include "features/downloads/domain/runtime/download_slot_admission_service.h"
#include "features/downloads/domain/runtime/retry_scheduler_service.h"
#include "features/downloads/domain/runtime/youtube_attempt_policy.h"
#include "features/downloads/domain/state/queue_selection.h"

#include <QPointer>

namespace korvel {

using namespace std::chrono_literals;

namespace {

// A row from the companion browser on YouTube is never retried on a timer.
bool isStrictBrowserYouTubeDownload(const DownloadEntity& row) {
    return row.browserIntentId.has_value() && row.platform.trimmed().toLower() == QLatin1String("youtube");
}

// Counts per row. Waits 0 to 9 honour the breaker's hold; when the retry comes due with 10 waits
// already noted, onRetryDue starts it even if the breaker still asks to wait.
constexpr int maxBreakerRetryWaits = 10;

} // namespace

// The cheap refusals run first: automatic retry switched off, a one-shot browser post, or the
// retry count at its limit. Only then is the process policy asked about the download method and
// error code.
bool DownloadsNotifier::scheduledRetryApplies(const DownloadEntity& row, DownloadErrorCode code) const {
    if (!m_deps.settings().autoRetryEnabled || row.isOneShotBrowserPost() ||
        row.retryCount >= RetrySchedulerService::maxRetries)
        return false;
    const bool strict = isStrictBrowserYouTubeDownload(row);
    return !strict &&
           YtDlpProcessPolicy::allowsScheduledRetry(row.downloadMethod, code, strict,
                                                    YtDlpProcessPolicy::isYouTubeRow(row.platform, row.url));
}

void DownloadsNotifier::scheduleAutomaticRetry(const DownloadEntity& row,
                                               std::optional<Microseconds> minimumDelay) {
    // A newly scheduled retry starts with a full allowance of breaker waits, whatever an earlier
    // failure of the same row used up.
    m_breakerRetryWaits.remove(row.id);
    m_retryScheduler->scheduleRetry(
        row.retryCount, row.id,
        [this, row](qint64) {
            if (!m_disposed)
                onRetryDue(row);
        },
        std::nullopt, minimumDelay);
}

// An empty result means the retry may go now, a value is how long to wait. The call is not a pure
// query: in the half-open state a go-ahead also reserves the probe for this circuit key, so call
// it once per dispatch decision.
std::optional<std::chrono::seconds> DownloadsNotifier::automaticRetryBreakerHold(const DownloadEntity& row) {
    if (!m_deps.breaker)
        return std::nullopt;
    const QString key = PlatformDetector::circuitKey(row.url);
    const CircuitBreakerState circuit = m_deps.breaker->getState(key);
    const Instant now = m_deps.clock->now();
    // Reservations leave this map by age here, so the purge must precede the lookup below. One
    // made at second 0 still blocks at second 4 and is gone at second 5; without the purge a key
    // would stay busy after its probe.
    m_breakerProbeAdmissions.removeIf([now](const auto& entry) { return entry.value() <= now - 5s; });
    const bool probeBusy =
        m_deps.breaker->hasHalfOpenProbeInFlight(key) || m_breakerProbeAdmissions.contains(key);
    const auto hold =
        breakerDispatchHold(probeBusy, m_deps.breaker->getRemainingCooldownSeconds(key), circuit);
    // The breaker may not yet know of a probe that was just let through. Noting it here makes a
    // second row with the same circuit key see a busy probe when it comes due moments later.
    if (!hold && circuit == CircuitBreakerState::halfOpen)
        m_breakerProbeAdmissions.insert(key, now);
    return hold;
}

void DownloadsNotifier::onRetryDue(const DownloadEntity& row) {
    const auto hold = automaticRetryBreakerHold(row);
    const int waits = m_breakerRetryWaits.value(row.id, 0);
    if (!hold || waits >= maxBreakerRetryWaits) {
        m_breakerRetryWaits.remove(row.id);
        detach(runAutomaticRetry(row.id), this);
        return;
    }
    // Waiting for the breaker is counted here and not in the row's retryCount, which is passed on
    // unchanged below. A long platform outage therefore does not use up the row's own retries.
    m_breakerRetryWaits.insert(row.id, waits + 1);
    logLine(LogLevel::info, QStringLiteral("Automatic retry of download ") + QString::number(row.id) +
                                QStringLiteral(" waits ") + QString::number(hold->count()) +
                                QStringLiteral("s for its platform circuit breaker"));
    m_retryScheduler->scheduleRetry(
        row.retryCount, row.id,
        [this, row](qint64) {
            if (!m_disposed)
                onRetryDue(row);
        },
        *hold);
}

// Takes only the id, because the row captured by the timer may be outdated by now. The current
// state decides: a row that was removed or is no longer failed is left alone.
QCoro::Task<> DownloadsNotifier::runAutomaticRetry(qint64 id) {
    QPointer<DownloadsNotifier> self(this);
    const auto current = std::find_if(state().downloads.cbegin(), state().downloads.cend(),
                                      [id](const DownloadEntity& row) { return row.id == id; });
    if (current == state().downloads.cend() || current->status != DownloadStatus::failed) {
        logLine(LogLevel::info, QStringLiteral("Automatic retry of download ") + QString::number(id) +
                                    QStringLiteral(" skipped: the row is ") +
                                    (current == state().downloads.cend() ? QStringLiteral("gone")
                                                                         : toString(current->status)));
        co_return;
    }
    // While the id is in this set, hasPendingAutomaticFailureRecovery reports the recovery as
    // under way. Each way out below must remove it, including the exception path, or the row would
    // count as recovering for good.
    m_recoveryRunning.insert(id);
    bool accepted = false;
    try {
        accepted = co_await retryDownload(id, false, true);
    } catch (...) {
        if (self)
            self->m_recoveryRunning.remove(id);
        throw;
    }
    if (!self)
        co_return;
    m_recoveryRunning.remove(id);
    // A retry parked for a slot counts as accepted, so the failure is passed on only when the
    // retry was really refused.
    if (!accepted)
        notifyTerminalAfterFailedRecovery(id);
}

void DownloadsNotifier::noteRetrySource(qint64 id, RetrySource source, std::optional<QString> adviceId) {
    m_retrySources.insert(id, RetryNote{std::move(adviceId), source});
}

QCoro::Task<bool> DownloadsNotifier::retryDownloadAccepted(qint64 id) {
    if (m_disposed)
        co_return false;
    // A user's retry earns a new link refresh, unless an automatic recovery
    // of the row is still under way.
    if (!hasPendingAutomaticFailureRecovery(id))
        m_cdnRefreshUsed.remove(id);
    // Must come after the check above, which asks the scheduler for a pending retry. Cancelled
    // first, a retry waiting on its timer would no longer count as a recovery and the row would
    // gain a link refresh too early.
    m_retryScheduler->cancelRetry(id);
    co_return co_await retryDownload(id, true, false);
}

// A recovery can be in one of several stages: waiting on its timer, running, being replayed from
// the parking list, or still parked there. Checking one stage alone would miss a row that has
// moved on to the next.
bool DownloadsNotifier::hasPendingAutomaticFailureRecovery(qint64 id) const {
    return m_retryScheduler->hasPendingRetry(id) || m_recoveryRunning.contains(id) ||
           m_replaying.contains(id) ||
           std::any_of(m_waitingReplays.cbegin(), m_waitingReplays.cend(),
                       [id](const auto& entry) { return entry.first == id; });
}

QCoro::Task<bool> DownloadsNotifier::retryDownload(qint64 id, bool manual, bool applyBackoff,
                                                   std::optional<bool> askedByUser) {
    QPointer<DownloadsNotifier> self(this);
    // A note left beforehand by a caller wins. Otherwise askedByUser decides the source and manual
    // is the fallback; askedByUser does not change how the retry itself runs.
    if (!m_retrySources.contains(id))
        noteRetrySource(id, askedByUser.value_or(manual) ? RetrySource::row : RetrySource::automatic);
    const bool accepted = co_await retryDownloadAdmitted(id, manual, applyBackoff);
    // The note is dropped only when nothing will use it. A parked row keeps it, since its replay
    // comes back through this method and must find the original source.
    if (self && !accepted && !isParked(id))
        m_retrySources.remove(id);
    co_return accepted;
}

// True means the retry was launched or is parked for a slot, false that it was refused. After each
// co_await the notifier may be gone or disposed, so self is tested before any member is touched.
QCoro::Task<bool> DownloadsNotifier::retryDownloadAdmitted(qint64 id, bool manual, bool applyBackoff) {
    QPointer<DownloadsNotifier> self(this);
    if (gateClosed())
        co_return false;
    if (std::any_of(m_waitingReplays.cbegin(), m_waitingReplays.cend(),
                    [id](const auto& entry) { return entry.first == id; }))
        co_return true;
    if (m_retryAdmissions.contains(id)) {
        logLine(LogLevel::info,
                QStringLiteral("Duplicate retry dispatch ignored for download ") + QString::number(id));
        co_return false;
    }
    // No co_await lies between the lookup and this insert, so two calls on the same thread cannot
    // both pass for one id.
    m_retryAdmissions.insert(id);
    // The destructor frees the id on each exit from here on, be it a co_return or an exception,
    // and goes through QPointer because the coroutine can outlive the notifier.
    struct Leave {
        QPointer<DownloadsNotifier> self;
        qint64 id;
        ~Leave() {
            if (self)
                self->m_retryAdmissions.remove(id);
        }
    } leave{self, id};

    const QString label =
        (manual ? QStringLiteral("manual retry ") : QStringLiteral("automatic retry ")) + QString::number(id);
    const bool networkAllowed = co_await networkAllowsDispatch(label, manual);
    if (!self || m_disposed || !networkAllowed)
        co_return false;
    const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(id);
    if (!self || m_disposed)
        co_return false;
    if (read.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Download ") + QString::number(id) +
                                     QStringLiteral(" retry blocked because its record could not be read"));
        publish(DownloadsState::Change::showing(userTextOf(read.exceptionOrNull())));
        co_return false;
    }
    const DownloadEntity row = *read.dataOrNull();
    // The delay doubles with the retry count: count 0 gives 1 second, count 3 gives 8 seconds,
    // plus the random milliseconds. The clamp keeps the shift within 0 to 20, so a negative or
    // huge count cannot make it invalid.
    if (applyBackoff) {
        // Spreads retries that fell due together so they do not hit the site at once.
        const auto backoff = std::chrono::seconds(1LL << std::clamp(row.retryCount, 0, 20)) +
                             std::chrono::milliseconds(m_deps.random ? m_deps.random(1000) : 0);
        co_await m_deps.timers->delay(backoff);
        if (!self || m_disposed)
            co_return false;
    }

    // A coroutine lambda reads its captures from the closure object, not from its own frame. Held
    // in a named local, the closure lives on while the admission below is awaited.
    const auto start = [self, row, manual]() -> QCoro::Task<Result<std::monostate>> {
        if (!self)
            co_return Result<std::monostate>::failure(
                AppException::download(QStringLiteral("Downloads are closing.")));
        const Result<QString> launched = co_await self->m_deps.launcher->retry(row, manual);
        if (launched.isFailure())
            co_return Result<std::monostate>::failure(launched.exceptionOrNull());
        co_return Result<std::monostate>::success({});
    };
    // Passed as a function so that the setting is read when the limit is asked for, not when the
    // retry began.
    const auto limit = [self]() {
        return !self || self->m_disposed
                   ? 1
                   : effectiveMaxConcurrent(self->m_deps.settings().maxConcurrentDownloads);
    };
    // Three outcomes: a failure means the launch or admission went wrong, false that no slot was
    // free, true that the retry was started.
    const Result<bool> admitted =
        co_await m_deps.slotAdmission->runIfSlotAvailable(row, limit, state().downloads, start);
    if (!self || m_disposed)
        co_return false;
    if (admitted.isFailure()) {
        if (manual)
            publish(DownloadsState::Change::showing(userTextOf(admitted.exceptionOrNull())));
        co_return false;
    }
    if (!*admitted.dataOrNull()) {
        // The replay keeps the manual flag but asks for no backoff, as that delay has already been
        // served. Parking falls through to the true result below.
        parkForSlot(id, row.status, [self, id, manual]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->retryDownload(id, manual, false);
        });
    }
    co_return true;
}

bool DownloadsNotifier::shouldRefreshDirectCdnAfterFailure(const DownloadEntity& row, DownloadErrorCode code) const {
    // One refresh per row: the mark stays until a user's retry clears it in retryDownloadAccepted.
    // Without a source page address there is nothing to fetch a new link from.
    if (m_cdnRefreshUsed.contains(row.id) || row.sourceUrl.isEmpty())
        return false;
    if (row.downloadMethod == DownloadMethod::direct)
        return code == DownloadErrorCode::accessDenied;
    if (row.downloadMethod != DownloadMethod::ytdlp)
        return false;
    // The callback may be unset, so it is tested before the call; without it no row is treated as
    // a browser session.
    const auto& sessionIntent = m_deps.linkSources.isBrowserSessionIntentId;
    if (row.browserIntentId && sessionIntent && sessionIntent(*row.browserIntentId))
        return false;
    // For a yt-dlp row the refresh applies only if the source page belongs to no known platform
    // and differs from the download address.
    return PlatformDetector::detectPlatform(row.sourceUrl) == VideoPlatform::unknown && row.sourceUrl != row.url &&
           (code == DownloadErrorCode::accessDenied || code == DownloadErrorCode::videoNotFound ||
            code == DownloadErrorCode::extractorOutdated);
}

// Takes the row by value, since a reference could dangle once the coroutine suspends. The
// bookkeeping mirrors runAutomaticRetry: marked as recovering, unmarked on each exit while the
// notifier lives, and reported if refused.
QCoro::Task<> DownloadsNotifier::runLinkRefresh(DownloadEntity row) {
    QPointer<DownloadsNotifier> self(this);
    m_recoveryRunning.insert(row.id);
    bool accepted = false;
    try {
        accepted = co_await refreshCdnUrlAndRetry(row);
    } catch (...) {
        if (self)
            m_recoveryRunning.remove(row.id);
        throw;
    }
    if (!self)
        co_return;
    m_recoveryRunning.remove(row.id);
    if (!accepted)
        notifyTerminalAfterFailedRecovery(row.id);
}

} // namespace korvel
