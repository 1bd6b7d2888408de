#pragma once

#include <QObject>
#include <QCoroTask>
#include <coroutine>
#include <deque>
#include <functional>
#include <utility>

namespace korvel {

// A counting semaphore whose waiters are served strictly in arrival order.
// Work of different owners that shares one of these never runs more than its
// capacity at once (the preparation of executions and the live watch's probes).
class PermitPool final {
public:
    explicit PermitPool(int capacity)
        : m_capacity(capacity)
    {
    }
    PermitPool(const PermitPool&) = delete;
    PermitPool& operator=(const PermitPool&) = delete;

    // One permit, given back when the last holder lets it go.
    class Permit {
    public:
        explicit Permit(PermitPool* owner)
            : m_pool(owner)
        {
        }
        Permit(Permit&& other) noexcept
            : m_pool(std::exchange(other.m_pool, nullptr))
        {
        }
        Permit& operator=(Permit&&) = delete;
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;
        ~Permit()
        {
            if (m_pool)
                m_pool->release();
        }

    private:
        PermitPool* m_pool;
    };

    // Waits for a permit, after every earlier waiter.
    QCoro::Task<Permit> acquire();
    // Runs the action under one permit; the permit returns whatever the action does.
    template <class T>
    QCoro::Task<T> withPermit(std::function<QCoro::Task<T>()> action);

    int capacity() const { return m_capacity; }
    int permitsInUse() const { return m_inUse; }
    int waiterCount() const { return int(m_waiters.size()); }

private:
    struct Acquire {
        PermitPool& pool;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle) { pool.m_waiters.push_back(handle); }
        void await_resume() {}
    };
    // Hands the permit to the oldest waiter, on a later turn of the event loop.
    void release();

    int m_capacity;
    int m_inUse = 0;
    std::deque<std::coroutine_handle<>> m_waiters;
    QObject m_context;
};

template <class T>
QCoro::Task<T> PermitPool::withPermit(std::function<QCoro::Task<T>()> action)
{
    auto acquiring = acquire();
    const Permit permit = co_await std::move(acquiring);
    auto task = action();
    if constexpr (std::is_void_v<T>)
        co_await std::move(task);
    else
        co_return co_await std::move(task);
}

} // namespace korvel
