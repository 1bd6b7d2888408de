#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace korvel::test {

class LocalHttpServer;

// How fast a throttled route hands out its body, changeable while a
// transfer runs, and how far it got. Zero bytes per second lets every byte
// through at once.
struct Throttle {
    std::atomic<size_t> bytesPerSecond{0};
    std::atomic<size_t> bytesSent{0};
    std::atomic<int> requests{0};
};

// Serves `body` on `path` (a regex, as the server's routes take), with Range
// answers, at the throttle's pace. Register before start().
std::shared_ptr<Throttle> serveThrottled(LocalHttpServer& server, const std::string& path,
                                         std::shared_ptr<const std::string> body,
                                         const std::string& contentType, size_t bytesPerSecond);

} // namespace korvel::test
