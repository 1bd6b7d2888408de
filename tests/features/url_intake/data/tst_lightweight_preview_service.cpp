/*
 * Checks how a pasted address becomes a preview, with the sites' answers served by one HTTP server
 * on this machine. LoopbackClient sends each request there and notes the host it was meant for;
 * the handlers record what was asked, and the tests compare that list as well as the preview. The
 * handlers run on the server's threads, so the record and the signal that lets a slow page answer
 * are guarded by mutexes. The record is shared by all tests: one that causes requests should empty
 * it with takeAsked(), or a later test that expects silence will see them.
 */
#include "core/platform/timer_source.h"
#include "features/download_submission/data/lightweight_preview_service.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Sends every request to one local server, naming the host it was meant for
// in "X-Meant-For": the sites' real addresses reach the test's stand-ins.
class LoopbackClient final : public QNetworkAccessManager {
public:
    explicit LoopbackClient(QString origin)
        : m_origin(std::move(origin)) {}

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override
    {
        QNetworkRequest request = original;
        QUrl url = original.url();
        // Has to come before setHost(), after which the intended host is lost.
        request.setRawHeader("X-Meant-For", url.host().toUtf8());
        const QUrl origin(m_origin);
        url.setScheme(origin.scheme());
        url.setHost(origin.host());
        url.setPort(origin.port());
        request.setUrl(url);
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    QString m_origin;
};

// The local server with its record of requests. Handlers write the record from server threads
// while the test thread reads it, so each access takes the lock.
struct Stand {
    LocalHttpServer server;
    std::mutex lock;
    QStringList asked;

    // Writes one line of host, method and path, such as "vm.tiktok.com HEAD /Zshort/". The path
    // comes without its query, so the oEmbed lines do not depend on the address asked about.
    void note(const httplib::Request& request)
    {
        const std::lock_guard<std::mutex> guard(lock);
        asked.append(QString::fromStdString(request.get_header_value("X-Meant-For") + " " + request.method + " "
                                            + request.path));
    }
    // Looks without emptying the list, for waiting until a request has arrived.
    bool saw(const QString& ask)
    {
        const std::lock_guard<std::mutex> guard(lock);
        return asked.contains(ask);
    }
    // Returns the record and empties it in one step under the lock, so no request can slip in
    // between and be lost.
    QStringList takeAsked()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return std::exchange(asked, {});
    }
};

// The eleven letters of the id come back in kMaxRes: that thumbnail can be built from the address
// without asking anyone.
const char* const kVideo = "https://www.youtube.com/watch?v=abcdefghijk";
const char* const kMaxRes = "https://i.ytimg.com/vi/abcdefghijk/maxresdefault.jpg";

} // namespace

class LightweightPreviewServiceTest : public QObject {
    Q_OBJECT

    Stand m_stand;
    // Owned by the fixture. The services get it through a shared pointer whose deleter does
    // nothing, so releasing them does not destroy it.
    QtTimerSource m_qtTimers;
    std::unique_ptr<LightweightPreviewService> m_service;
    // Set once a slow page may answer.
    // The slow page answers once the test lets it go (or after 5 s).
    std::mutex m_releaseLock;
    std::condition_variable m_releasedChanged;
    bool m_released = false;
    // Changes the flag under the lock and wakes the waiters after letting go of it. A handler
    // checks the flag under the same lock, so it cannot miss the change between its check and its
    // wait.
    void setReleased(bool released) {
        {
            const std::lock_guard<std::mutex> lock(m_releaseLock);
            m_released = released;
        }
        m_releasedChanged.notify_all();
    }
    // Served by "/oembed" for the next YouTube, Twitter, TikTok or SoundCloud ask.
    std::string m_oEmbedBody;
    // A page on this machine that a redirect points at.
    QTemporaryDir m_localFolder;
    QString m_localPage;
    // Atomic because the test sets it while a server thread reads it.
    std::atomic<int> m_oEmbedStatus{200};

    // Builds a service whose requests all end at the local server. The caller chooses the timers:
    // real ones for most tests, hand-driven ones for the time limit.
    std::unique_ptr<LightweightPreviewService> serviceOn(std::shared_ptr<TimerSource> timers)
    {
        LightweightPreviewService::Options options;
        options.apiUserAgent = "Korvel/test (https://korvel.app)";
        // Answers without any request. The fixed title shows that an address was taken for a photo
        // post, and rawUrl is the address it was called with, which the short-link test expects to
        // be replaced.
        options.photoFetcher = [](QString url) -> QCoro::Task<VideoPreview> {
            VideoPreview photo;
            photo.rawUrl = url;
            photo.title = u"A photo post"_s;
            photo.hasFetchedMetadata = true;
            co_return photo;
        };
        return std::make_unique<LightweightPreviewService>(
            std::make_unique<LoopbackClient>(m_stand.server.baseUrl()), std::move(timers), std::move(options));
    }

