#include "support/throttled_route.h"

#include "support/local_http_server.h"

#include <httplib.h>

#include <algorithm>

namespace korvel::test {

namespace {

// The pace is kept in ticks of this length: short enough that a stopping
// server or a changed rate is noticed at once, long enough that a slow rate
// still sends whole chunks.
constexpr auto tick = std::chrono::milliseconds(50);

} // namespace

void Throttle::setRate(size_t bytesPerSecond) {
    {
        const std::lock_guard lock(m_mutex);
        m_bytesPerSecond = bytesPerSecond;
    }
    m_rateChanged.notify_all();
}

void Throttle::awaitNextChunk(std::chrono::milliseconds tick) {
    std::unique_lock lock(m_mutex);
    const size_t paced = m_bytesPerSecond.load();
    m_rateChanged.wait_for(lock, tick, [this, paced] { return m_bytesPerSecond.load() != paced; });
}

std::shared_ptr<Throttle> serveThrottled(LocalHttpServer& server, const std::string& path,
                                         std::shared_ptr<const std::string> body,
                                         const std::string& contentType, size_t bytesPerSecond) {
    auto throttle = std::make_shared<Throttle>();
    throttle->setRate(bytesPerSecond);
    server.server().Get(
        path, [throttle, body, contentType](const httplib::Request& request, httplib::Response& response) {
            ++throttle->requests;
            clampRangesToBody(request, body->size());
            response.set_content_provider(
                body->size(), contentType,
                [throttle, body](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (throttle->rate() > 0)
                        throttle->awaitNextChunk(tick);
                    // The rate after the wait: a rate set to zero meanwhile lets the rest through.
                    const size_t rate = throttle->rate();
                    size_t chunk = length;
                    if (rate > 0)
                        chunk = std::max<size_t>(1, rate * tick.count() / 1000);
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
