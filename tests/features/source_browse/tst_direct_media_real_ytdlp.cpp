/*
 * Lists local web pages as collections through the direct-media adapter, with the system's yt-dlp
 * doing the listing and ffmpeg making the clip the pages link to. initTestCase prepares the clip
 * and the server once; a probe then goes from the adapter through the repository to yt-dlp, which
 * fetches the page back from that server. Single extraction is replaced by a counter that throws,
 * so a listing that falls through to it is noticed. The server also plays the proxy, and its
 * handler shares the proxy fields with the tests under a mutex.
 */
#include "bridge/real_engine.h"
#include "features/extraction/data/article_metadata/http_article_metadata_source.h"
#include "features/playlists/data/youtube_playlist_repository.h"
#include "features/source_browse/data/legacy_direct_media_browse_adapter.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The repository gets this absolute path, so yt-dlp must be installed exactly here, while ffmpeg
// is started by bare name and found through the search path.
const QString kSystemYtdlp = u"/usr/bin/yt-dlp"_s;
// Nothing listens there: only a proxy reaches a link on it.
const QString kClosedPort = u"http://127.0.0.1:9"_s;

// A page of the given number of clips, each its own file.
std::string clipPage(int clips) {
    // The clip links are relative, so they resolve against the address the page was asked under.
    // clipPage(2) links clip1.mp4 and clip2.mp4, which the clip route matches both directly and
    // through the proxy.
    std::string html = "<html><head><title>Clips of the day</title></head><body>";
    for (int i = 1; i <= clips; ++i)
        html += "<video src=\"clip" + std::to_string(i) + ".mp4\"></video>";
    return html + "</body></html>";
}

// The listing of the real repository.
class RepositoryListing final : public PlaylistRangeLoader {
public:
    explicit RepositoryListing(std::shared_ptr<YouTubePlaylistRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<PlaylistListing>> loadRange(QString url, int startIndex, int endIndex,
                                                   std::optional<QString> proxyUrl) override {
        // The proxy of the call is handed on to the repository; the proxy test depends on that, as
        // its page can't be reached otherwise.
        return m_repository->getPlaylistInfo(url, startIndex, endIndex, std::nullopt, std::move(proxyUrl));
    }

private:
    std::shared_ptr<YouTubePlaylistRepository> m_repository;
};

// An extraction a listed page must never reach.
class CountedExtraction final : public MediaInfoExtractor {
public:
    // The counter belongs to the test class and is held by reference, so the count outlives the
    // adapter that a test makes and drops.
    explicit CountedExtraction(int& extractions)
        : m_extractions(extractions) {}
    QCoro::Task<YtDlpVideoInfo> extractInfo(QString, std::optional<QString>) override {
        // Counted before the throw, so the call shows up even if the caller swallows the
        // exception.
        ++m_extractions;
        throw std::runtime_error("a listed page needs no single extraction");
        // Not reached, but a co_return makes this function a coroutine. Without it the exception
        // would leave the call itself instead of being kept in the task until it is awaited.
        co_return YtDlpVideoInfo();
    }

private:
    int& m_extractions;
};

} // namespace

// The direct-media adapter against a page a local server serves, listed by
// the real yt-dlp through the engine.
class DirectMediaRealYtdlpTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled before the server starts and only read afterwards, so the route can serve it without
    // a lock.
    std::string m_clip;
    std::unique_ptr<LocalHttpServer> m_server;
    // Runs on a manual clock that no test here moves forward.
    std::shared_ptr<ManualTimerSource> m_timers;
    // Not reset between tests: the checks expect zero over the whole class, so one extraction also
    // fails the later checks.
    int m_extractions = 0;
    // The server is also the proxy: what it was asked in a proxy's absolute
    // form, and the credentials it asks of those requests (none: no check).
    std::mutex m_proxyMutex;
    QStringList m_proxied;
    std::string m_proxyAuthorization;

    // Builds a new repository and adapter at each call, so nothing they keep passes from one test
    // to the next. A test that follows a cursor has to hold on to one adapter.
    std::shared_ptr<LegacyDirectMediaBrowseAdapter> adapter() {
        const auto repository = std::make_shared<YouTubePlaylistRepository>(
            kSystemYtdlp, std::nullopt, std::nullopt, realEngineSource(), m_timers, m_dir.path());
        return std::make_shared<LegacyDirectMediaBrowseAdapter>(
            std::make_shared<RepositoryListing>(repository),
            std::make_shared<CountedExtraction>(m_extractions),
            std::make_shared<HttpArticleMetadataSource>());
    }
    SourceBrowseRequest requestFor(const QString& path, int pageNumber = 1,
                                   std::optional<QString> cursor = std::nullopt,
                                   const std::optional<QString>& origin = std::nullopt) const {
        SourceBrowseRequest request;
        // The hint comes from the real classifier, not from hand-set fields. Without an origin the
        // path is put after the local server's base address; the proxy test passes the closed port
        // instead.
        request.hint = UrlClassifierService().classifySource(origin.value_or(m_server->baseUrl()) + path);
        request.pageNumber = pageNumber;
        request.cursor = std::move(cursor);
        return request;
    }

