#pragma once

#include "core/providers/async_value.h"
#include "core/utils/process/process_errors.h"

namespace korvel {

template <class T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit, std::shared_ptr<TimerSource> timers)
{
    AsyncValue<T> outcome(std::move(task));
    if (outcome.isLoading()) {
        FlightSignal wake;
        QObject::connect(&outcome.settled(), &FlightSignal::done, &wake, &FlightSignal::done);
        auto timeout = timers->singleShot(limit, [&wake] { Q_EMIT wake.done(); });
        co_await qCoro(&wake, &FlightSignal::done);
        timeout->cancel();
    }
    if (outcome.isLoading())
        throw ProcessTimeoutException(limit);
    auto result = outcome.future();
    co_return co_await std::move(result);
}

template <class T>
QCoro::Task<T> boundedActivityProbe(QCoro::Task<T> probe, bool requireAuthoritative,
                                    std::shared_ptr<TimerSource> timers)
{
    if (requireAuthoritative)
        co_return co_await std::move(probe);
    auto bounded = withTimeLimit(std::move(probe), std::chrono::seconds(2), std::move(timers));
    co_return co_await std::move(bounded);
}

} // namespace korvel
