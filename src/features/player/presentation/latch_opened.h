#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/async_value.h"
#include "core/utils/process/latch.h"

#include <QCoroTask>
#include <chrono>
#include <memory>
#include <qcorosignal.h>

namespace korvel {

// Waits until the latch opens, at most for the limit; true when it opened.
// The latch is kept alive meanwhile. Either way the wait ends whole: a wait
// on the latch left running past the limit would stay suspended, with its
// frame, until someone opened a latch that nobody else holds.
inline QCoro::Task<bool> latchOpenedWithin(std::shared_ptr<Latch> latch, std::chrono::milliseconds limit,
                                           std::shared_ptr<TimerSource> timers) {
    if (latch->isOpen())
        co_return true;
    FlightSignal wake;
    QObject::connect(latch.get(), &Latch::opened, &wake, &FlightSignal::done);
    auto timeout = timers->singleShot(limit, [&wake] { Q_EMIT wake.done(); });
    co_await qCoro(&wake, &FlightSignal::done);
    timeout->cancel();
    co_return latch->isOpen();
}

} // namespace korvel
