/*
 * Tests single transfers through runTransfer and queued ones through DownloadManager, with a local
 * httplib server as the other side. Its routes are set up once in initTestCase and stand for
 * servers that honour or ignore ranges, redirect, act as a proxy or hold a reply back. Handlers
 * run on server threads and write down what they received under m_mutex, and the tests compare
 * those records with the files saved on disk. Two latches make the timing certain: /held and /slow
 * stay blocked until a test opens theirs. Tests that read a record clear it first.
 */
#include "engine/common/engine_error.h"
#include "engine/download/download_manager.h"
#include "engine/download/http_transfer.h"
#include "support/local_http_server.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>
#include <mutex>

using namespace korvel::engine;

namespace {
// Repeatable content in which neighbouring bytes differ: a, h, o, v, c and so on, repeating after
// 26 bytes. A block written at a wrong offset therefore shows up in a comparison, unless it is off
// by a multiple of 26. A resume at 300000 that got the file's start instead would be 12 steps out
// of phase.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>('a' + (i * 7) % 26);
    }
    return s;
}

std::string readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

void writeAll(const QString& path, const std::string& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Runs one transfer to its end on the calling thread. The control value stays 0 throughout and no
// callback is given, so nothing interrupts it from outside.
TransferOutcome fetch(TransferRequest request) {
    std::atomic<int> control{0};
    return runTransfer(request, control, {});
}

DownloadStatus waitFinal(DownloadManager& manager, const std::string& id) {
    DownloadStatus s;
    const bool ended = QTest::qWaitFor(
        [&] {
            // Each poll refreshes the outer status, so the last one read is the one returned.
            // Failures are matched by their start, because the status carries the message after
            // the word failed.
            s = manager.progress(id);
            return s.status == "completed" || s.status == "cancelled" || s.status == "paused" ||
                   s.status.rfind("failed", 0) == 0;
        },
        30000);
    // After a timeout the caller gets a default status and not the last one seen, so a download
    // that hangs cannot pass for an ended one.
    return ended ? s : DownloadStatus{};
}
} // namespace

class HttpTransferTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    korvel::test::LocalHttpServer m_server;
    const std::string m_content = pattern(1 << 20);
    // Taken by the handlers when they touch the records and counters below, since several of them
    // may run at once.
    std::mutex m_mutex;
    std::vector<std::string> m_cookies;
    std::vector<std::string> m_requests;
    int m_active = 0;
    int m_maxActive = 0;
    // Equal to four writes of 32768 bytes in /held, so the body stops exactly at 131072. The pause
    // test relies on this being above the 100000 bytes it waits for and below the full 1 MiB.
    static constexpr size_t kHeldAfter = 128 * 1024;
    korvel::test::TestLatch m_heldBody;
    korvel::test::TestLatch m_slowGate;

    int active() {
        std::lock_guard lock(m_mutex);
        return m_active;
    }

    std::string url(const char* path) const { return (m_server.baseUrl() + path).toStdString(); }
    std::string out(const char* name) const { return m_dir.filePath(name).toStdString(); }

