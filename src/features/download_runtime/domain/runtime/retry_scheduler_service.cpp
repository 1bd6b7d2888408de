/*
 * Holds at most one pending retry timer per download and calls back when it fires. The map of
 * timer handles is the whole state: an entry means a retry is waiting, and erasing it cancels that
 * retry.
 */
#include "features/download_runtime/domain/runtime/retry_scheduler_service.h"

#include <algorithm>

namespace korvel {

RetrySchedulerService::RetrySchedulerService(std::shared_ptr<TimerSource> timers, RuntimeLog log)
    : m_timers(std::move(timers))
    , m_log(std::move(log))
{
}

Microseconds RetrySchedulerService::getBackoffDuration(int retryCount)
{
    // Counts beyond the ceiling are refused before this is used; clamp so the
    // shift can never overflow.
    const int exponent = std::clamp(retryCount, 0, 30);
    // The delay doubles with each retry: count 0 gives the base delay, count 3 eight times it.
    return std::chrono::duration_cast<Microseconds>(baseDelay) * (qint64(1) << exponent);
}

void RetrySchedulerService::scheduleRetry(int retryCount, qint64 downloadId, Callback callback,
                                          std::optional<Microseconds> exactDelay,
                                          std::optional<Microseconds> minimumDelay)
{
    // The refusal comes before cancelRetry, so it leaves a timer already pending for the row in
    // place, and the callback passed here is not called.
    if (retryCount >= maxRetries) {
        if (m_log)
            m_log(LogLevel::warning, QStringLiteral("⚠️ [Retry] Download %1 exceeded max retries (%2)")
                                         .arg(downloadId)
                                         .arg(maxRetries));
        return;
    }
    cancelRetry(downloadId);
    const Microseconds backoff = getBackoffDuration(retryCount);
    Microseconds delay = backoff;
    // An exact delay replaces the back-off even when shorter, and the minimum is then ignored. A
    // minimum can only lengthen: with 8 s of back-off, 20 s gives 20 s and 3 s gives 8 s.
    if (exactDelay)
        delay = *exactDelay;
    else if (minimumDelay)
        delay = std::max(backoff, *minimumDelay);
    if (m_log)
        m_log(LogLevel::info, QStringLiteral("⏳ [Retry] Scheduling download %1 retry %2/%3 in %4s")
                                  .arg(downloadId)
                                  .arg(retryCount + 1)
                                  .arg(maxRetries)
                                  .arg(std::chrono::duration_cast<std::chrono::seconds>(delay).count()));
    m_pending[downloadId] = m_timers->singleShot(delay, [this, downloadId, callback = std::move(callback)] {
        // Forget the timer first so the callback may schedule the next retry.
        auto keepCallback = callback;
        m_pending.erase(downloadId);
        keepCallback(downloadId);
    });
}

void RetrySchedulerService::cancelRetry(qint64 downloadId)
{
    m_pending.erase(downloadId);
}

bool RetrySchedulerService::hasPendingRetry(qint64 downloadId) const
{
    return m_pending.contains(downloadId);
}

void RetrySchedulerService::cancelAll()
{
    m_pending.clear();
}

} // namespace korvel
