#pragma once

#include "core/platform/timer_source.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/domain/runtime/download_removal_ports.h"
#include "features/download_runtime/domain/runtime/retry_scheduler_service.h"

#include <QHash>
#include <memory>

namespace korvel {

// The automatic retries waiting on their timers and the recoveries under way,
// one record per row, owned by the container below every screen: the retries
// keep them, and removing a download ends them whether or not a downloads
// view is open.
class PendingRecoveries final : public ScheduledRetries, public RowRecoveries {
public:
    // The identity of the newest recovery request of a row; a step holding
    // an older one stops at its next check.
    using Token = std::shared_ptr<const int>;

    explicit PendingRecoveries(std::shared_ptr<TimerSource> timers, RuntimeLog log = {});

    // The back-off timers of the automatic retries.
    RetrySchedulerService& retryTimers() { return m_retryTimers; }
    const RetrySchedulerService& retryTimers() const { return m_retryTimers; }
    void cancelScheduled(qint64 id) override;

    Token tokenFor(qint64 id);
    bool isCurrent(qint64 id, const Token& token) const { return m_tokens.value(id) == token; }
    // The row's recovery ended on its own.
    void settle(qint64 id) { m_tokens.remove(id); }
    // A newer request ends the row's recovery.
    void invalidateRecovery(qint64 id) override { m_tokens.remove(id); }

    // Every timer and recovery ends (the retries stopped).
    void clear();

private:
    RetrySchedulerService m_retryTimers;
    QHash<qint64, Token> m_tokens;
};

} // namespace korvel
