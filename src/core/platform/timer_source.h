#pragma once

#include "core/platform/clock.h"

#include <QCoroTask>
#include <coroutine>
#include <functional>
#include <memory>

namespace korvel {

// Delays and periodic work come from a timer source, so tests can run
// time-driven code without waiting.
class TimerSource {
public:
    using Callback = std::function<void()>;

    // Cancels its timer when cancelled or destroyed.
    class Handle {
    public:
        virtual ~Handle() = default;
        virtual void cancel() = 0;
    };

    virtual ~TimerSource() = default;
    [[nodiscard]] virtual std::unique_ptr<Handle> singleShot(Microseconds delay, Callback callback) = 0;
    [[nodiscard]] virtual std::unique_ptr<Handle> periodic(Microseconds interval, Callback callback) = 0;

    // Resumes after d on the source's loop.
    QCoro::Task<> delay(Microseconds d);

private:
    struct DelayAwaiter {
        TimerSource& source;
        Microseconds delay;
        std::unique_ptr<Handle> handle;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> resume)
        {
            handle = source.singleShot(delay, [resume] { resume.resume(); });
        }
        void await_resume() noexcept {}
    };
};

// Timers of the Qt event loop of the calling thread.
class QtTimerSource final : public TimerSource {
public:
    std::unique_ptr<Handle> singleShot(Microseconds delay, Callback callback) override;
    std::unique_ptr<Handle> periodic(Microseconds interval, Callback callback) override;
};

} // namespace korvel
