/*
 * Runs TikwmDataSource against a local HTTPS server and checks the form it posts, how an answer
 * becomes items, catalog and receipts, and how failures, pacing, timeouts and proxies come out.
 * init() gives each case a new server, clock, timer source and network client, and source() builds
 * a resolver on them. Network traffic is real while waiting is manual, so the timing cases first
 * let the event loop reach a known state with QTRY_ macros and then advance the timers. Advancing
 * earlier would move time before the timer under test exists.
 */
#include "core/network/network_exceptions.h"
#include "features/extraction/data/tiktok/tikwm_data_source.h"
#include "features/extraction/data/tiktok/tikwm_request_queue.h"
#include "resolver_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::ResolverServer;
using korvel::test::waitTask;
namespace Answers = korvel::test::ResolverAnswers;

namespace {

// The query is there on purpose: it has to survive percent-encoded in the form and unchanged in
// the info's URL.
const QString kPostUrl = QStringLiteral("https://www.tiktok.com/@owl/video/7350000000000000001?lang=en");

// Rethrows to get at the text. TikwmException is caught first so that its own message() is used;
// other standard exceptions give what(), and anything else passes through to the caller. The
// pointer must not be null, since rethrowing a null exception_ptr is undefined.
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TikwmException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Runs a task in the background and keeps its outcome.
template <class T> struct Pending {
    // Once done is true, either value or error is set, never both. Before that both are empty.
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

// Returns at the task's first suspension, so several requests can be under way while the test
// moves the timers. The outcome is shared between the test and the running coroutine, so either
// may finish first.
template <class T> std::shared_ptr<Pending<T>> start(QCoro::Task<T> task)
{
    auto pending = std::make_shared<Pending<T>>();
    // Task and outcome are passed as parameters, not captured: the closure is a temporary that
    // dies at the end of this statement, while parameters are kept in the coroutine frame. The
    // returned QCoro task is dropped, which does not stop the coroutine.
    [](QCoro::Task<T> t, std::shared_ptr<Pending<T>> out) -> QCoro::Task<> {
        try {
            out->value.emplace(co_await std::move(t));
        } catch (...) {
            // Nobody awaits this coroutine, so an exception has to be stored here or the test
            // would never see it.
            out->error = std::current_exception();
        }
        // Set last, so a test that sees done may read value and error.
        out->done = true;
    }(std::move(task), pending);
    return pending;
}

} // namespace

class TikwmDataSourceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Rebuilt for each case, but always in the same m_dir, which lives as long as the test object.
    std::unique_ptr<ResolverServer> m_server;
    std::shared_ptr<test::ManualClock> m_clock;
    std::shared_ptr<test::ManualTimerSource> m_timers;
    std::unique_ptr<QNetworkAccessManager> m_client;

    // Each call makes a new request queue. Two sources therefore do not wait for each other, and a
    // case about pacing must send its requests through one source.
    std::shared_ptr<TikwmDataSource> source()
    {
        TikwmDataSource::Options options;
        options.host = m_server->host();
        // Borrowed from the fixture: a source must not be used after cleanup() has reset the
        // client.
        options.sharedClient = m_client.get();
        options.timers = m_timers;
        options.queue = std::make_shared<TikwmRequestQueue>(m_clock, m_timers);
        options.extraTrusted = QSslCertificate::fromPath(m_server->certificatePath());
        return std::make_shared<TikwmDataSource>(std::move(options));
    }

    // Gives "none" when the post resolves, so an unexpected success shows up as a readable
    // mismatch.
    QString failureOf(const std::shared_ptr<TikwmDataSource>& resolver, std::optional<QString> proxy = {},
                      const QString& url = kPostUrl)
    {
        const auto error = test::failureOf(resolver->resolvePost(url, proxy));
        return error ? failureText(error) : QStringLiteral("none");
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<ResolverServer>(m_dir.path());
        m_clock = std::make_shared<test::ManualClock>();
        m_timers = std::make_shared<test::ManualTimerSource>(m_clock);
        m_client = std::make_unique<QNetworkAccessManager>();
    }

    void cleanup()
    {
        // The client goes before the server it has connections to.
        m_client.reset();
        m_server.reset();
    }