    VideoPreview preview(const QString& url) { return waitTask(m_service->fetchPreview(url)); }

private Q_SLOTS:
    // Runs once before all tests. The handlers are registered and the local page is written before
    // the server starts, since its threads read both from then on.
    void initTestCase()
    {
        httplib::Server& server = m_stand.server.server();
        server.Get("/oembed", [this](const httplib::Request& request, httplib::Response& response) {
            m_stand.note(request);
            // Status and body are read at each request, so a test sets them just before it asks.
            response.status = m_oEmbedStatus;
            response.set_content(m_oEmbedBody, "application/json");
        });
        // Always a server error: the Vimeo test needs nothing else from this path.
        server.Get("/api/oembed.json", [this](const httplib::Request& request, httplib::Response& response) {
            m_stand.note(request);
            response.status = 500;
        });
        // HEAD requests reach the GET handler.
        server.Get(R"(/(Zshort|Zflat)/)", [this](const httplib::Request& request, httplib::Response& response) {
            m_stand.note(request);
            if (request.path == "/Zshort/") {
                response.status = 301;
                // The query and fragment behind the photo's path must not keep the service from
                // recognising the post.
                response.set_header("Location", "https://www.tiktok.com/@someone/photo/7001?lang=en#top");
            } else {
                // The page a GET would get: its length is in the HEAD answer too.
                response.set_content(std::string(4096, 'x'), "text/html");
            }
        });
        server.Get(R"(/pin/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            m_stand.note(request);
            const std::string pin = request.matches[1];
            // The content comes before the property and the quotes are mixed, so the page reader
            // has to cope with both on the way.
            const std::string tag = R"(<meta content='https://img.example/a.jpg' property="og:image">)";
            if (pin == "1") {
                response.set_content("<html><head>" + tag + "</head></html>", "text/html; charset=utf-8");
            } else if (pin == "2") {
                // 600 KB without a declared length: the read stops at its cap.
                response.set_chunked_content_provider("text/html", [tag](size_t offset, httplib::DataSink& sink) {
                    if (offset >= 600'000) {
                        sink.done();
                        return true;
                    }
                    // The tag already stands at the end of the first chunk, after 10,000 blanks.
                    // Finding no image therefore means that a page past the cap is dropped whole,
                    // not searched as far as it was read.
                    const std::string chunk = std::string(10'000, ' ') + tag;
                    sink.write(chunk.data(), chunk.size());
                    return true;
                });
            } else if (pin == "3") {
                // Here the length is declared, and 600,000 is more than the 524,288 bytes of 512
                // KiB.
                response.set_content(std::string(600'000, ' ') + tag, "text/html");
            } else if (pin == "5") {
                // Off the web: a redirect to a local page is not followed.
                response.status = 302;
                response.set_header("Location", QUrl::fromLocalFile(m_localPage).toEncoded().toStdString());
            } else {
                // A page that has not answered when the time is up.
                std::unique_lock<std::mutex> lock(m_releaseLock);
                // Holds a server thread until the test lets go. The five seconds bound the wait,
                // so a test that stops early does not block the server for good.
                m_releasedChanged.wait_for(lock, std::chrono::seconds(5), [this] { return m_released; });
                // The page does have an image: if the service waited for it, the preview would
                // show one.
                response.set_content("<html><head>" + tag + "</head></html>", "text/html");
            }
        });
        QVERIFY(m_localFolder.isValid());
        m_localPage = m_localFolder.filePath(u"page.html"_s);
        QFile local(m_localPage);
        QVERIFY(local.open(QIODevice::WriteOnly));
        // A valid image tag, so following the redirect would be visible as a thumbnail in the
        // preview.
        local.write("<meta property=\"og:image\" content=\"https://img.example/local.jpg\">");
        local.close();
        m_stand.server.start();
        m_service = serviceOn(std::shared_ptr<TimerSource>(&m_qtTimers, [](TimerSource*) {}));
    }

    // oEmbed's title and author with the id's own large thumbnail in place of
    // the answer's; an answer without either is no fetched metadata.
    void aYouTubeVideoTakesTitleAndAuthorWithItsOwnThumbnail()
    {
        m_oEmbedStatus = 200;
        // The thumbnail named here differs from the one built from the id, so the comparison below
        // can tell which of them won.
        m_oEmbedBody = R"({"title":"A clip","author_name":"Someone","thumbnail_url":"https://other/x.jpg"})";
        const VideoPreview found = preview(QString::fromLatin1(kVideo));
        QCOMPARE(found.title, u"A clip"_s);
        QCOMPARE(found.uploader, u"Someone"_s);
        QCOMPARE(found.thumbnailUrl, QString::fromLatin1(kMaxRes));
        QVERIFY(found.hasFetchedMetadata);
        // One request in all: the large thumbnail is used without asking whether it exists.
        QCOMPARE(m_stand.takeAsked(), QStringList{u"www.youtube.com GET /oembed"_s});

        // Good JSON with nothing of use in it counts as no metadata, just like a failed answer.
        m_oEmbedBody = R"({"provider_name":"YouTube"})";
        QVERIFY(!preview(QString::fromLatin1(kVideo)).hasFetchedMetadata);
    }

    // Whatever the answer, the guess or the bare preview: never a failure.
    void aBadAnswerGivesTheGuess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        QTest::newRow("array") << 200 << QByteArray(R"(["title"])");
        QTest::newRow("title not text") << 200 << QByteArray(R"({"title":5})");
        QTest::newRow("not found") << 404 << QByteArray("{}");
        // 3 << 20 is 3,145,728 letters. The JSON would be valid and hold a title, so the missing
        // title below comes from the size.
        QTest::newRow("past its cap")
            << 200 << QByteArray("{\"title\":\"") + QByteArray(3 << 20, 'a') + QByteArray("\"}");
    }
    void aBadAnswerGivesTheGuess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_oEmbedStatus = status;
        m_oEmbedBody = body.toStdString();
        const VideoPreview found = preview(QString::fromLatin1(kVideo));
        QVERIFY(!found.title);
        QVERIFY(!found.hasFetchedMetadata);
        // Both the thumbnail and the id come from the address, so they survive every bad answer.
        QCOMPARE(found.thumbnailUrl, QString::fromLatin1(kMaxRes));
        QCOMPARE(found.itemId, u"abcdefghijk"_s);
        // The same bad answer for a tweet, whose address offers no thumbnail to guess: what is
        // left is its type.
        const VideoPreview tweet = preview(u"https://twitter.com/user/status/123"_s);
        QVERIFY(tweet.urlType == UrlType::video);
        QVERIFY(!tweet.thumbnailUrl);
        // Emptied without a check, so that the next test starts with a clean record.
        m_stand.takeAsked();
    }

