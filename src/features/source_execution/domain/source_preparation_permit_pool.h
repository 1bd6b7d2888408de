#pragma once

#include <QObject>
#include <QCoroTask>
#include <coroutine>
#include <deque>
#include <functional>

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
    struct Permit {
        explicit Permit(SourcePreparationPermitPool* owner)
            : pool(owner)
        {
        }
        SourcePreparationPermitPool* pool;
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;
        ~Permit() { pool->release(); }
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
    co_await Acquire{*this};
    const Permit permit{this};
    auto task = action();
    if constexpr (std::is_void_v<T>)
        co_await std::move(task);
    else
        co_return co_await std::move(task);
}

} // namespace korvel
