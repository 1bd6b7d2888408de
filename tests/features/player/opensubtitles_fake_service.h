/*
 * Runs a local HTTP server with three routes that answer from settings a test can change, so
 * subtitle search and download can be tried without the network. Each route goes through answer(),
 * which records the request, copies the configured reply and may hold it back until release(). The
 * handlers run on the server's threads, so the record and the release flag are shared with the
 * test under `lock`.
 */
#pragma once

#include "support/local_http_server.h"

#include <QString>
#include <QUrl>
#include <httplib.h>

#include <condition_variable>
#include <chrono>
#include <mutex>
#include <string>

namespace korvel::test {

// A stand-in for the subtitle service on 127.0.0.1: the search, the link
// and the file each answer what the test sets, and every request is kept.
struct FakeSubtitleService {
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        // Sent in chunks without a length.
        bool chunked = false;
        // A declared length with nothing behind it.
        size_t declaredLength = 0;
        // Holds the answer back until `released` (or the server's end).
        bool stall = false;
    };
    struct Seen {
        std::string path;
        std::string query;
        std::string apiKey;
        std::string userAgent;
        std::string contentType;
        std::string body;
        std::string method;
    };

    LocalHttpServer server;
    std::mutex lock;
    // The routes refer to these fields and read them when a request arrives, so a change counts
    // from the next request on. By default the search finds nothing and the file holds one cue of
    // 40 s.
    Answer search{200, R"({"data":[]})"};
    Answer link{200, ""};
    Answer file{200, "1\n00:00:00,000 --> 00:00:40,000\nHello\n", "text/plain; charset=utf-8"};
    std::vector<Seen> seen;
    // Lets every held answer go.
    void release()
    {
        {
            std::lock_guard guard(lock);
            // Never set back to false, so after one release later stalled answers go straight
            // through.
            released = true;
        }
        releasing.notify_all();
    }

    FakeSubtitleService()
    {
        server.server().Get("/api/v1/subtitles", [this](const auto& request, auto& response) {
            answer(request, response, search);
        });
        server.server().Post("/api/v1/download", [this](const auto& request, auto& response) {
            answer(request, response, link);
        });
        server.server().Get("/files/movie.srt", [this](const auto& request, auto& response) {
            answer(request, response, file);
        });
        server.start();
        // Written after start(), since the link has to lead back to this running server.
        link.body = R"({"link":")" + fileLink().toStdString() + R"("})";
    }
    ~FakeSubtitleService()
    {
        // Release comes first, or a held handler would keep its thread for up to 30 s. The
        // explicit stop matters because `server` is declared first and so destroyed last, after
        // the lock and list its handlers use.
        release();
        server.stop();
    }

    QUrl host() const { return QUrl(server.baseUrl()); }
    QString fileLink() const { return server.baseUrl() + QStringLiteral("/files/movie.srt"); }
    std::vector<Seen> requests()
    {
        std::lock_guard guard(lock);
        return seen;
    }
    size_t asked()
    {
        std::lock_guard guard(lock);
        return seen.size();
    }

private:
    std::condition_variable releasing;
    bool released = false;

    void answer(const httplib::Request& request, httplib::Response& response, const Answer& configured)
    {
        Answer reply;
        {
            std::unique_lock guard(lock);
            // Recorded before any stall, so a test can see a request that is still held. The
            // target "/api/v1/subtitles?query=x" minus its 17-character path leaves "?query=x",
            // question mark included.
            seen.push_back({request.path, request.target.substr(request.path.size()),
                            request.get_header_value("Api-Key"), request.get_header_value("User-Agent"),
                            request.get_header_value("Content-Type"), request.body, request.method});
            // A copy, so changing the settings while this answer is held doesn't alter it. The
            // wait gives up the lock, which keeps requests() and other handlers going meanwhile.
            reply = configured;
            // Long enough for any test; ends at once when released.
            if (reply.stall)
                releasing.wait_for(guard, std::chrono::seconds(30), [this] { return released; });
        }
        response.status = reply.status;
        if (reply.declaredLength > 0) {
            // The provider runs after this method has returned, so the lambda owns a copy of the
            // body. A declared length takes precedence over `chunked`.
            response.set_content_provider(reply.declaredLength, reply.contentType,
                                          [body = reply.body](size_t, size_t, httplib::DataSink& sink) {
                                              sink.write(body.data(), body.size());
                                              return true;
                                          });
        } else if (reply.chunked) {
            response.set_chunked_content_provider(reply.contentType,
                                                  [body = reply.body](size_t offset, httplib::DataSink& sink) {
                                                      if (offset >= body.size()) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      // A body of 100000 bytes goes out as 65536 and then
                                                      // 34464; the call at offset 100000 ends the answer.
                                                      const size_t part = std::min<size_t>(65536, body.size() - offset);
                                                      sink.write(body.data() + offset, part);
                                                      return true;
                                                  });
        } else {
            response.set_content(reply.body, reply.contentType);
        }
    }
};

} // namespace korvel::test
