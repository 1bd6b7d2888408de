#pragma once

#include "core/errors/result.h"
#include "core/utils/process/latch.h"

#include <QCoroTask>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>

namespace korvel {

// Runs the appended steps one at a time, in the order they came; a step
// that throws does not stop the ones after it (each step handles its own
// failure, and anything it lets through is logged).
class DaemonApplyChain final : public QObject {
    Q_OBJECT

public:
    using Step = std::function<QCoro::Task<>()>;

    void append(Step step);
    // Runs `work` as a step after those already waiting and answers what it
    // answers, or throws what it throws. Never from inside a step: that step
    // would wait for one that can only start after it.
    template <class T> QCoro::Task<T> run(std::function<QCoro::Task<T>()> work);
    bool isIdle() const { return !m_running; }
    // Completes once no step runs and none waits.
    QCoro::Task<> idle();

Q_SIGNALS:
    void drained();

private:
    // What a step run for a caller answered; a void step answers nothing but its end.
    template <class T> struct Outcome {
        Caught<T> result;
        Latch done;
    };
    template <class T>
    static QCoro::Task<> settle(std::function<QCoro::Task<T>()> work, std::shared_ptr<Outcome<T>> outcome);

    QCoro::Task<> drain();

    std::deque<Step> m_steps;
    bool m_running = false;
};

template <class T> QCoro::Task<T> DaemonApplyChain::run(std::function<QCoro::Task<T>()> work) {
    auto outcome = std::make_shared<Outcome<T>>();
    append([work = std::move(work), outcome] { return settle(work, outcome); });
    co_await outcome->done.wait();
    if constexpr (std::is_void_v<T>)
        outcome->result.dataOrThrow();
    else
        co_return std::move(outcome->result).dataOrThrow();
}

template <class T>
QCoro::Task<> DaemonApplyChain::settle(std::function<QCoro::Task<T>()> work,
                                       std::shared_ptr<Outcome<T>> outcome) {
    auto working = runCatching(std::move(work));
    outcome->result = co_await std::move(working);
    outcome->done.open();
}

} // namespace korvel
