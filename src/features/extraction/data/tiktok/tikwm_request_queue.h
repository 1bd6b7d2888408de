#pragma once

#include "core/errors/result.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/providers/async_value.h"
#include "core/utils/async/hook_task.h"

#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// Every request of the application to the TikTok resolver service runs
// through one queue: one at a time, each starting at least 1,100 ms after
// the previous one settled. One instance serves the whole process.
class TikwmRequestQueue final : public std::enable_shared_from_this<TikwmRequestQueue> {
public:
    static constexpr Microseconds kSpacing = std::chrono::milliseconds(1100);

    TikwmRequestQueue(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers);

    template <class T> QCoro::Task<T> run(std::function<QCoro::Task<T>()> request)
    {
        auto previous = m_tail;
        auto mine = std::make_shared<AsyncValue<T>>(runAfter<T>(shared_from_this(), previous, std::move(request)));
        m_tail = std::make_shared<AsyncValue<bool>>(settled(mine));
        return mine->future();
    }

private:
    template <class T>
    static QCoro::Task<T> runAfter(std::shared_ptr<TikwmRequestQueue> self, std::shared_ptr<AsyncValue<bool>> previous,
                                   std::function<QCoro::Task<T>()> request)
    {
        if (previous && previous->isLoading()) {
            auto earlier = previous->future();
            co_await std::move(earlier);
        }
        co_await self->waitForSpacing();
        auto running = hookTask(std::move(request));
        Caught<T> outcome = co_await caught(std::move(running));
        self->m_lastEnd = self->m_clock->now();
        co_return std::move(outcome).dataOrThrow();
    }

    template <class T> static QCoro::Task<bool> settled(std::shared_ptr<AsyncValue<T>> request)
    {
        if (request->isLoading())
            co_await qCoro(&request->settled(), &FlightSignal::done);
        co_return true;
    }

    QCoro::Task<> waitForSpacing();

    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
    std::optional<Instant> m_lastEnd;
    std::shared_ptr<AsyncValue<bool>> m_tail;
};

} // namespace korvel
