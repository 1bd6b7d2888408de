/*
 * Plays a video site on a local server and checks that a single-use POST reaches it once, while
 * its answer can be read repeatedly from a loopback address. oneShot builds the request,
 * LoopbackRequestRelay::open sends it, and then fetch reads the relay's URL or openingFailure
 * turns the error into text. The server's handlers log the manifest POST bodies in m_posts, which
 * is not cleared between tests, so each test that checks them compares with a count taken earlier.
 * The last two tests send such requests through a whole download instead of opening the relay
 * themselves.
 */
#include "features/ytdlp/data/ytdlp/adaptive_one_shot_request.h"
#include "features/ytdlp/data/ytdlp/loopback_request_relay.h"
#include "features/ytdlp/data/ytdlp/manifest_rebase.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTest>
#include <atomic>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;

namespace {

// A status of 0 means that no HTTP answer came, since the missing attribute converts to 0.
struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// Through the event loop, which the relay answers on.
Fetched fetch(const QString& url, const QByteArray& method = "GET") {
    QNetworkAccessManager manager;
    // A proxy set on the machine must not come between the test and the loopback address.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = manager.sendCustomRequest(QNetworkRequest(QUrl(url)), method);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Fetched out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    reply->deleteLater();
    return out;
}

// The request takes its body as base64 text, so the plain bytes are encoded here. The shared
// pointer lets a test look at the request after the relay has used it up.
std::shared_ptr<AdaptiveOneShotRequest> oneShot(const QString& url, const QByteArray& body = "token=abc&n=1",
                                                AdaptiveManifestHint hint = AdaptiveManifestHint::hls) {
    return std::make_shared<AdaptiveOneShotRequest>(QString::fromLatin1(body.toBase64()), hint, url);
}

// The failure text of opening a relay, or "" when it opened.
QString openingFailure(std::shared_ptr<AdaptiveOneShotRequest> request) {
    // The text is the error type, a space and the message, as in "browserContextRequired
    // HTTP_429_ONE_SHOT_POST:...". Other exception types pass through to the caller. A relay that
    // opens gives an empty string, which fails the callers' startsWith checks.
    try {
        waitTask(LoopbackRequestRelay::open(std::move(request), {}));
    } catch (const YtDlpException& error) {
        return QStringLiteral("%1 %2").arg(toString(error.type()), error.message());
    }
    return {};
}

// Served only by the redirect target. It is a well-formed playlist, so a relay that followed the
// redirect would get a usable answer and the redirect row would fail.
const char* kPlaylist =
    "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg0.ts\n#EXT-X-ENDLIST\n";

} // namespace

class YtDlpOneShotRelayTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_media;
    LocalHttpServer m_server;
    // Guards m_posts, which the server's handler threads append to while the test thread reads it.
    std::mutex m_mutex;
    QList<QByteArray> m_posts;
    std::atomic<int> m_redirectTargetHits{0};

    QString url(const char* path) const { return m_server.baseUrl() + QString::fromLatin1(path); }
    // Returns a copy made under the lock, so callers can compare it while the server keeps
    // running.
    QList<QByteArray> posts() {
        const std::lock_guard lock(m_mutex);
        return m_posts;
    }

