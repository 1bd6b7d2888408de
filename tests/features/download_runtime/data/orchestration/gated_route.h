#pragma once

#include "support/local_http_server.h"

#include <QString>
#include <condition_variable>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvel::test {

// A body whose transfers stop at its middle until the test opens the gate, so
// a transfer is caught in flight without waiting on the clock. Transfers are
// the requests with a Range header, unless every request is one (a client
// without probes); an extractor's probe is served whole. The Range header of
// every transfer is logged (empty without one).
class GatedRoute {
public:
    GatedRoute(LocalHttpServer& server, const std::string& path, std::string body, bool everyRequest = false)
        : m_state(std::make_shared<State>()) {
        m_state->body = std::move(body);
        server.server().Get(path, [state = m_state, everyRequest](const httplib::Request& req,
                                                                  httplib::Response& res) {
            clampRangesToBody(req, state->body.size());
            const bool transfer = everyRequest || req.has_header("Range");
            if (transfer) {
                std::lock_guard lock(state->mutex);
                state->ranges.push_back(req.get_header_value("Range"));
            }
            res.set_content_provider(state->body.size(), "video/mp4",
                                     [state, transfer](size_t at, size_t length, httplib::DataSink& sink) {
                                         const size_t middle = state->body.size() / 2;
                                         if (transfer && at >= middle) {
                                             std::unique_lock lock(state->mutex);
                                             ++state->waiting;
                                             state->changed.notify_all();
                                             state->changed.wait(lock, [&] { return state->open; });
                                             --state->waiting;
                                         }
                                         size_t chunk = std::min<size_t>(length, 16384);
                                         if (transfer && at < middle) {
                                             chunk = std::min(chunk, middle - at);
                                         }
                                         return sink.write(state->body.data() + at, chunk);
                                     });
        });
    }

    // Later transfers stop at the middle again.
    void close() {
        std::lock_guard lock(m_state->mutex);
        m_state->open = false;
        m_state->ranges.clear();
    }
    void open() {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }
    // Whether a transfer has been served up to the middle and waits there.
    bool holding() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->waiting > 0;
    }
    std::vector<std::string> ranges() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->ranges;
    }
    qint64 size() const { return qint64(m_state->body.size()); }
    qint64 middle() const { return size() / 2; }
    QByteArray body() const { return QByteArray::fromStdString(m_state->body); }

private:
    struct State {
        std::string body;
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool open = true;
        int waiting = 0;
        std::vector<std::string> ranges;
    };
    std::shared_ptr<State> m_state;
};

} // namespace korvel::test