    // Pages that are no single item never cause a request.
    void channelsAndLiveAskNothing()
    {
        const VideoPreview channel = preview(u"https://www.youtube.com/@someone"_s);
        QVERIFY(channel.urlType == UrlType::channel);
        QVERIFY(!channel.thumbnailUrl);
        // A live address does hold an id, so it gets the thumbnail, but still without a request.
        QCOMPARE(preview(u"https://www.youtube.com/live/abcdefghijk"_s).thumbnailUrl,
                 u"https://i.ytimg.com/vi/abcdefghijk/maxresdefault.jpg"_s);
        QVERIFY(!preview(u"https://www.instagram.com/p/ABC"_s).thumbnailUrl);
        QVERIFY(preview(u"notes about a clip"_s).urlType == UrlType::notUrl);
        // One check for all four addresses above; it relies on earlier tests having emptied the
        // record.
        QCOMPARE(m_stand.takeAsked(), QStringList());
    }

    void aFailedVimeoAnswerKeepsTheThumbnailService()
    {
        // The endpoint answers 500, so the thumbnail can only be the one built from the number
        // 123456 in the address.
        const VideoPreview found = preview(u"https://vimeo.com/123456"_s);
        QCOMPARE(found.thumbnailUrl, u"https://vumbnail.com/123456.jpg"_s);
        QVERIFY(!found.hasFetchedMetadata);
        QCOMPARE(m_stand.takeAsked(), QStringList{u"vimeo.com GET /api/oembed.json"_s});
    }

