#pragma once

#include "features/extraction/domain/usecases/continue_test.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

class CircuitBreakerService;
class TimerSource;

// Holds an extraction back while its site's extraction breaker is open or
// probing, a step of a second at a time.
class SiteBreakerWait final {
public:
    // Both are required: a missing one throws std::invalid_argument naming it.
    SiteBreakerWait(std::shared_ptr<CircuitBreakerService> breaker, std::shared_ptr<TimerSource> timers);

    // True once the breaker of the URL's site lets the extraction run; false
    // when `canContinue` failed after a step. Before each step `onWaiting`
    // hears how many seconds the breaker still holds the site.
    QCoro::Task<bool> wait(QString url, ContinueTest canContinue,
                           std::function<void(int seconds)> onWaiting = {}) const;

private:
    std::shared_ptr<CircuitBreakerService> m_breaker;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace korvel