private Q_SLOTS:
    void initTestCase() {
        // The clip has to exist before the ffmpeg run below, which reads it as source-clip.mp4.
        QVERIFY(!makeClip(m_media.path()).isEmpty());
        // The site's manifest answers only a POST; its segments are plain files.
        QVERIFY(runFfmpeg({"-i", "source-clip.mp4", "-c", "copy", "-f", "hls", "-hls_time", "1",
                           "-hls_list_size", "0", "-hls_segment_filename", "seg%d.ts", "live.m3u8"},
                          m_media.path()));
        QFile playlist(QDir(m_media.path()).filePath(QStringLiteral("live.m3u8")));
        QVERIFY(playlist.open(QIODevice::ReadOnly));
        // The handler keeps its own copy of this text. Its relative segment names, such as
        // seg0.ts, belong to /watch/manifest and so resolve to /watch/seg0.ts, which the mount
        // point below serves.
        const std::string manifest = playlist.readAll().toStdString();
        auto& server = m_server.server();
        server.Post("/watch/manifest", [this, manifest](const httplib::Request& req, httplib::Response& res) {
            {
                const std::lock_guard lock(m_mutex);
                m_posts.append(QByteArray::fromStdString(req.body));
            }
            res.set_content(manifest, "application/vnd.apple.mpegurl");
        });
        // Reading the site's manifest address with a plain GET fails, so a download can succeed
        // only by way of the relay.
        server.Get("/watch/manifest",
                   [](const httplib::Request&, httplib::Response& res) { res.status = 405; });
        server.set_mount_point("/watch", m_media.path().toStdString());
        server.Post("/busy", [](const httplib::Request&, httplib::Response& res) { res.status = 429; });
        server.Post("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server.Post("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        // A 307 asks the client to repeat the same method and body at the new address, so
        // following it would send the POST a second time.
        server.Post("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/elsewhere", 307);
        });
        server.Post("/elsewhere", [this](const httplib::Request&, httplib::Response& res) {
            ++m_redirectTargetHits;
            res.set_content(kPlaylist, "application/vnd.apple.mpegurl");
        });
        server.Post("/huge", [](const httplib::Request&, httplib::Response& res) {
            // One byte over the limit, the smallest answer that is too large.
            res.set_content(std::string(size_t(LoopbackRequestRelay::kMaxManifestBytes) + 1, '#'),
                            "text/plain");
        });
        m_server.start();
    }

    void manifestsAreRebased_data() {
        QTest::addColumn<int>("hint");
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QByteArray>("expected");
        const auto hls = int(AdaptiveManifestHint::hls);
        const auto dash = int(AdaptiveManifestHint::dash);
        QTest::newRow("hls segments and keys")
            << hls
            << QByteArray("#EXTM3U\r\n#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\r\n#EXTINF:2,\r\nseg0.ts\r\n"
                          "/root/seg1.ts\r\nhttps://cdn.example/seg2.ts\r\n")
            << QByteArray(
                   "#EXTM3U\r\n#EXT-X-KEY:METHOD=AES-128,URI=\"https://site.example/a/b/key.bin\"\r\n"
                   "#EXTINF:2,\r\nhttps://site.example/a/b/seg0.ts\r\nhttps://site.example/root/seg1.ts\r\n"
                   "https://cdn.example/seg2.ts\r\n");
        // "../v/720.m3u8?sig=1" climbs from /a/b/ to /a/v/ and keeps its own query. The blank last
        // line stays too.
        QTest::newRow("hls variants and media")
            << hls
            << QByteArray("#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"audio/x.m3u8\"\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=1\n../v/720.m3u8?sig=1\n\n")
            << QByteArray("#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"https://site.example/a/b/"
                          "audio/x.m3u8\"\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=1\nhttps://site.example/a/v/720.m3u8?sig=1\n\n");
        // The new BaseURL goes in as the first child of MPD; the rest is untouched.
        QTest::newRow("dash without a base")
            << dash
            << QByteArray(
                   "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"><Period/></MPD>")
            << QByteArray("<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">"
                          "<BaseURL>https://site.example/a/b/</BaseURL><Period/></MPD>");
        // A relative base is not rewritten: the absolute one is put in front of it.
        QTest::newRow("dash with a relative base")
            << dash << QByteArray("<MPD><BaseURL>media/</BaseURL></MPD>")
            << QByteArray("<MPD><BaseURL>https://site.example/a/b/</BaseURL><BaseURL>media/</BaseURL></MPD>");
        // The space before the address must not make it pass for a relative one. With an absolute
        // base present, the manifest comes back unchanged.
        QTest::newRow("dash with an absolute base")
            << dash << QByteArray("<MPD><BaseURL> https://cdn.example/x/</BaseURL></MPD>")
            << QByteArray("<MPD><BaseURL> https://cdn.example/x/</BaseURL></MPD>");
        // The f4m element is spelled baseURL, unlike the BaseURL of DASH, and follows the root's
        // opening tag with its attributes.
        QTest::newRow("f4m")
            << int(AdaptiveManifestHint::f4m)
            << QByteArray("<manifest xmlns=\"http://ns.adobe.com/f4m/1.0\"><media url=\"v1\"/></manifest>")
            << QByteArray("<manifest "
                          "xmlns=\"http://ns.adobe.com/f4m/1.0\"><baseURL>https://site.example/a/b/</baseURL>"
                          "<media url=\"v1\"/></manifest>");
    }
    void manifestsAreRebased() {
        QFETCH(int, hint);
        QFETCH(QByteArray, manifest);
        QFETCH(QByteArray, expected);
        QCOMPARE(rebaseManifest(manifest, AdaptiveManifestHint(hint),
                                QUrl(QStringLiteral("https://site.example/a/b/manifest?x=1"))),
                 expected);
    }

    // The POST goes out once with its body, which is then wiped; yt-dlp may
    // read the answer as often as it likes, at a path nobody can guess.
    void theRequestIsSentOnceAndServedOnLoopback() {
        const int before = posts().size();
        const auto request = oneShot(url("/watch/manifest"));
        const auto relay = waitTask(LoopbackRequestRelay::open(request, {}));
        // The request is already spent when open finishes, before anyone has read the relay.
        QVERIFY(request->isDiscarded());
        QVERIFY(request->body().isEmpty());
        QCOMPARE(posts().mid(before), QList<QByteArray>{QByteArray("token=abc&n=1")});
        const QUrl address(relay->url());
        QCOMPARE(address.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(address.path().endsWith(QStringLiteral("/manifest.m3u8")));
        // A slash, a 32-character part, another slash and the 13 characters of "manifest.m3u8"
        // make 47.
        QCOMPARE(address.path().size(), 1 + 32 + 1 + 13);

        const Fetched first = fetch(relay->url());
        QCOMPARE(first.status, 200);
        QCOMPARE(first.contentType, QByteArray("application/vnd.apple.mpegurl"));
        // The segments must point at the site by full address, because a relative name would
        // resolve against the relay.
        QVERIFY(first.body.contains(url("/watch/seg0.ts").toUtf8()));
        QCOMPARE(fetch(relay->url()).body, first.body);
        QCOMPARE(fetch(relay->url(), "HEAD").status, 200);
        // The two GETs count; the HEAD between them and this check does not.
        QCOMPARE(relay->servedCount(), 2);
        QCOMPARE(fetch(relay->url(), "POST").status, 405);
        QUrl guessed = address;
        // Same host and port, but without the 32-character part.
        guessed.setPath(QStringLiteral("/manifest.m3u8"));
        QCOMPARE(fetch(guessed.toString()).status, 404);
        // None of the reads above caused another POST to the site.
        QCOMPARE(posts().size(), before + 1);
    }

    void failedAnswersNeedTheBrowserAgain_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // The expected texts are only beginnings, compared with startsWith. A 429 has a code of
        // its own; the other rows share one and differ in the words after it.
        QTest::newRow("rate limited") << "/busy"
                                      << "browserContextRequired HTTP_429_ONE_SHOT_POST:";
        QTest::newRow("server error") << "/broken"
                                      << "browserContextRequired ONE_SHOT_POST_STREAM_FAILED: HTTP Error 500";
        QTest::newRow("empty answer")
            << "/empty"
            << "browserContextRequired ONE_SHOT_POST_STREAM_FAILED: the answer is empty";
        QTest::newRow("redirect") << "/moved"
                                  << "browserContextRequired ONE_SHOT_POST_STREAM_FAILED: HTTP Error 307";
        QTest::newRow("too large")
            << "/huge"
            << "browserContextRequired ONE_SHOT_POST_STREAM_FAILED: the answer is larger";
        QTest::newRow("closed port") << "closed"
                                     << "browserContextRequired ONE_SHOT_POST_STREAM_FAILED: no answer";
    }
    void failedAnswersNeedTheBrowserAgain() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QString target = m_server.baseUrl() + path;
        // "closed" is a marker, not a path. The temporary server supplies a base address and is
        // destroyed at the end of this block, so the request goes to a port where nothing should
        // answer.
        if (path == QLatin1String("closed")) {
            LocalHttpServer closed;
            closed.start();
            target = closed.baseUrl() + QStringLiteral("/x");
        }
        const auto request = oneShot(target);
        const QString failure = openingFailure(request);
        QVERIFY2(failure.startsWith(expected), qPrintable(failure));
        // Sent is sent, whatever came back.
        QVERIFY(request->isDiscarded());
        // The counter is never reset, so it must still be 0 after every row, not just the redirect
        // one.
        QCOMPARE(m_redirectTargetHits.load(), 0);
    }

    void aSentRequestIsNeverSentAgain() {
        const auto request = oneShot(url("/watch/manifest"));
        QVERIFY(waitTask(LoopbackRequestRelay::open(request, {})));
        const int sent = posts().size();
        // The same request object is opened again. The unchanged POST count below shows that the
        // refusal came without reaching the site.
        QVERIFY(openingFailure(request).startsWith(
            QStringLiteral("browserContextRequired ONE_SHOT_POST_REPLAY_BLOCKED:")));
        QCOMPARE(posts().size(), sent);
    }

    // Real yt-dlp reads the manifest from the relay and the segments from
    // the site; the site sees the POST exactly once.
    void aDownloadReadsItsManifestThroughTheRelay() {
        YtDlpFixture fx;
        auto request = fx.request(url("/watch/manifest"), 61);
        // The body differs from oneShot's default, so the logged entry can only come from this
        // download.
        request.options.adaptiveOneShotRequest = oneShot(url("/watch/manifest"), "session=42");
        const int before = posts().size();
        const auto run = drain(fx.source->downloadWithProgress(request));
        QVERIFY2(run.complete(),
                 run.error() ? qPrintable(run.error()->toString()) : qPrintable(run.streamError));
        // Finding both streams in the finished file shows that the segments were fetched, not just
        // the manifest.
        QCOMPARE(streamTypes(run.complete()->outputPath),
                 (QStringList{QStringLiteral("video"), QStringLiteral("audio")}));
        QCOMPARE(posts().mid(before), QList<QByteArray>{QByteArray("session=42")});
        QVERIFY(request.options.adaptiveOneShotRequest->isDiscarded());
    }

    void aFailedPostEndsTheDownloadAsBrowserContextRequired() {
        YtDlpFixture fx;
        auto request = fx.request(url("/busy"), 62);
        request.options.adaptiveOneShotRequest = oneShot(url("/busy"));
        const auto run = drain(fx.source->downloadWithProgress(request));
        // The failure must be the one final event, not followed by a second error or a completion.
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.error());
        QVERIFY(run.error()->type() == YtDlpErrorType::browserContextRequired);
        QVERIFY(run.error()->downloadErrorCode() == DownloadErrorCode::browserContextRequired);
        // The message starts with the code here, because the type in front of it in the table
        // above is added by openingFailure.
        QVERIFY(run.error()->message().startsWith(QStringLiteral("HTTP_429_ONE_SHOT_POST:")));
    }
};

KORVEL_TEST_CLASS(YtDlpOneShotRelayTest);
#include "tst_ytdlp_one_shot_relay.moc"