    // The form, its headers and every member of a video post.
    void videoPostIsRequestedAndRead()
    {
        // 250 characters, more than the title may hold, to show the cut further down.
        const QByteArray title(250, 't');
        m_server->answerJson(Answers::videoPost().replace("TITLE", title));
        const auto resolver = source();
        // A proxy of blanks counts as no proxy: the request still reaches the server directly.
        const TikTokResolvedPost post = waitTask(resolver->resolvePost(kPostUrl, QStringLiteral("  ")));

        const auto seen = m_server->seen();
        QCOMPARE(seen.size(), 1);
        // Compared byte for byte, so the order of the fields matters too. The page's own
        // "?lang=en" has to arrive as "%3Flang%3Den"; left unescaped, its characters could be
        // mistaken for form syntax.
        QCOMPARE(seen[0].body, QByteArray("url=https%3A%2F%2Fwww.tiktok.com%2F%40owl%2Fvideo%2F7350000000000000001%3Flang%3Den"
                                          "&count=12&cursor=0&web=1&hd=1"));
        const QString origin = QStringLiteral("https://") + m_server->host();
        QCOMPARE(seen[0].headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(seen[0].headers.value("accept"), QByteArray("application/json, text/javascript, */*; q=0.01"));
        QCOMPARE(seen[0].headers.value("origin"), origin.toUtf8());
        QCOMPARE(seen[0].headers.value("referer"), (origin + "/").toUtf8());
        QCOMPARE(seen[0].headers.value("x-requested-with"), QByteArray("XMLHttpRequest"));
        QVERIFY(seen[0].headers.value("user-agent").contains("Chrome/136.0.0.0"));

        const GalleryDlInfo info = post.toGalleryDlInfo();
        QCOMPARE(info.items.size(), 4);
        const QStringList labels{"No watermark", "HD - no watermark", "With watermark", "Original audio"};
        const QStringList names{"7350000000000000001_no_watermark.mp4", "7350000000000000001_hd_no_watermark.mp4",
                                "7350000000000000001_watermark.mp4", "7350000000000000001_audio.mp3"};
        // The member of the answer that an item came from; a nested member is written with a dot.
        const QStringList fields{"play", "hdplay", "wmplay", "music_info.play"};
        const QList<std::optional<qint64>> sizes{1000, 2000, 1500, 300};
        // Item indexes start at 1 while the lists start at 0. All four lists are in the order of
        // the items.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(info.items[i].index, i + 1);
            QCOMPARE(info.items[i].label, labels[i]);
            QCOMPARE(info.items[i].filename, names[i]);
            QCOMPARE(info.items[i].tiktokVariant->sourceField, fields[i]);
            QCOMPARE(info.items[i].filesize, sizes[i]);
            // The headers travel with the item for the later download, and they are the same for
            // media on other hosts, such as the music file.
            QCOMPARE(info.items[i].headers,
                     (HttpHeaderList{{"Referer", origin + "/"},
                                     {"User-Agent", QString::fromLatin1(TikwmAnswer::kBrowserUserAgent)}}));
        }
        // This media URL lies on the resolver's own origin, so it is expected with that origin in
        // front; the music URL keeps its own host.
        QCOMPARE(info.items[1].url, origin + "/video/media/hdplay/7350000000000000001.mp4");
        QCOMPARE(info.items[3].url, QStringLiteral("https://sf.example/music.mp3"));
        QCOMPARE(info.category, QStringLiteral("tiktok"));
        QCOMPARE(info.url, kPostUrl);
        // 197 characters of the title plus "..." make 200. The description keeps all 250.
        QCOMPARE(info.title->size(), 200);
        QVERIFY(info.title->endsWith("ttt..."));
        QCOMPARE(info.description, QString::fromLatin1(title));
        QCOMPARE(info.uploader, QStringLiteral("Night Owl"));
        QCOMPARE(info.thumbnail, QStringLiteral("https://p16.example/cover.jpeg"));
        QCOMPARE(info.duration, std::chrono::seconds(15));
        QCOMPARE(info.uploadDate, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));

