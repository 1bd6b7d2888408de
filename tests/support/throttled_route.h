#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace korvel::test {

class LocalHttpServer;

// How fast a throttled route hands out its body, changeable while a
// transfer runs, and how far it got. Zero bytes per second lets every byte
// through at once.
class Throttle {
public:
    size_t rate() const { return m_bytesPerSecond.load(); }
    // A new rate reaches a transfer waiting for its next chunk at once.
    void setRate(size_t bytesPerSecond);
    // Waits until the next chunk of a paced transfer is due, or the rate changes.
    void awaitNextChunk(std::chrono::milliseconds tick);

    std::atomic<size_t> bytesSent{0};
    std::atomic<int> requests{0};

private:
    std::atomic<size_t> m_bytesPerSecond{0};
    std::mutex m_mutex;
    std::condition_variable m_rateChanged;
};

// Serves `body` on `path` (a regex, as the server's routes take), with Range
// answers, at the throttle's pace. Register before start().
std::shared_ptr<Throttle> serveThrottled(LocalHttpServer& server, const std::string& path,
                                         std::shared_ptr<const std::string> body,
                                         const std::string& contentType, size_t bytesPerSecond);

} // namespace korvel::test
