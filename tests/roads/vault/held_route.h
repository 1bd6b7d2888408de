#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class DataSink;
} // namespace httplib

namespace korvel::test {

class LocalHttpServer;

// A route whose transfers stop at the middle of the body while it is held,
// as a stalled network holds them, and go on once it is let go or their
// client has left.
class HeldRoute final {
public:
    // Serves `body` as mp4 on `path` (a regex, as the server's routes take),
    // with Range answers. Register before the server starts, and before any
    // route its path also matches.
    static std::shared_ptr<HeldRoute> serve(LocalHttpServer& server, const std::string& path,
                                            std::shared_ptr<const std::string> body);

    void hold();
    void release();
    // How many transfers stopped at the middle so far.
    int stops() const { return m_stops.load(); }

private:
    // Keeps a transfer at the middle while held and its client is there.
    void waitAtTheMiddle(httplib::DataSink& sink);

    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    std::atomic<int> m_stops{0};
};

} // namespace korvel::test
