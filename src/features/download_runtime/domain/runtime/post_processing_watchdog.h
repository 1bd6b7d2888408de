#pragma once

#include "core/platform/timer_source.h"

#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// Ends a post-processing step that has made no progress for longer than its
// timeout. Waiting for an output permit is not idle time.
class PostProcessingWatchdog final {
public:
    static constexpr std::chrono::seconds tickInterval{5};

    PostProcessingWatchdog(TimerSource& timers, Microseconds timeout, std::function<bool()> queued,
                           std::function<void()> onTimeout,
                           std::function<std::optional<Instant>()> progress = {});
    PostProcessingWatchdog(const PostProcessingWatchdog&) = delete;
    PostProcessingWatchdog& operator=(const PostProcessingWatchdog&) = delete;

    void cancel();

private:
    void onTick();
    bool isQueued() const;
    std::optional<Instant> progressTime() const;

    Microseconds m_timeout;
    std::function<bool()> m_queued;
    std::function<void()> m_onTimeout;
    std::function<std::optional<Instant>()> m_progress;
    Microseconds m_idle{0};
    std::optional<Instant> m_lastProgress;
    std::unique_ptr<TimerSource::Handle> m_timer;
};

// Runs an action once a burst of triggers has been quiet for a while, but no
// later than a maximum wait after the first trigger of the burst.
class BoundedDebounce final {
public:
    BoundedDebounce(TimerSource& timers, Microseconds quietPeriod, Microseconds maximumWait,
                    std::function<void()> action);

    void trigger();
    void cancel();

private:
    void onQuiet();
    void onMaxWait();

    TimerSource& m_timers;
    Microseconds m_quietPeriod;
    Microseconds m_maximumWait;
    std::function<void()> m_action;
    std::unique_ptr<TimerSource::Handle> m_quietTimer;
    std::unique_ptr<TimerSource::Handle> m_maxWaitTimer;
};

} // namespace korvel
