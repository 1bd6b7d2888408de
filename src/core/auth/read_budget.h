#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/async_value.h"

#include <optional>

namespace korvel {

// Waits for a read at most `budget`: its value, or none once the budget ran
// out. The read is not cancelled; a late result is dropped. Errors of the
// read pass unchanged.
template <class T>
QCoro::Task<std::optional<T>> withinReadBudget(QCoro::Task<T> read, TimerSource& timers, Microseconds budget)
{
    AsyncValue<T> outcome(std::move(read));
    if (outcome.isLoading()) {
        // Deleted later: the signal that resumes this coroutine is still
        // being emitted when the coroutine leaves this scope.
        const std::shared_ptr<FlightSignal> either(new FlightSignal, [](FlightSignal* s) { s->deleteLater(); });
        QObject::connect(&outcome.settled(), &FlightSignal::done, either.get(), &FlightSignal::done);
        const auto timer = timers.singleShot(budget, [either] { Q_EMIT either->done(); });
        co_await qCoro(either.get(), &FlightSignal::done);
    }
    if (outcome.isLoading())
        co_return std::nullopt;
    auto joining = outcome.future();
    co_return co_await std::move(joining);
}

} // namespace korvel
