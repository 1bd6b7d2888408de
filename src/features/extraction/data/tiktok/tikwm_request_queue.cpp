#include "features/extraction/data/tiktok/tikwm_request_queue.h"

namespace korvel {

TikwmRequestQueue::TikwmRequestQueue(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers)
    : m_clock(std::move(clock))
    , m_timers(std::move(timers))
{
}

QCoro::Task<> TikwmRequestQueue::waitForSpacing()
{
    if (!m_lastEnd)
        co_return;
    const Microseconds wait = kSpacing - (m_clock->now() - *m_lastEnd);
    if (wait.count() > 0) {
        auto timers = m_timers;
        co_await timers->delay(wait);
    }
}

} // namespace korvel
