#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvel::engine {

// A bounded set of threads that run queued jobs in the order they were
// posted. Threads start on demand, up to the bound, and stay until shutdown;
// jobs beyond the bound wait in the queue instead of getting a thread each.
class WorkPool final {
public:
    explicit WorkPool(size_t maxThreads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Queues a job; false (and the job dropped) once shut down.
    [[nodiscard]] bool post(std::function<void()> job);
    // Takes no more jobs, runs those already queued, then joins the threads.
    // Idempotent; never call it from one of the pool's own jobs.
    void shutdown();

private:
    void work();

    const size_t m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace korvel::engine
