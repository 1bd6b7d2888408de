#include "support/throttled_route.h"

#include "support/local_http_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace korvel::test {

namespace {

// The pace is kept in ticks of this length: short enough that a stopping
// server or a changed rate is noticed at once, long enough that a slow rate
// still sends whole chunks.
constexpr auto tick = std::chrono::milliseconds(50);

} // namespace

std::shared_ptr<Throttle> serveThrottled(LocalHttpServer& server, const std::string& path,
                                         std::shared_ptr<const std::string> body,
                                         const std::string& contentType, size_t bytesPerSecond) {
    auto throttle = std::make_shared<Throttle>();
    throttle->bytesPerSecond = bytesPerSecond;
    server.server().Get(
        path, [throttle, body, contentType](const httplib::Request& request, httplib::Response& response) {
            ++throttle->requests;
            clampRangesToBody(request, body->size());
            response.set_content_provider(
                body->size(), contentType,
                [throttle, body](size_t offset, size_t length, httplib::DataSink& sink) {
                    const size_t rate = throttle->bytesPerSecond.load();
                    size_t chunk = length;
                    if (rate > 0) {
                        chunk = std::max<size_t>(1, rate * tick.count() / 1000);
                        std::this_thread::sleep_for(tick);
                    }
                    chunk = std::min({chunk, length, body->size() - std::min(offset, body->size())});
                    if (chunk == 0 || !sink.write(body->data() + offset, chunk))
                        return false;
                    throttle->bytesSent += chunk;
                    return true;
                });
        });
    return throttle;
}

} // namespace korvel::test
