/*
 * Runs the real resolver against a local HTTPS server that plays the embed endpoint, where the
 * post id in the requested path picks the answer. The server counts each embed request in m_asked,
 * and the tests compare that count before and after a call to see whether the resolver went to the
 * network. initTestCase builds the server, the domains and the resolver in that order, since the
 * resolver is given a host with the server's port. The timeout test builds a second resolver over
 * a hand-driven clock.
 */
#include "core/platform/timer_source.h"
#include "features/browser/data/tiktok_embed_fallback_resolver.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <httplib.h>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString videoPost = u"https://www.tiktok.test/@maker/video/7301234567"_s;
// The served page writes this address with "&amp;" and the test expects a plain "&", so a match
// also shows that the entity was decoded.
const QString play = u"https://v16m.tiktokcdn-us.test/video/tos/useast/clip.mp4?a=1&mime_type=video_mp4"_s;

} // namespace

class TikTokEmbedFallbackTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::optional<LocalHttpServer> m_server;
    // Atomic because the server's threads raise it while the test's thread reads it.
    std::atomic<int> m_asked{0};
    QNetworkAccessManager m_client;
    QtTimerSource m_timers;
    // Declared after the client and the timers it is built from, so it is destroyed before them.
    std::optional<TikTokEmbedFallbackResolver> m_resolver;

    // The stalled page's server thread waits on this until the test lets it go.
    std::mutex m_releaseLock;
    std::condition_variable m_released;
    bool m_release = false;
    SiteDomains m_domains;

    // Turns the outcome into text that can be compared: the message of a refusal, or "(resolved)"
    // when the task unexpectedly succeeds. Other exception types pass through.
    static QString failure(QCoro::Task<GalleryDlInfo> task) {
        try {
            test::waitTask(std::move(task));
        } catch (const TikTokEmbedFallbackException& error) {
            return error.message();
        }
        return u"(resolved)"_s;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server.emplace(TestCertificate::create(m_folder.path()));
        m_server->server().Get("/embed/v2/(\\d+)", [this](const httplib::Request& request, httplib::Response& response) {
            // Counted before the id is looked at, so a stalled request shows up in the count while
            // it is still waiting.
            ++m_asked;
            const std::string id = request.matches[1];
            if (id == "3333333") {
                // A page that stalls until the test lets it go.
                std::unique_lock lock(m_releaseLock);
                // The predicate covers a release that came before the wait as well as a spurious
                // wake-up. The 5 s limit frees the server's thread when a test fails before
                // releasing it.
                m_released.wait_for(lock, std::chrono::seconds(5), [this] { return m_release; });
                response.set_content("late", "text/html");
            } else if (id == "404404")
                response.status = 404;
            else if (id == "1111111")
                response.set_content(std::string(1048577, 'a'), "text/html");
            else if (id == "2222222")
                response.set_content("<img src=\"https://p16.tiktokcdn.test/obj/image/cover.jpg\">"
                                     "<a href=\"https://v16.tiktokcdn-eu.test/video/tos/clip.mp4\">", "text/html");
            else
                response.set_content("<script>var u = \"https://v16m.tiktokcdn-us.test/video/tos/useast/clip.mp4?a=1"
                                     "&amp;mime_type=video_mp4\";</script>", "text/html");
        });
        m_server->start();
        // The test's own client takes the test's certificate.
        connect(&m_client, &QNetworkAccessManager::sslErrors, this,
                [](QNetworkReply* reply) { reply->ignoreSslErrors(); });
        m_domains.tiktok = u"tiktok.test"_s;
        // Only the embed host leads to the local server; the other names are compared as text and
        // use the reserved .test ending.
        m_domains.tiktokEmbedHost = u"127.0.0.1:%1"_s.arg(m_server->port());
        m_domains.tiktokCdn = u"tiktokcdn.test"_s;
        m_domains.tiktokCdnUs = u"tiktokcdn-us.test"_s;
        m_resolver.emplace(m_client, m_timers, m_domains);
    }
    void cleanupTestCase() { m_server->stop(); }

    void aVideoPostGivesItsPortablePlayAddress() {
        const GalleryDlInfo info = test::waitTask(m_resolver->resolvePost(videoPost));
        QCOMPARE(info.items.size(), 1);
        QCOMPARE(info.items[0].url, play);
        QCOMPARE(*info.items[0].filename, u"7301234567_embed.mp4"_s);
        QCOMPARE(info.items[0].headers.at(0).second, TikTokEmbedFallbackResolver::userAgent);
    }

    // Two calls while the first runs share one request; a later call asks again.
    void callsForOnePostShareOneRequest() {
        const int before = m_asked;
        auto first = m_resolver->resolvePost(videoPost);
        // The added spaces make the two strings differ, so sharing depends on the address being
        // trimmed first.
        auto second = m_resolver->resolvePost(u"  "_s + videoPost + u" "_s);
        QCOMPARE(test::waitTask(std::move(first)).items[0].url, play);
        QCOMPARE(test::waitTask(std::move(second)).items[0].url, play);
        QCOMPARE(m_asked - before, 1);
        (void)test::waitTask(m_resolver->resolvePost(videoPost));
        // One shared request plus one new one makes 2, so a finished answer is not kept for later
        // calls.
        QCOMPARE(m_asked - before, 2);
    }

    void eachRefusalHasItsMessage_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        const QString only = u"TikTok embed fallback only supports video posts"_s;
        QTest::newRow("photo post") << u"https://www.tiktok.test/@maker/photo/7301234567"_s << only;
        QTest::newRow("http") << u"http://www.tiktok.test/@maker/video/7301234567"_s << only;
        QTest::newRow("user info") << u"https://me@www.tiktok.test/@maker/video/7301234567"_s << only;
        QTest::newRow("404") << u"https://www.tiktok.test/@maker/video/404404"_s
                             << u"TikTok embed returned HTTP 404"_s;
        // The server sends 1048577 bytes for this id, which is 1024 * 1024 + 1.
        QTest::newRow("1 MiB + 1") << u"https://www.tiktok.test/@maker/video/1111111"_s
                                   << u"TikTok embed response was too large"_s;
        QTest::newRow("images and the EU CDN only") << u"https://www.tiktok.test/@maker/video/2222222"_s
                                                    << u"TikTok embed returned no portable video URL"_s;
    }
    void eachRefusalHasItsMessage() {
        QFETCH(QString, url);
        QFETCH(QString, message);
        const int before = m_asked;
        QCOMPARE(failure(m_resolver->resolvePost(url)), message);
        // An unsupported address must be refused before a request is sent; the other rows need the
        // server's answer to fail.
        if (message.startsWith(u"TikTok embed fallback only"))
            QCOMPARE(int(m_asked), before);
    }

    // A page that does not answer within its 12 s.
    void aStalledPageTimesOut() {
        test::ManualTimerSource timers(std::make_shared<test::ManualClock>());
        TikTokEmbedFallbackResolver resolver(m_client, timers, m_domains);
        const int before = m_asked;
        auto running = resolver.resolvePost(u"https://www.tiktok.test/@maker/video/3333333"_s);
        // The clock moves only once the server holds the request, so the timeout hits a request
        // that is under way.
        QTRY_VERIFY(m_asked > before);
        timers.advance(std::chrono::seconds(13));
        QCOMPARE(failure(std::move(running)), u"TikTok embed request timed out"_s);
        {
            // The flag changes under the lock, so the server's thread cannot check it, miss the
            // change and then sleep through the notification. This comes after the timeout was
            // seen, so the late page cannot win.
            const std::lock_guard lock(m_releaseLock);
            m_release = true;
        }
        m_released.notify_all();
    }
};

KORVEL_TEST_CLASS(TikTokEmbedFallbackTest);

#include "tst_tiktok_embed_fallback.moc"
