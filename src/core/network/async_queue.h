#pragma once

#include <QObject>
#include <coroutine>
#include <deque>

namespace korvel {

// Lets coroutines through one at a time, in arrival order. The one that
// leaves hands the turn to the next waiter on a later turn of the event loop.
class AsyncQueue final {
public:
    class Turn {
    public:
        explicit Turn(AsyncQueue* queue)
            : m_queue(queue)
        {
        }
        Turn(Turn&& other) noexcept
            : m_queue(other.m_queue)
        {
            other.m_queue = nullptr;
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn()
        {
            if (m_queue)
                m_queue->leave();
        }

    private:
        AsyncQueue* m_queue;
    };

    struct Awaiter {
        AsyncQueue& queue;
        bool await_ready()
        {
            if (queue.m_busy)
                return false;
            queue.m_busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { queue.m_waiters.push_back(handle); }
        Turn await_resume() { return Turn(&queue); }
    };

    // co_await queue.enter() gives a Turn that ends when it is destroyed.
    Awaiter enter() { return Awaiter{*this}; }
    // The turn being taken, if any, and those waiting.
    size_t load() const { return (m_busy ? 1 : 0) + m_waiters.size(); }

private:
    void leave();

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiters;
    // Turns not yet handed over are dropped with the queue.
    QObject m_context;
};

} // namespace korvel
