#pragma once

#include "core/errors/result.h"
#include "core/utils/async/hook_task.h"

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
        auto running = hookTask(std::move(action));
        Caught<T> outcome = co_await caught(std::move(running));
        finish(*state, mine);
        co_return std::move(outcome).dataOrThrow();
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
