#include "engine/common/work_pool.h"

namespace korvel::engine {

WorkPool::WorkPool(size_t maxThreads)
    : m_maxThreads(maxThreads > 0 ? maxThreads : 1) {}

WorkPool::~WorkPool() {
    shutdown();
}

bool WorkPool::post(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
        return false;
    }
    m_queue.push_back(std::move(job));
    // Idle threads take what they can; a thread is added only for the rest.
    if (m_queue.size() > m_idle && m_threads.size() < m_maxThreads) {
        m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
    return true;
}

void WorkPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }
}

void WorkPool::work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        --m_idle;
        if (m_queue.empty()) {
            return;
        }
        auto job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        job();
        // The job's captures go before the lock is taken again.
        job = nullptr;
        lock.lock();
    }
}

} // namespace korvel::engine
