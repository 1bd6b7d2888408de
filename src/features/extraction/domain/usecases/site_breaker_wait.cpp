/*
 * Polls a site's circuit breaker in steps of one second until it no longer holds the site back.
 * Each turn reads the state afresh, so the reported hold is an estimate for the listener and does
 * not set the length of the sleep.
 */
#include "features/extraction/domain/usecases/site_breaker_wait.h"

#include "core/platform/timer_source.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr auto kBreakerStep = std::chrono::seconds(1);

} // namespace

SiteBreakerWait::SiteBreakerWait(std::shared_ptr<CircuitBreakerService> breaker,
                                 std::shared_ptr<TimerSource> timers)
    : m_breaker(requiredPort(std::move(breaker), "SiteBreakerWait", "CircuitBreakerService"))
    , m_timers(requiredPort(std::move(timers), "SiteBreakerWait", "TimerSource")) {}

QCoro::Task<bool> SiteBreakerWait::wait(QString url, ContinueTest canContinue,
                                        std::function<void(int seconds)> onWaiting) const {
    // Held: the wait may outlive whoever asked for it.
    const std::shared_ptr<CircuitBreakerService> breaker = m_breaker;
    const std::shared_ptr<TimerSource> timers = m_timers;
    const QString key = PlatformDetector::circuitKey(url);
    while (true) {
        const CircuitBreakerState state = breaker->getState(key);
        int hold = 0;
        if (state == CircuitBreakerState::open) {
            // The remaining cooldown is raised to at least 1 and one more second is added: 30 left
            // is reported as 31 and 0 left as 2, so an open breaker never yields the 0 that ends
            // the wait.
            hold = std::max(breaker->getRemainingCooldownSeconds(key), 1) + 1;
        } else if (state == CircuitBreakerState::halfOpen && breaker->hasHalfOpenProbeInFlight(key)) {
            hold = 5;
        }
        if (hold == 0) {
            co_return true;
        }
        if (onWaiting) {
            onWaiting(hold);
        }
        auto waiting = timers->delay(Microseconds(kBreakerStep));
        co_await std::move(waiting);
        // Tested after a step only; a breaker that is free at first gives true without asking.
        if (!canContinueNow(canContinue)) {
            co_return false;
        }
    }
}

} // namespace korvel
