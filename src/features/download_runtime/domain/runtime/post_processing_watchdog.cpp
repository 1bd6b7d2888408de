/*
 * Runs two timer-driven guards: one counts idle ticks until a timeout, the other delays an action
 * until triggers stop. Both treat a held timer handle as the armed state and disarm by resetting
 * it.
 */
#include "features/download_runtime/domain/runtime/post_processing_watchdog.h"

namespace korvel {

PostProcessingWatchdog::PostProcessingWatchdog(TimerSource& timers, Microseconds timeout,
                                               std::function<bool()> queued, std::function<void()> onTimeout,
                                               std::function<std::optional<Instant>()> progress)
    : m_timeout(timeout)
    , m_queued(std::move(queued))
    , m_onTimeout(std::move(onTimeout))
    , m_progress(std::move(progress))
{
    m_timer = timers.periodic(tickInterval, [this] { onTick(); });
}

void PostProcessingWatchdog::cancel()
{
    m_timer.reset();
}

bool PostProcessingWatchdog::isQueued() const
{
    // A query that throws counts as not queued, so idle time goes on adding up.
    try {
        return m_queued && m_queued();
    } catch (...) {
        return false;
    }
}

std::optional<Instant> PostProcessingWatchdog::progressTime() const
{
    try {
        return m_progress ? m_progress() : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

void PostProcessingWatchdog::onTick()
{
    // A queued tick neither adds to the idle time nor resets it.
    if (!m_timer || isQueued())
        return;
    const auto progress = progressTime();
    // Any instant different from the last one counts as progress, even an earlier one.
    if (progress && progress != m_lastProgress) {
        m_lastProgress = progress;
        m_idle = Microseconds::zero();
        return;
    }
    m_idle += tickInterval;
    // Idle time grows in whole ticks: a 12 s timeout fires on the third idle tick, at 15 s.
    if (m_idle >= m_timeout) {
        m_timer.reset();
        // The local copy lets the callback destroy this watchdog while it runs.
        const auto onTimeout = m_onTimeout;
        onTimeout();
    }
}

BoundedDebounce::BoundedDebounce(TimerSource& timers, Microseconds quietPeriod, Microseconds maximumWait,
                                 std::function<void()> action)
    : m_timers(timers)
    , m_quietPeriod(quietPeriod)
    , m_maximumWait(maximumWait)
    , m_action(std::move(action))
{
}

void BoundedDebounce::trigger()
{
    m_quietTimer = m_timers.singleShot(m_quietPeriod, [this] { onQuiet(); });
    // Later triggers restart the quiet timer but not this one, which bounds the wait.
    if (!m_maxWaitTimer)
        m_maxWaitTimer = m_timers.singleShot(m_maximumWait, [this] { onMaxWait(); });
}

void BoundedDebounce::cancel()
{
    m_quietTimer.reset();
    m_maxWaitTimer.reset();
}

void BoundedDebounce::onQuiet()
{
    cancel();
    m_action();
}

void BoundedDebounce::onMaxWait()
{
    // The quiet timer stays armed, so the action runs again once the burst ends.
    m_maxWaitTimer.reset();
    m_action();
}

} // namespace korvel