private Q_SLOTS:
    void initTestCase() {
        const QString clip = QDir(m_dir.path()).filePath(u"clip.mp4"_s);
        QProcess ffmpeg;
        // A generated test picture of one second at 10 frames a second, so ten small frames and no
        // media file to keep with the tests.
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"testsrc=duration=1:size=160x120:rate=10"_s, u"-pix_fmt"_s, u"yuv420p"_s, clip});
        // Also false when ffmpeg can't be started, so a machine without it fails here and not
        // later in a listing.
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        m_clip = readFile(clip).toStdString();
        QVERIFY(!m_clip.empty());
        m_timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        m_server = std::make_unique<LocalHttpServer>();
        // Runs ahead of the routes. Unhandled passes the request on to them, so an accepted proxy
        // request is answered with the same pages as a direct one.
        m_server->server().set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response& res) {
                // A client asks a plain HTTP proxy for the whole address and an origin server for
                // the path alone, so the scheme at the start of the target tells the two apart.
                if (!request.target.starts_with("http://"))
                    return httplib::Server::HandlerResponse::Unhandled;
                const std::lock_guard lock(m_proxyMutex);
                // Recorded before the credentials are looked at, so a request refused with 407 is
                // in the list too.
                m_proxied << QString::fromStdString(request.target);
                if (m_proxyAuthorization.empty() ||
                    request.get_header_value("Proxy-Authorization") == m_proxyAuthorization)
                    return httplib::Server::HandlerResponse::Unhandled;
                // 407 with a Basic challenge tells the client to send credentials; one that has
                // none doesn't get the page.
                res.status = 407;
                res.set_header("Proxy-Authenticate", "Basic realm=\"\"");
                return httplib::Server::HandlerResponse::Handled;
            });
        // The leading wildcard lets the route match a bare path as well as the absolute form a
        // proxied request carries.
        m_server->server().Get(R"(.*/clips/clip\d+\.mp4)",
                               [this](const httplib::Request& request, httplib::Response& res) {
                                   clampRangesToBody(request, m_clip.size());
                                   res.set_content(m_clip, "video/mp4");
                               });
        m_server->server().Get(R"(.*/clips/two\.html)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(clipPage(2), "text/html");
        });
        m_server->server().Get(R"(.*/clips/many\.html)", [](const httplib::Request&, httplib::Response& res) {
            // 25 clips are more than one page of 20 and leave 5 for the second.
            res.set_content(clipPage(25), "text/html");
        });
        // Started last, after the handler and the routes are in place, so no request can arrive
        // before them.
        m_server->start();
    }
    // The handlers capture this and use the mutex and proxy fields. Those are declared after the
    // server and would be destroyed before it, so the server has to go first.
    void cleanupTestCase() { m_server.reset(); }

    void aPageOfTwoClipsIsACollection() {
        // Checked on its own, so an address the classifier won't let through is told apart from a
        // listing that fails.
        QVERIFY(requestFor(u"/clips/two.html"_s).hint.canProbe);
        const Result<SourceBrowseResult> probed =
            waitTask(adapter()->probe(requestFor(u"/clips/two.html"_s)));
        QVERIFY2(probed.isSuccess(), qPrintable(errorText(probed.exceptionOrNull())));
        const SourceBrowseResult& result = probed.dataOrThrow();
        QCOMPARE(toString(result.kind), toString(SourceKind::fixedCollection));
        QCOMPARE(result.page.entries.size(), 2);
        // Positions count from 1, so the entry at index 1 has position 2.
        QCOMPARE(result.page.entries.at(1).position, 2);
        QVERIFY(!result.page.entries.first().canonicalId.isEmpty());
        QCOMPARE(result.page.hasMore, std::optional(false));
        QCOMPARE(m_extractions, 0);
    }

    // The look-ahead position finds the second page, whose cursor carries it over.
    void aLongPageIsPagedThroughItsCursor() {
        // Both pages are asked of the same adapter, so whatever it keeps behind the cursor is
        // still there for the second call.
        const auto browse = adapter();
        const Result<SourceBrowseResult> first = waitTask(browse->probe(requestFor(u"/clips/many.html"_s)));
        QVERIFY2(first.isSuccess(), qPrintable(errorText(first.exceptionOrNull())));
        // Refers into first, which therefore has to stay alive until the ids of both pages are
        // gathered.
        const SourcePage& page1 = first.dataOrThrow().page;
        QCOMPARE(page1.entries.size(), 20);
        QCOMPARE(page1.hasMore, std::optional(true));
        QVERIFY(page1.nextCursor);

        const Result<SourceBrowseResult> second =
            waitTask(browse->probe(requestFor(u"/clips/many.html"_s, 2, page1.nextCursor)));
        QVERIFY2(second.isSuccess(), qPrintable(errorText(second.exceptionOrNull())));
        const SourcePage& page2 = second.dataOrThrow().page;
        // 25 clips less the 20 of page one leave 5, at positions 21 to 25.
        QCOMPARE(page2.entries.size(), 5);
        QCOMPARE(page2.entries.first().position, 21);
        QCOMPARE(page2.entries.last().position, 25);
        QCOMPARE(page2.hasMore, std::optional(false));
        QStringList ids;
        for (const SourceBrowseEntry& entry : page1.entries + page2.entries)
            ids << entry.canonicalId;
        ids.removeDuplicates();
        // A clip repeated across the pages, or two clips sharing an id, would leave fewer than 25.
        QCOMPARE(ids.size(), 25);
    }

    // The look at a link goes through the person's proxy: a page on a closed
    // port is listed only through it, and the proxy's credentials reach it
    // through the run's private configuration file.
    void aLinkIsListedThroughTheRequestsProxy_data() {
        QTest::addColumn<QString>("credentials");
        QTest::newRow("plain proxy") << QString();
        QTest::newRow("proxy with credentials") << u"viewer:secret"_s;
    }
    void aLinkIsListedThroughTheRequestsProxy() {
        QFETCH(QString, credentials);
        {
            // Runs once per data row on the same object, so the list of the previous row is
            // dropped first. The lock is needed because the server handles requests on its own
            // threads.
            const std::lock_guard lock(m_proxyMutex);
            m_proxied.clear();
            // The Basic scheme sends the user and password, joined by a colon, in base64. An empty
            // string switches the handler's check off.
            m_proxyAuthorization = credentials.isEmpty()
                                       ? std::string()
                                       : "Basic " + credentials.toUtf8().toBase64().toStdString();
        }
        SourceBrowseRequest request = requestFor(u"/clips/two.html"_s, 1, std::nullopt, kClosedPort);
        QVERIFY(request.hint.canProbe);
        // The credentials go into the proxy address before the host, closed by an at sign; without
        // them the address has no such part.
        const QString userInfo = credentials.isEmpty() ? QString() : credentials + u'@';
        request.proxyUrl = u"http://"_s + userInfo + u"127.0.0.1:"_s + QString::number(m_server->port());
        const Result<SourceBrowseResult> probed = waitTask(adapter()->probe(request));
        // Copies the list under the lock and clears the expected credentials before the first
        // check. A failed check returns from the slot at once, and left-over credentials would
        // have later proxied requests refused.
        const QStringList proxied = [this] {
            const std::lock_guard lock(m_proxyMutex);
            m_proxyAuthorization.clear();
            return m_proxied;
        }();
        QVERIFY2(probed.isSuccess(), qPrintable(errorText(probed.exceptionOrNull())));
        QCOMPARE(toString(probed.dataOrThrow().kind), toString(SourceKind::fixedCollection));
        QCOMPARE(probed.dataOrThrow().page.entries.size(), 2);
        // The recorded target must name the closed port, which shows that the page was asked of
        // the proxy and not fetched from the server directly.
        QVERIFY2(proxied.contains(kClosedPort + u"/clips/two.html"_s), qPrintable(proxied.join(u'\n')));
        QCOMPARE(m_extractions, 0);
    }
};

KORVEL_TEST_CLASS(DirectMediaRealYtdlpTest);
#include "tst_direct_media_real_ytdlp.moc"
