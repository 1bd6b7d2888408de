/*
 * Runs callbacks after a delay or at an interval on Qt timers, and lets a coroutine wait on the
 * same mechanism. Each handle owns its QTimer, so dropping the handle stops the timer. The timer
 * fires only while the thread that created the handle runs an event loop.
 */
#include "core/platform/timer_source.h"

#include <QTimer>

namespace korvel {

namespace {

class QtTimerHandle final : public TimerSource::Handle {
public:
    QtTimerHandle(Microseconds delay, TimerSource::Callback callback, bool repeat)
        : m_callback(std::move(callback))
    {
        m_timer.setSingleShot(!repeat);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The callback may destroy this handle; keep what it needs alive.
            auto callback = m_callback;
            callback();
        });
        // Rounds up so a wait is not cut short: 1500 microseconds become 2 ms. Negative delays
        // become 0, and longer ones than an int holds are clamped before the cast.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
        m_timer.start(static_cast<int>(std::max<qint64>(0, std::min<qint64>(ms, INT_MAX))));
    }
    void cancel() override { m_timer.stop(); }

private:
    QTimer m_timer;
    TimerSource::Callback m_callback;
};

} // namespace

QCoro::Task<> TimerSource::delay(Microseconds d)
{
    // Awaited as a named object: GCC 12 destroys an awaiter temporary twice.
    DelayAwaiter awaiter{*this, d, nullptr};
    // The awaiter holds the timer handle, so it has to live across the suspension.
    co_await std::move(awaiter);
}

std::unique_ptr<TimerSource::Handle> QtTimerSource::singleShot(Microseconds delay, Callback callback)
{
    return std::make_unique<QtTimerHandle>(delay, std::move(callback), false);
}

std::unique_ptr<TimerSource::Handle> QtTimerSource::periodic(Microseconds interval, Callback callback)
{
    return std::make_unique<QtTimerHandle>(interval, std::move(callback), true);
}

} // namespace korvel