        QCOMPARE(post.catalog.postId, QStringLiteral("7350000000000000001"));
        QCOMPARE(post.catalog.variants.size(), 4);
        // Catalog variants and receipts follow the item order, so position 1 is HD in the catalog
        // and position 2 of the receipts is the watermarked video.
        QCOMPARE(post.catalog.variants[1].identity.selector, TikTokMediaSelector::hdVideoNoWatermark);
        QCOMPARE(post.receipts[0].variant.identity.selector, TikTokMediaSelector::sdVideoNoWatermark);
        QCOMPARE(post.receipts[2].url, QStringLiteral("https://v16.example/wm.mp4"));
    }

    // 97 images: the audio first, then the first 96 photos; no video.
    void photoPostTakesAtMost96Photos()
    {
        m_server->answerJson(Answers::photoPost(97));
        const GalleryDlInfo info = waitTask(source()->extractInfo(kPostUrl, std::nullopt));
        // One audio item and 96 photos. That this equals the number of images is a coincidence:
        // the 97th image is missing from the list.
        QCOMPARE(info.items.size(), 97);
        QCOMPARE(info.items[0].tiktokVariant->selector, TikTokMediaSelector::originalAudio);
        // Here the audio comes from "music", not from "music_info.play" as in the video post, and
        // no size is known for it.
        QCOMPARE(info.items[0].tiktokVariant->sourceField, QStringLiteral("music"));
        QCOMPARE(info.items[0].filesize, std::nullopt);
        QCOMPARE(info.items[1].label, QStringLiteral("Image 1"));
        // The extension is decided photo by photo: webp, png and jpg within one post.
        QCOMPARE(info.items[1].extension, QStringLiteral("webp"));
        QCOMPARE(info.items[2].extension, QStringLiteral("png"));
        QCOMPARE(info.items[3].extension, QStringLiteral("jpg"));
        // The id in the name is the one from the answer, which ends in 2, not the one in kPostUrl,
        // which ends in 1.
        QCOMPARE(info.items[3].filename, QStringLiteral("7350000000000000002_image_3.jpg"));
        const GalleryDlItem& last = info.items[96];
        QCOMPARE(last.index, 97);
        // Three counts meet here: photo 96 counts from 1, "images[95]" counts from 0, and the item
        // index is 97 because the audio takes the first place.
        QCOMPARE(last.tiktokVariant->photoIndex, 96);
        QCOMPARE(last.tiktokVariant->sourceField, QStringLiteral("images[95]"));
        // Without a usable title the info gets a fixed one, while the description stays absent
        // instead of repeating it.
        QCOMPARE(info.title, QStringLiteral("TikTok video"));
        QCOMPARE(info.description, std::nullopt);
    }

    void answersThatFail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        for (const auto& failing : Answers::failing())
            QTest::newRow(failing.name) << failing.status << failing.body << failing.message;
    }
    // Failures keep their message; nothing wrong in an answer crashes.
    void answersThatFail()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ResolverServer::Answer answer{status, body, "application/json", {}};
        // A redirect needs a target to be one; this target is on another port than the server.
        if (status == 302)
            answer.headers.insert("Location", "http://127.0.0.1:9/elsewhere");
        m_server->answer(answer);
        QCOMPARE(failureOf(source(), std::nullopt, QStringLiteral("https://vm.tiktok.com/ZMabc/")), message);
        // A failed answer is not retried.
        QCOMPARE(m_server->requestCount(), 1);
    }

    // Wrong types and huge numbers read as absent; the post still resolves.
    void hostileMembersReadAsAbsent()
    {
        m_server->answerJson(Answers::hostile());
        const GalleryDlInfo info = waitTask(source()->extractInfo(kPostUrl, std::nullopt));
        QCOMPARE(info.items.size(), 1);
        QCOMPARE(info.items[0].filename, QStringLiteral("73500000001_no_watermark.mp4"));
        // Absent, not 0: a caller can tell an unknown size from an empty file. The same holds for
        // duration and date.
        QCOMPARE(info.items[0].filesize, std::nullopt);
        QCOMPARE(info.duration, std::nullopt);
        QCOMPARE(info.uploadDate, std::nullopt);
        QCOMPARE(info.uploader, std::nullopt);
        QCOMPARE(info.thumbnail, std::nullopt);
        QCOMPARE(info.title, QStringLiteral("TikTok video"));
    }

    // One at a time, at least 1,100 ms apart; a failure does not block the queue.
    void requestsArePacedOneAtATime()
    {
        m_server->answerJson(Answers::videoPost());
        const auto resolver = source();
        // Both go through the same resolver and so through one queue.
        auto first = start(resolver->extractInfo(kPostUrl, std::nullopt));
        auto second = start(resolver->extractInfo(kPostUrl, std::nullopt));
        QTRY_VERIFY(first->done);
        QVERIFY(first->value);
        // The first request did not wait; the second waits for its spacing only.
        QTRY_COMPARE(m_timers->pendingCount(), size_t(1));
        // The one pending timer is the second request's spacing, so the finished request has left
        // no timeout timer behind, and the second has not been sent.
        QCOMPARE(m_server->requestCount(), 1);
        m_timers->advance(std::chrono::milliseconds(1099));
        QCOMPARE(m_timers->pendingCount(), size_t(1));
        QVERIFY(!second->done);
        // Swapped in before the last millisecond, so that the second request, sent at 1099 + 1 =
        // 1100 ms, is the one that meets the 500.
        m_server->answer({500, "{}", "application/json", {}});
        m_timers->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(second->done);
        QCOMPARE(m_server->requestCount(), 2);
        QCOMPARE(failureText(second->error), QStringLiteral("TikWM returned HTTP 500"));

        m_server->answerJson(Answers::videoPost());
        // Queued after a failure, it still waits the full 1,100 ms: a failed request counts for
        // the spacing like a successful one.
        auto third = start(resolver->extractInfo(kPostUrl, std::nullopt));
        QTRY_COMPARE(m_timers->pendingCount(), size_t(1));
        m_timers->advance(std::chrono::milliseconds(1100));
        QTRY_VERIFY(third->done);
        QVERIFY(third->value);
    }

    // 30 seconds for the whole answer, on the injected timers.
    void silentServiceTimesOut()
    {
        m_server->hold();
        // The test drops its only reference to the source with this statement, so the running task
        // has to keep alive whatever it still needs.
        auto pending = start(source()->extractInfo(kPostUrl, std::nullopt));
        // Time moves only after the request has arrived, when the timeout is already running. Then
        // 29,999 ms must not end it and one more must.
        QTRY_COMPARE(m_server->requestCount(), 1);
        m_timers->advance(std::chrono::milliseconds(29'999));
        QVERIFY(!pending->done);
        m_timers->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(pending->done);
        QCOMPARE(failureText(pending->error), QStringLiteral("TikWM request timed out"));
        // The held answer is let go after the check, so it cannot be what ended the request.
        m_server->release();
    }

    void proxies_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("message");
        QTest::newRow("https") << "https://127.0.0.1:3128" << "Unsupported operation: http_client_proxy_scheme_unsupported";
        QTest::newRow("socks5") << "socks5://u:p@127.0.0.1:1080"
                                << "Unsupported operation: http_client_proxy_scheme_unsupported";
        // The scheme is a supported one, but the port is missing, which is reported with a message
        // of its own.
        QTest::newRow("invalid") << "http://127.0.0.1" << "invalid_proxy_url";
    }
    // Proxies the HTTP client cannot use are refused before any request.
    void proxies()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, message);
        // The server would answer with a good post, so an error can only come from the proxy
        // check.
        m_server->answerJson(Answers::videoPost());
        const auto error = test::failureOf(source()->extractInfo(kPostUrl, proxy));
        // Has to come before the rethrow, which needs an exception to throw.
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const UnsupportedOperationException& e) {
            // The row fixes the text, not the type: either of the two exception types passes when
            // its message matches.
            QCOMPARE(QString::fromUtf8(e.what()), message);
        } catch (const TextFormatException& e) {
            QCOMPARE(e.message(), message);
        } catch (...) {
            QFAIL("another failure");
        }
        QCOMPARE(m_server->requestCount(), 0);
    }

    // An http proxy carries the request: a dead one fails it as a request failure.
    void httpProxyCarriesTheRequest()
    {
        m_server->answerJson(Answers::videoPost());
        const QString message = failureOf(source(), QStringLiteral("http://127.0.0.1:9"));
        // Only the prefix is compared, because the rest is the network layer's own wording.
        QVERIFY2(message.startsWith(QStringLiteral("TikWM request failed: ")), qPrintable(message));
        // With a dead proxy the source must not fall back to a direct connection, although the
        // server is up and would answer.
        QCOMPARE(m_server->requestCount(), 0);
    }
};

KORVEL_TEST_CLASS(TikwmDataSourceTest);
#include "tst_tikwm_data_source.moc"
