#pragma once

#include <QObject>
#include <QCoroTask>
#include <coroutine>
#include <deque>
#include <functional>
#include <utility>

namespace korvel {

// A counting semaphore whose waiters are served strictly in arrival order.
// Preparation steps and the live watch share one of these, so a probe and
// the preparation of executions never run more than its capacity at once.
class SourcePreparationPermitPool final {
public:
    explicit SourcePreparationPermitPool(int capacity)
        : m_capacity(capacity)
    {
    }
    SourcePreparationPermitPool(const SourcePreparationPermitPool&) = delete;
    SourcePreparationPermitPool& operator=(const SourcePreparationPermitPool&) = delete;

    // One permit, given back when the last holder lets it go.
    class Permit {
    public:
        explicit Permit(SourcePreparationPermitPool* owner)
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
        SourcePreparationPermitPool* m_pool;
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
        SourcePreparationPermitPool& pool;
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
QCoro::Task<T> SourcePreparationPermitPool::withPermit(std::function<QCoro::Task<T>()> action)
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