private Q_SLOTS:
    void initTestCase() {
        auto& s = m_server.server();
        s.Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_content, "application/octet-stream");
        });
        s.Get("/no-range", [this](const httplib::Request&, httplib::Response& res) {
            // Sent in chunks, so the reply states no total length and does not serve the part a
            // client asks for. At 65536 bytes a call, the content takes 16 calls before done()
            // ends it.
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                    if (offset >= m_content.size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(m_content.data() + offset,
                                      std::min<size_t>(65536, m_content.size() - offset));
                });
        });
        // The same file with Range support; a request from the start sends its
        // first 128 KiB and then holds until the test opens the gate or the
        // client goes away, so a transfer is surely in flight when paused.
        s.Get("/held", [this](const httplib::Request& req, httplib::Response& res) {
            // Worked out here and copied into the provider, which runs after this handler has
            // returned.
            const bool fromStart = !req.has_header("Range");
            res.set_content_provider(
                m_content.size(), "application/octet-stream",
                [this, fromStart](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (fromStart && offset >= kHeldAfter) {
                        // The wait ends when the latch opens or when the client has gone. Either
                        // way the connection is then cut, so the rest of the file can come only
                        // from a second request with a Range header.
                        m_heldBody.waitWhile([&sink] { return sink.is_writable(); });
                        return false;
                    }
                    return sink.write(m_content.data() + offset, std::min<size_t>(length, 32768));
                });
        });
        s.Get("/cookie", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            // Four headers in a fixed order, with an empty field for one that was not sent.
            // Dropped credentials thus appear as "||1|Korvel-Test".
            m_cookies.push_back(req.get_header_value("Cookie") + "|" + req.get_header_value("Authorization") +
                                "|" + req.get_header_value("X-Extra") + "|" +
                                req.get_header_value("User-Agent"));
            res.set_content("ok", "text/plain");
        });
        s.Get("/to-other-host", [this](const httplib::Request&, httplib::Response& res) {
            // Leads to the same server and port, but under the name localhost, which the client
            // has to treat as another host.
            res.set_redirect(QStringLiteral("http://localhost:%1/cookie").arg(m_server.port()).toStdString());
        });
        s.Get("/to-same-host",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/cookie"); });
        // Answers as an HTTP proxy would for any absolute address.
        s.Get(R"(http://[^/]+/proxied)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("via proxy " + req.target, "text/plain");
        });
        // Every request of the form redirects is written down with its method and body.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(req.method + " " + req.path + " " + req.body);
        };
        for (const int status : {301, 302, 303, 307, 308}) {
            // The handler outlives this loop, so the status and the recorder are captured by
            // value.
            s.Post("/form-" + std::to_string(status), [record, status](const httplib::Request& req,
                                                                       httplib::Response& res) {
                record(req);
                res.set_redirect(
                    QStringLiteral("http://localhost:%1/form-result").arg(req.local_port).toStdString(),
                    status);
            });
        }
        // The result page exists for POST and for GET with different text, so the saved file also
        // shows which method the client ended up using.
        s.Post("/form-result", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("result of " + req.body, "text/plain");
        });
        s.Get("/form-result", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("result page", "text/plain");
        });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // Each request waits at the gate, so the test sees how many the
        // manager runs at once.
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            {
                std::lock_guard lock(m_mutex);
                // Counting in and updating the peak happen under one lock, so a short excess over
                // the limit cannot slip by unrecorded.
                m_maxActive = std::max(m_maxActive, ++m_active);
            }
            // Waits without holding the mutex. Otherwise the first handler would block the others
            // at the counter, and active() in the test as well.
            m_slowGate.wait();
            {
                std::lock_guard lock(m_mutex);
                --m_active;
            }
            res.set_content("done", "text/plain");
        });
        // More handler threads than the manager's limit, so the server never
        // caps the concurrency the test measures.
        s.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_server.start();
    }

    void freshAndResumed() {
        QCOMPARE(fetch({url("/file"), out("fresh")}).end, TransferOutcome::End::completed);
        QVERIFY(readAll(m_dir.filePath("fresh")) == m_content);

        // The first part on disk plus a stale tail that the resume drops.
        writeAll(m_dir.filePath("resumed"), m_content.substr(0, 300000) + "stale tail");
        TransferRequest request{url("/file"), out("resumed")};
        // The file holds 300010 bytes, and the resume point lies before the last 10. They must be
        // gone at the end, though the transfer writes over that place in any case.
        request.resumeOffset = 300000;
        const auto outcome = fetch(request);
        QCOMPARE(outcome.end, TransferOutcome::End::completed);
        // The total is that of the whole file, 1048576, and not the 748576 bytes that were still
        // to fetch.
        QCOMPARE(outcome.totalBytes, uint64_t(m_content.size()));
        QVERIFY(readAll(m_dir.filePath("resumed")) == m_content);
    }

    void failures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<quint64>("resumeOffset");
        QTest::addColumn<QString>("code");
        QTest::newRow("not found") << "/missing" << quint64(0) << "HTTP_404_NOT_FOUND:";
        QTest::newRow("redirect loop") << "/loop" << quint64(0) << "HTTP_REDIRECT_LIMIT:";
        QTest::newRow("range ignored") << "/no-range" << quint64(1000) << "RANGE_NOT_HONORED:";
        // The server can serve this range, but the file on disk has 1000 bytes. Writing at 2000
        // would leave a gap, so the transfer fails instead.
        QTest::newRow("file shorter than the offset") << "/file" << quint64(2000) << "RESUME_TARGET_INVALID:";
        // 5 MiB lies beyond both the 1 MiB on the server and the 1000 bytes on disk. The expected
        // code is the server's, so its answer is judged before the length of the file.
        QTest::newRow("range past the end") << "/file" << quint64(5 << 20) << "HTTP_416:";
    }

    void failures() {
        QFETCH(QString, path);
        QFETCH(quint64, resumeOffset);
        QFETCH(QString, code);
        // Resuming cases find 1000 bytes on disk and the others an empty file. For the ignored
        // range the offset equals that length, so only the server's reply can be at fault.
        writeAll(m_dir.filePath("failing"), std::string(resumeOffset ? 1000 : 0, 'x'));
        TransferRequest request{url(path.toUtf8().constData()), out("failing")};
        request.resumeOffset = resumeOffset;
        const auto outcome = fetch(request);
        QCOMPARE(outcome.end, TransferOutcome::End::failed);
        // Only the code at the start is compared, which leaves the wording after it free to
        // change.
        QVERIFY2(QString::fromStdString(outcome.message).startsWith(code), outcome.message.c_str());
    }

    void cookiesStayWithTheFirstHost() {
        m_cookies.clear();
        for (const char* path : {"/to-same-host", "/to-other-host"}) {
            TransferRequest request{url(path), out("cookie")};
            request.cookieHeader = "session=secret";
            request.headers = {{"Authorization", "Bearer t"}, {"X-Extra", "1"}};
            request.userAgent = "Korvel-Test";
            QCOMPARE(fetch(request).end, TransferOutcome::End::completed);
        }
        QCOMPARE(m_cookies.size(), size_t(2));
        // Within one host the cookie and the authorization follow the redirect. In the second
        // record both are gone, while the extra header and the user agent still arrive.
        QCOMPARE(m_cookies[0], std::string("session=secret|Bearer t|1|Korvel-Test"));
        QCOMPARE(m_cookies[1], std::string("||1|Korvel-Test"));
    }

    void requestBodyAcrossRedirects_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("saved");
        // The expected request ends in a space because the recorder puts one before the body, and
        // a GET here has none.
        QTest::newRow("301 continues with GET") << 301 << "GET /form-result "
                                                << "result page";
        QTest::newRow("302 continues with GET") << 302 << "GET /form-result "
                                                << "result page";
        QTest::newRow("303 continues with GET") << 303 << "GET /form-result "
                                                << "result page";
        QTest::newRow("307 sends the body again") << 307 << "POST /form-result q=1&r=2"
                                                  << "result of q=1&r=2";
        QTest::newRow("308 sends the body again") << 308 << "POST /form-result q=1&r=2"
                                                  << "result of q=1&r=2";
    }

    // The body goes once with each request that asks for it, never to a
    // request that a redirect turned into a GET.
    void requestBodyAcrossRedirects() {
        QFETCH(int, status);
        QFETCH(QString, second);
        QFETCH(QString, saved);
        m_requests.clear();
        TransferRequest request{url(("/form-" + std::to_string(status)).c_str()), out("form")};
        request.method = "POST";
        request.body = "q=1&r=2";
        QCOMPARE(fetch(request).end, TransferOutcome::End::completed);
        // One record for the form and one for the result: a body sent twice to the same address
        // would make it three.
        QCOMPARE(m_requests.size(), size_t(2));
        QCOMPARE(QString::fromStdString(m_requests[0]), QStringLiteral("POST /form-%1 q=1&r=2").arg(status));
        QCOMPARE(QString::fromStdString(m_requests[1]), second);
        QCOMPARE(QString::fromStdString(readAll(m_dir.filePath("form"))), saved);
    }

    // A request with a body is never repeated to fetch the rest of a file.
    void requestBodyIsNotReplayedToResume() {
        m_requests.clear();
        writeAll(m_dir.filePath("replay"), "partial");
        TransferRequest request{url("/form-307"), out("replay")};
        request.method = "POST";
        request.body = "q=1";
        // Matches the 7 bytes of "partial", so the offset itself is valid and the body is the sole
        // reason to refuse.
        request.resumeOffset = 7;
        const auto outcome = fetch(request);
        QCOMPARE(outcome.end, TransferOutcome::End::failed);
        QVERIFY2(outcome.message.rfind("ONE_SHOT_POST_REPLAY_BLOCKED:", 0) == 0, outcome.message.c_str());
        // The refusal comes before anything is sent. A failure after the request would already
        // have submitted the form a second time.
        QVERIFY(m_requests.empty());
        QCOMPARE(readAll(m_dir.filePath("replay")), std::string("partial"));
    }

    void speedLimitHolds() {
        TransferRequest request{url("/file"), out("limited")};
        request.speedLimit = 2 << 20;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(fetch(request).end, TransferOutcome::End::completed);
        // 1 MiB at 2 MiB/s takes about half a second; unlimited, a few ms.
        QVERIFY2(timer.elapsed() >= 350, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(readAll(m_dir.filePath("limited")) == m_content);
    }

    void goesThroughTheProxy() {
        // Names under .invalid never resolve, so the transfer can succeed only if the proxy
        // receives the address unresolved.
        TransferRequest request{"http://downloads.example.invalid/proxied", out("proxied")};
        request.proxyUrl = m_server.baseUrl().toStdString();
        const auto outcome = fetch(request);
        QCOMPARE(outcome.end, TransferOutcome::End::completed);
        QCOMPARE(readAll(m_dir.filePath("proxied")),
                 std::string("via proxy http://downloads.example.invalid/proxied"));
    }

    void managerLimitsConcurrency() {
        DownloadManager manager;
        // The manager refuses work before init() has set its limit, and refuses a second init() as
        // well.
        QVERIFY_THROWS_EXCEPTION(EngineError, manager.start("early", {url("/slow"), out("early")}));
        manager.init(10);
        QVERIFY_THROWS_EXCEPTION(EngineError, manager.init(10));
        // Four more than the limit, so some downloads must wait for a free place. Each writes to
        // its own file.
        for (int i = 0; i < 14; ++i) {
            manager.start("slow-" + std::to_string(i),
                          {url("/slow"), out(("slow" + std::to_string(i)).c_str())});
        }
        // Ten handlers must be waiting at the gate before it opens. Opened earlier, the first ones
        // could finish before the others start, and the limit would never be reached.
        QTRY_COMPARE_WITH_TIMEOUT(active(), 10, 30000);
        m_slowGate.open();
        for (int i = 0; i < 14; ++i) {
            QCOMPARE(waitFinal(manager, "slow-" + std::to_string(i)).status, std::string("completed"));
        }
        // Checks the peak over the whole run, so an eleventh request at any moment would show,
        // even after the gate opened.
        QCOMPARE(m_maxActive, 10);
    }

    // The manager also tells a watcher of each stop as it happens, with the
    // status it stopped in; a watch of a stopped download answers at once.
    void managerPausesAndResumes() {
        DownloadManager manager;
        manager.init(2);
        std::mutex stopsMutex;
        std::vector<DownloadStatus> stops;
        // Takes a lock because the manager may report a stop from another thread than the test's.
        const auto recordStop = [&](const DownloadStatus& status) {
            const std::lock_guard lock(stopsMutex);
            stops.push_back(status);
        };
        const auto stopCount = [&] {
            const std::lock_guard lock(stopsMutex);
            return stops.size();
        };
        manager.start("p", {url("/held"), out("paused")});
        // Reached while the server still holds the body back at 131072 bytes, so the download is
        // surely unfinished when the pause comes.
        QVERIFY(QTest::qWaitFor([&] { return manager.progress("p").downloadedBytes >= 100000; }, 30000));
        manager.whenStopped("p", recordStop);
        QCOMPARE(stopCount(), size_t(0));
        manager.pause("p");
        const auto paused = waitFinal(manager, "p");
        // The paused status can be visible before the watcher has been called, so the count is
        // polled and not read once.
        QTRY_COMPARE_WITH_TIMEOUT(stopCount(), size_t(1), 10000);
        QCOMPARE(stops.front().status, std::string("paused"));
        QCOMPARE(stops.front().downloadedBytes, paused.downloadedBytes);
        // Frees the held handler once the pause is confirmed. The resumed request carries a Range
        // header and would not wait there anyway.
        m_heldBody.open();
        QCOMPARE(QString::fromStdString(paused.status), QStringLiteral("paused"));
        QVERIFY(paused.downloadedBytes <= kHeldAfter);
        manager.resume("p");
        // A registration covers one stop, so the watcher is added again after the resume. Were the
        // first still active, completion would be reported twice and the later count of 3 would
        // not hold.
        manager.whenStopped("p", recordStop);
        QCOMPARE(waitFinal(manager, "p").status, std::string("completed"));
        QTRY_COMPARE_WITH_TIMEOUT(stopCount(), size_t(2), 10000);
        QCOMPARE(stops.back().status, std::string("completed"));
        QCOMPARE(stops.back().downloadedBytes, uint64_t(m_content.size()));
        manager.whenStopped("p", recordStop);
        // Compared without polling, because the watcher of a stopped download has to be called
        // before whenStopped() returns.
        QCOMPARE(stopCount(), size_t(3));
        QVERIFY_THROWS_EXCEPTION(EngineError, manager.whenStopped("unknown", recordStop));
        QVERIFY(readAll(m_dir.filePath("paused")) == m_content);

        manager.start("gone", {url("/missing"), out("gone")});
        // The manager wraps the transfer's message in failed("..."), which is why waitFinal()
        // matches only the start of the status.
        QCOMPARE(waitFinal(manager, "gone").status,
                 std::string("failed(\"HTTP_404_NOT_FOUND: the server has no file at this address\")"));
    }
};

KORVEL_TEST_CLASS(HttpTransferTest);
#include "tst_http_transfer.moc"
