#pragma once

#include "core/platform/timer_source.h"
#include "core/utils/async/await_within.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <stdexcept>

namespace korvel {

// A start-up step of a player that did not finish in its time.
class PlayerStartupTimeout final : public std::runtime_error {
public:
    PlayerStartupTimeout(QString stage, std::chrono::milliseconds timeout);
    const QString& stage() const { return m_stage; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    // "PlayerStartupTimeout(stage: open, timeout: 12000ms)".
    QString text() const;

private:
    QString m_stage;
    std::chrono::milliseconds m_timeout;
};

namespace detail {
QCoro::Task<bool> completedStep(QCoro::Task<> step);
}

// The step's value, or PlayerStartupTimeout once `timeout` passes first. The
// step is not cancelled: it may still end later, unobserved.
template <class T>
QCoro::Task<T> guardPlayerStartupStep(TimerSource& timers, QCoro::Task<T> step, QString stage,
                                      std::chrono::milliseconds timeout)
{
    auto waiting = awaitWithin(timers, timeout, std::move(step));
    std::optional<T> value = co_await std::move(waiting);
    if (!value)
        throw PlayerStartupTimeout(stage, timeout);
    co_return std::move(*value);
}

inline QCoro::Task<> guardPlayerStartupStep(TimerSource& timers, QCoro::Task<> step, QString stage,
                                            std::chrono::milliseconds timeout)
{
    auto guarded = guardPlayerStartupStep(timers, detail::completedStep(std::move(step)), std::move(stage), timeout);
    co_await std::move(guarded);
}

} // namespace korvel
