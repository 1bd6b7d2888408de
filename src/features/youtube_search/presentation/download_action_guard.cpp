/*
 * Runs an action at most once per cooldown window by pairing a busy flag with a single-shot timer.
 */
#include "features/youtube_search/presentation/download_action_guard.h"

namespace korvel {

DownloadActionGuard::DownloadActionGuard(std::shared_ptr<TimerSource> timers, Microseconds cooldown)
    : m_timers(std::move(timers))
    , m_cooldown(cooldown) {}

bool DownloadActionGuard::tryRun(const std::function<void()>& action,
                                 std::function<void(bool busy)> onBusyChanged) {
    if (m_busy)
        return false;
    m_busy = true;
    onBusyChanged(true);
    // The timer is set before the action runs, so the catch block must drop it, or it would report
    // the end of the window a second time.
    m_resetTimer = m_timers->singleShot(m_cooldown, [this, onBusyChanged] {
        m_busy = false;
        onBusyChanged(false);
    });
    try {
        action();
    } catch (...) {
        m_resetTimer.reset();
        m_busy = false;
        onBusyChanged(false);
        throw;
    }
    return true;
}

void DownloadActionGuard::dispose() {
    m_resetTimer.reset();
}

} // namespace korvel
