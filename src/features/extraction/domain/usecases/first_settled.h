#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/async_value.h"

#include <QCoroSignal>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

// Resumes once any of the values has settled, or when the limit has run out.
// True when one has settled.
template <class T>
QCoro::Task<bool> waitForFirstSettled(std::vector<std::shared_ptr<AsyncValue<T>>> values, TimerSource& timers,
                                      std::optional<Microseconds> limit = {})
{
    const auto anySettled = [&values] {
        for (const auto& value : values) {
            if (!value->isLoading())
                return true;
        }
        return false;
    };
    if (anySettled())
        co_return true;
    auto wake = std::make_shared<FlightSignal>();
    for (const auto& value : values) {
        QObject::connect(&value->settled(), &FlightSignal::done, wake.get(),
                         [signal = wake.get()] { Q_EMIT signal->done(); });
    }
    std::unique_ptr<TimerSource::Handle> timer;
    if (limit) {
        timer = timers.singleShot(*limit, [weak = std::weak_ptr<FlightSignal>(wake)] {
            if (const auto signal = weak.lock())
                Q_EMIT signal->done();
        });
    }
    co_await qCoro(wake.get(), &FlightSignal::done);
    co_return anySettled();
}

} // namespace korvel
