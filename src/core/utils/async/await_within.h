#pragma once

#include "core/errors/result.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/latch.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

namespace detail {
template <class T>
struct AwaitWithinState {
    // None until the task ends.
    std::optional<Caught<T>> outcome;
    Latch done;
};

template <class T>
QCoro::Task<> driveAwaitWithin(std::shared_ptr<AwaitWithinState<T>> state, QCoro::Task<T> task)
{
    state->outcome = co_await caught(std::move(task));
    state->done.open();
}
} // namespace detail

// The task's value, or none when `limit` passes first. Only the wait ends
// then: the task itself runs on to its own end.
template <class T>
QCoro::Task<std::optional<T>> awaitWithin(TimerSource& timers, Microseconds limit, QCoro::Task<T> task)
{
    auto state = std::make_shared<detail::AwaitWithinState<T>>();
    detach(detail::driveAwaitWithin(state, std::move(task)), &state->done);
    const std::weak_ptr<detail::AwaitWithinState<T>> weak = state;
    const std::unique_ptr<TimerSource::Handle> deadline = timers.singleShot(limit, [weak] {
        if (const auto waiting = weak.lock())
            waiting->done.open();
    });
    co_await state->done.wait();
    if (!state->outcome)
        co_return std::nullopt;
    co_return std::move(*state->outcome).dataOrThrow();
}

} // namespace korvel
