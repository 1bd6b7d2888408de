#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace korvel::test {

// A gate that server handlers and worker threads wait at until the test opens
// it. The wait is bounded, so a failing test never leaves a thread behind.
class TestLatch {
public:
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

    // True once the latch is open; false when `bound` passes first.
    bool wait(std::chrono::milliseconds bound = std::chrono::seconds(30))
    {
        std::unique_lock lock(m_mutex);
        return m_opened.wait_for(lock, bound, [this] { return m_open; });
    }

    // Waits while `stillHeld` answers true (a client still connected, say),
    // asking it every few milliseconds; true when the latch opened first.
    template <typename Condition>
    bool waitWhile(Condition stillHeld)
    {
        while (stillHeld()) {
            if (wait(std::chrono::milliseconds(10)))
                return true;
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

} // namespace korvel::test