    // A short link that leads to a photo post is that post under the short
    // link's own text; one that does not redirect is the short link's bare preview.
    void aTikTokShortLinkIsFollowedOnce()
    {
        const VideoPreview photo = preview(u"https://vm.tiktok.com/Zshort/"_s);
        QCOMPARE(photo.title, u"A photo post"_s);
        QCOMPARE(photo.rawUrl, u"https://vm.tiktok.com/Zshort/"_s);
        // A single HEAD: the target is read from the Location header and never requested itself.
        QCOMPARE(m_stand.takeAsked(), QStringList{u"vm.tiktok.com HEAD /Zshort/"_s});

        const VideoPreview flat = preview(u"https://vm.tiktok.com/Zflat/"_s);
        QCOMPARE(flat.rawUrl, u"https://vm.tiktok.com/Zflat/"_s);
        QVERIFY(flat.urlType == UrlType::video);
        // The short code is not an item's id, so without a redirect there is none to give.
        QVERIFY(!flat.itemId);
        QVERIFY(!flat.title);
    }

    // The page's og:image; a page past 512 KiB, declared or streamed, or one
    // sent off the web, is none.
    void aPinterestPinShowsItsPageImage()
    {
        QCOMPARE(preview(u"https://www.pinterest.com/pin/1"_s).thumbnailUrl, u"https://img.example/a.jpg"_s);
        QVERIFY(!preview(u"https://www.pinterest.com/pin/2"_s).thumbnailUrl);
        QVERIFY(!preview(u"https://www.pinterest.com/pin/3"_s).thumbnailUrl);
        const VideoPreview redirected = preview(u"https://www.pinterest.com/pin/5"_s);
        QVERIFY(!redirected.thumbnailUrl);
        // A refused redirect costs the image, not the preview: the type is still known from the
        // address.
        QVERIFY(redirected.urlType == UrlType::video);
        m_stand.takeAsked();
    }

    // Five seconds for a page, head and body together: a page still silent
    // then gives no image.
    void aSlowPageGivesNoImage()
    {
        // Time moves only when the test advances it, so the limit is reached without five real
        // seconds passing.
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        auto service = serviceOn(timers);
        // Must be set before the fetch, or a release left over from earlier would let the page
        // answer at once.
        setReleased(false);
        auto fetching = service->fetchPreview(u"https://www.pinterest.com/pin/4"_s);
        // Time may be advanced only once the request is under way; before that there might be no
        // running time limit to expire.
        QTRY_VERIFY(m_stand.saw(u"www.pinterest.com GET /pin/4"_s));
        m_stand.takeAsked();
        timers->advance(LightweightPreviewService::kTimeout);
        const VideoPreview found = waitTask(std::move(fetching));
        // Frees the server thread, which would otherwise sit out its own five seconds.
        setReleased(true);
        QVERIFY(!found.thumbnailUrl);
        QVERIFY(found.urlType == UrlType::video);
    }

    void readsOgImage_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("image");
        // Tag and attribute names are matched in any letter case, and either kind of quote will
        // do.
        QTest::newRow("property first") << u"<META Property=\"og:image\" content='https://a/1.jpg'>"_s
                                        << u"https://a/1.jpg"_s;
        QTest::newRow("content first") << u"<meta content=\"https://a/2.jpg\" property='og:image'>"_s
                                       << u"https://a/2.jpg"_s;
        // The property has to match as a whole; a shared beginning is not enough.
        QTest::newRow("width is not the image") << u"<meta property=\"og:image:width\" content=\"640\">"_s
                                                << QString();
        // The value is neither unescaped nor completed to a full address: "&amp;" and the leading
        // slash stay.
        QTest::newRow("kept as written") << u"<meta property=\"og:image\" content=\"/a&amp;b.jpg\">"_s
                                         << u"/a&amp;b.jpg"_s;
    }
    void readsOgImage()
    {
        QFETCH(QString, html);
        QFETCH(QString, image);
        // No image and an empty text compare equal here, so an empty expected value stands for
        // "none found".
        QCOMPARE(LightweightPreviewService::parseOgImageFromHtml(html).value_or(QString()), image);
    }

    // After dispose no request goes out; the address's own preview remains.
    void aDisposedServiceAnswersFromTheAddress()
    {
        // A service of its own, so that the shared one stays usable for the other tests.
        auto service = serviceOn(std::shared_ptr<TimerSource>(&m_qtTimers, [](TimerSource*) {}));
        service->dispose();
        const VideoPreview found = waitTask(service->fetchPreview(QString::fromLatin1(kVideo)));
        QCOMPARE(found.thumbnailUrl, QString::fromLatin1(kMaxRes));
        QCOMPARE(m_stand.takeAsked(), QStringList());
    }
};

KORVEL_TEST_CLASS(LightweightPreviewServiceTest);
#include "tst_lightweight_preview_service.moc"
