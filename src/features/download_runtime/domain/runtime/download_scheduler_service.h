#pragma once

#include "core/platform/timer_source.h"

#include <QObject>
#include <exception>
#include <memory>
#include <optional>

namespace korvel {

// One re-arming timer that runs the application's due work and sleeps until
// the next due time. A wake during a run causes exactly one run after it;
// a failing run is retried 30 s later.
class DownloadSchedulerService final : public std::enable_shared_from_this<DownloadSchedulerService> {
public:
    static constexpr std::chrono::seconds fallbackDelay{30};
    // Runs the due work; gives the next due time, or none to sleep until woken.
    using DueWork = std::function<QCoro::Task<std::optional<Instant>>()>;
    using ErrorCallback = std::function<void(std::exception_ptr error)>;

    DownloadSchedulerService(std::shared_ptr<TimerSource> timers, std::shared_ptr<const Clock> clock,
                             ErrorCallback onError);

    void start(DueWork task);
    void wake();
    void stop();

private:
    void arm(Microseconds delay, int generation);
    QCoro::Task<> runAndRearm(int generation);

    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<const Clock> m_clock;
    ErrorCallback m_onError;
    std::unique_ptr<TimerSource::Handle> m_timer;
    DueWork m_task;
    bool m_running = false;
    bool m_inFlight = false;
    bool m_wakeRequested = false;
    int m_generation = 0;
    // Runs started by a timer belong to this context.
    QObject m_context;
};

} // namespace korvel
