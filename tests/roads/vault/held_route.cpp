/*
 * Sends a body in chunks and parks a transfer once it reaches the second half while the route is
 * held. The flag set by hold and release is read under the same mutex in waitAtTheMiddle, on the
 * server's side.
 */
#include "held_route.h"

#include "support/local_http_server.h"

#include <chrono>
#include <httplib.h>

namespace korvel::test {

std::shared_ptr<HeldRoute> HeldRoute::serve(LocalHttpServer& server, const std::string& path,
                                            std::shared_ptr<const std::string> body) {
    auto route = std::make_shared<HeldRoute>();
    // The handlers share ownership of route and body, so both outlive this call.
    server.server().Get(path, [route, body](const httplib::Request& request, httplib::Response& response) {
        clampRangesToBody(request, body->size());
        response.set_content_provider(
            body->size(), "video/mp4", [route, body](size_t offset, size_t length, httplib::DataSink& sink) {
                // Read from the start, a 100000-byte body goes out up to 65536, the first chunk
                // offset past 50000, and stops there.
                if (offset >= body->size() / 2)
                    route->waitAtTheMiddle(sink);
                return sink.write(body->data() + offset, std::min<size_t>(length, 16384));
            });
    });
    return route;
}

void HeldRoute::hold() {
    const std::lock_guard lock(m_mutex);
    m_held = true;
}

void HeldRoute::release() {
    {
        const std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_released.notify_all();
}

void HeldRoute::waitAtTheMiddle(httplib::DataSink& sink) {
    std::unique_lock lock(m_mutex);
    if (!m_held)
        return;
    // Counted before the wait, so a stop shows while the transfer is still held.
    ++m_stops;
    // A release wakes it at once; a client that left is noticed within 50 ms.
    while (m_held && sink.is_writable())
        m_released.wait_for(lock, std::chrono::milliseconds(50));
}

} // namespace korvel::test
