#pragma once

#include "core/binaries/single_flight.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace korvel {

enum class AppUpdateCheckOutcome { updateAvailable, upToDate, failed };

// Paces the application's own update check: one right after start-up, then
// one every 900 s plus a fixed jitter after the end of the previous check.
class AppUpdateCheckCoordinator final {
public:
    using Check = std::function<QCoro::Task<AppUpdateCheckOutcome>()>;

    // Throws std::invalid_argument for a jitter outside 0..60 s.
    AppUpdateCheckCoordinator(Check check, std::chrono::seconds jitter, std::shared_ptr<TimerSource> timers);

    void start();
    QCoro::Task<AppUpdateCheckOutcome> checkNow();

private:
    QCoro::Task<AppUpdateCheckOutcome> runCheck();
    void schedule(std::chrono::seconds delay);

    Check m_check;
    std::chrono::seconds m_jitter;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_pending;
    SingleFlight<AppUpdateCheckOutcome> m_inFlight;
    LifetimeScope m_scope;
    bool m_started = false;
};

} // namespace korvel
