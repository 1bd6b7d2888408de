/*
 * Keeps, per row id, a retry timer and a recovery token that end separately: cancelling the timer
 * leaves the token, and clear() ends both.
 */
#include "features/download_runtime/domain/runtime/pending_recoveries.h"

#include "core/utils/required_port.h"

namespace korvel {

PendingRecoveries::PendingRecoveries(std::shared_ptr<TimerSource> timers, RuntimeLog log)
    : m_retryTimers(requiredPort(std::move(timers), "PendingRecoveries", "timer source"), std::move(log)) {}

void PendingRecoveries::cancelScheduled(qint64 id) {
    m_retryTimers.cancelRetry(id);
}

// Reuses the row's token while it has one. Tokens compare by pointer, so one made after a removal
// never equals one still held.
PendingRecoveries::Token PendingRecoveries::tokenFor(qint64 id) {
    auto found = m_tokens.find(id);
    if (found == m_tokens.end())
        found = m_tokens.insert(id, std::make_shared<const int>(0));
    return *found;
}

void PendingRecoveries::clear() {
    m_tokens.clear();
    m_retryTimers.cancelAll();
}

} // namespace korvel
