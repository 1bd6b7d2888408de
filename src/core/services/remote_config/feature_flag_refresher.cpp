/*
 * Runs the given refresh at a fixed interval, one at a time, from start until stop or destruction;
 * the first run comes after one interval.
 */
#include "core/services/remote_config/feature_flag_refresher.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QPointer>

namespace korvel {

FeatureFlagRefresher::FeatureFlagRefresher(std::function<QCoro::Task<>()> refresh, std::shared_ptr<TimerSource> timers,
                                           QObject* parent)
    : QObject(parent)
    , m_refresh(std::move(refresh))
    , m_timers(std::move(timers))
{
}

void FeatureFlagRefresher::start()
{
    m_timer.reset();
    const Lifetime life(this);
    m_timer = m_timers->periodic(kInterval, [this, life] {
        if (life)
            detach(tick(), this);
    });
}

void FeatureFlagRefresher::stop()
{
    m_timer.reset();
}

QCoro::Task<> FeatureFlagRefresher::tick()
{
    // A tick that falls into a running refresh is dropped, not queued.
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    const Lifetime life(this);
    try {
        // The copy keeps the function and its captures alive across the wait, even if this object
        // is destroyed.
        auto refresh = m_refresh;
        auto running = refresh();
        co_await std::move(running);
    } catch (...) {
        // A failed refresh keeps the last switches.
    }
    if (life)
        m_refreshing = false;
}

} // namespace korvel
