#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class CaptureQueueTurn;

// Runs popup download requests one at a time, in arrival order; a failing
// request does not stop those queued after it.
class CaptureRequestQueue final {
public:
    CaptureRequestQueue();
    ~CaptureRequestQueue();

    // Runs `action` once every action queued before it has finished, and
    // gives its result or its error.
    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> action)
    {
        // The queue's state outlives the queue while a request still runs.
        const std::shared_ptr<State> state = m_state;
        auto turn = waitForTurn(state);
        const std::shared_ptr<CaptureQueueTurn> mine = co_await std::move(turn);
        std::exception_ptr failure;
        std::optional<T> value;
        try {
            auto running = action();
            value = co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        finish(*state, mine);
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*value);
    }
    QCoro::Task<> run(std::function<QCoro::Task<>()> action);

    bool idle() const { return !m_state->tail; }

private:
    struct State {
        std::shared_ptr<CaptureQueueTurn> tail;
    };
    static QCoro::Task<std::shared_ptr<CaptureQueueTurn>> waitForTurn(std::shared_ptr<State> state);
    static void finish(State& state, const std::shared_ptr<CaptureQueueTurn>& turn);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace korvel
