#pragma once

#include "core/platform/timer_source.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QtGlobal>
#include <map>
#include <memory>
#include <optional>

namespace korvel {

// Keeps the timers of automatic retries: at most one pending retry per
// download, exponential back-off, at most three retries. It only waits and
// calls back; whether and how to retry is the caller's decision.
class RetrySchedulerService final {
public:
    static constexpr int maxRetries = 3;
    static constexpr std::chrono::seconds baseDelay{30};
    using Callback = std::function<void(qint64 downloadId)>;

    explicit RetrySchedulerService(std::shared_ptr<TimerSource> timers, RuntimeLog log = {});

    void scheduleRetry(int retryCount, qint64 downloadId, Callback callback,
                       std::optional<Microseconds> exactDelay = {}, std::optional<Microseconds> minimumDelay = {});
    static Microseconds getBackoffDuration(int retryCount);
    void cancelRetry(qint64 downloadId);
    bool hasPendingRetry(qint64 downloadId) const;
    void cancelAll();

private:
    std::shared_ptr<TimerSource> m_timers;
    RuntimeLog m_log;
    std::map<qint64, std::unique_ptr<TimerSource::Handle>> m_pending;
};

} // namespace korvel
