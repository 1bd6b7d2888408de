/*
 * Drives the playlist listing against a real yt-dlp and a local HTTP server, so that what is
 * checked is the tool's answer and not a stub's. Each test gets its own server and its own
 * hand-driven timers from init, while the clip and the private folder are made once and shared.
 * Server handlers run on other threads: they record the headers they saw under a mutex, and the
 * slow pages block on a future that the test or cleanup releases. Cleanup has to release that
 * future before the server is torn down.
 */
#include "bridge/engine_records.h"
#include "bridge/real_engine.h"
#include "features/playlists/data/playlist_execution_enumerator.h"
#include "features/playlists/data/youtube_playlist_repository.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;

namespace {

const QString kYtdlp = QStringLiteral("/usr/bin/yt-dlp");

// Rethrows the stored exception to get at its type, since an exception pointer cannot be inspected
// directly. Call it only on a failed result: rethrowing needs an exception to be there. Another
// exception type gives a fixed text, so a comparison fails with a readable message and does not
// end the test by a throw.
QString failureText(const Result<PlaylistListing>& result)
{
    try {
        std::rethrow_exception(result.exceptionOrNull());
    } catch (const PlainException& e) {
        return e.message();
    } catch (...) {
    }
    return QStringLiteral("not a plain exception");
}

} // namespace

class YouTubePlaylistRepositoryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Written once in initTestCase, before a server exists, and only read afterwards, so the
    // handlers use it without the mutex.
    std::string m_clip;
    // Time moves only when a test calls advance, so a timeout of a minute is tested without
    // waiting for it.
    std::shared_ptr<ManualTimerSource> m_timers;
    std::unique_ptr<LocalHttpServer> m_server;
    // Guards the header values below, which handlers write on server threads while the test thread
    // polls them.
    std::mutex m_cookieMutex;
    std::string m_pageCookie;
    // Shared because more than one handler, or several requests to the same one, may wait on the
    // same release.
    std::shared_future<void> m_releaseSlowPage;
    std::string m_proxyTarget;
    std::string m_proxyAuthorization;

    // Builds a fresh repository for each call, bound to the timers of the current test. It
    // therefore has to be called after init has replaced them.
    YouTubePlaylistRepository repository(std::optional<QString> cookiesFromBrowser = {}) const
    {
        return YouTubePlaylistRepository(kYtdlp, std::move(cookiesFromBrowser), std::nullopt,
                                         realEngineSource(), m_timers, privateFolder());
    }
    QString privateFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("private")); }
    QString pageUrl(const char* path = "/list/page.html") const { return m_server->baseUrl() + QLatin1String(path); }
    // Returns a copy taken under the lock, so the caller can compare it while a handler writes a
    // new value.
    std::string proxyAuthorization()
    {
        std::lock_guard lock(m_cookieMutex);
        return m_proxyAuthorization;
    }
    std::string pageCookie()
    {
        std::lock_guard lock(m_cookieMutex);
        return m_pageCookie;
    }

private Q_SLOTS:
    // Runs once before the first test. A failed check here stops the whole class, as no page could
    // serve its clip without ffmpeg's output.
    void initTestCase()
    {
        const QString clip = QDir(m_dir.path()).filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        // The source is a generated test picture of one second at 10 frames, so no media file has
        // to be kept with the tests.
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("testsrc=duration=1:size=160x120:rate=10"),
                                                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        m_clip = readFile(clip).toStdString();
        QVERIFY(!m_clip.empty());
        QVERIFY(QDir().mkpath(privateFolder()));
        // Leaves the folder to its owner alone, because the file that carries a proxy's password
        // is put below it.
        QVERIFY(QFile::setPermissions(privateFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner));
    }

    void init()
    {
        m_timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        m_server = std::make_unique<LocalHttpServer>();
        // The future is taken before the promise is moved into the member at the end of init.
        // Moving a promise keeps its shared state, so the handlers still wait on the right one.
        std::promise<void> release;
        m_releaseSlowPage = release.get_future().share();
        m_server->server().Get("/list/clip.mp4", [this](const httplib::Request& request, httplib::Response& res) {
            clampRangesToBody(request, m_clip.size());
            res.set_content(m_clip, "video/mp4");
        });
        const auto page = [this](const httplib::Request& request, httplib::Response& res) {
            {
                // The lock covers only the store and is released before the answer is built.
                std::lock_guard lock(m_cookieMutex);
                m_pageCookie = request.get_header_value("Cookie");
            }
            // Two video tags make a list of two entries. The query on the second address makes it
            // differ from the first, though both lead to the same clip.
            res.set_content("<html><head><title>My list</title></head><body><video src=\"clip.mp4\"></video>"
                            "<video src=\"clip.mp4?b\"></video></body></html>",
                            "text/html");
        };
        m_server->server().Get("/list/page.html", page);
        // The server is the proxy too: a request for the proxied page arrives in
        // proxy form, and waits until the test has looked at the running tool.
        m_server->server().Get(R"(.*/list/proxied\.html)", [this, page](const httplib::Request& request,
                                                                         httplib::Response& res) {
            {
                // Recorded before the wait below: the test polls for this value to learn that the
                // tool is running and held.
                std::lock_guard lock(m_cookieMutex);
                m_proxyTarget = request.path;
                m_proxyAuthorization = request.get_header_value("Proxy-Authorization");
            }
            m_releaseSlowPage.wait();
            page(request, res);
        });
        m_server->server().Get("/list/slow.html", [this, page](const httplib::Request& request, httplib::Response& res) {
            m_releaseSlowPage.wait();
            page(request, res);
        });
        m_server->start();
        // A page that never answered must not hold the server's thread at its end.
        m_keepRelease = std::make_shared<std::promise<void>>(std::move(release));
    }
    void cleanup()
    {
        // Order matters: a handler still waiting would keep its server thread from ending, so the
        // release comes before the server goes. A promise can be set only once, so a test that
        // releases early must leave a new one here.
        m_keepRelease->set_value();
        m_server.reset();
    }

    void withoutAnEngineItFailsWhereItIsBuilt() {
        // The engine source is the null argument. Construction itself has to fail, with a message
        // that names the absent port, so the mistake shows before a listing is asked for.
        const QString message = missingPortMessage([this] {
            YouTubePlaylistRepository(kYtdlp, std::nullopt, std::nullopt, nullptr, m_timers, privateFolder());
        });
        QVERIFY2(namesMissingPort(message, QStringLiteral("EngineApiSource")), qPrintable(message));
    }

    void aServedPageIsListedThroughTheEngine()
    {
        const Result<PlaylistListing> result = waitTask(repository().getPlaylistInfo(pageUrl(), 1, 2));
        QVERIFY2(result.isSuccess(), qPrintable(result.isFailure() ? failureText(result) : QString()));
        const auto& [playlist, videos] = result.dataOrThrow();
        QCOMPARE(playlist.title, QStringLiteral("My list"));
        QCOMPARE(videos.size(), 2);
        for (const PlaylistVideo& video : videos)
            QVERIFY(!video.url.isEmpty());
        // Neither a browser nor a cookie file was given, so the page must have been asked for
        // without a cookie.
        QVERIFY(pageCookie().empty());
    }

    void aServedPlaylistIsEnumeratedIntoSeeds()
    {
        // The enumerator takes the listing as a shared pointer to const, so the repository is
        // moved to the heap first.
        const auto listing = std::make_shared<const YouTubePlaylistRepository>(repository());
        const PlaylistExecutionEnumerator enumerator = PlaylistExecutionEnumerator::fromRepository(listing);
        PlaylistExecutionSession session;
        session.sourceUrl = pageUrl();
        session.selectionMode = PlaylistExecutionSelectionMode::entirePlaylist;
        // One more than the page holds: 3 reported against 2 listed must give the single warning
        // checked at the end.
        session.reportedTotal = 3;
        const PlaylistEnumerationResult result = waitTask(enumerator.enumerate(session));
        QCOMPARE(result.seeds.size(), 2);
        // The page has no ids of its own, so the id comes from the page's name and a count from 1,
        // while positions count from 0: the second seed is at position 1.
        QCOMPARE(result.seeds[0].videoId, QStringLiteral("page-1"));
        QCOMPARE(result.seeds[1].position, 1);
        QVERIFY(result.seeds[0].flatMetadataJson->contains(QStringLiteral("\"title\":\"My list (1)\"")));
        // One entry short of what the source reported.
        QCOMPARE(result.warningCount, 1);
    }

    void aCallsOwnAuthenticationReplacesTheConfiguredBrowser()
    {
        const QString cookies = QDir(m_dir.path()).filePath(QStringLiteral("cookies.txt"));
        // The fields are separated by tabs and must stay so. FALSE in the fourth field allows the
        // cookie over plain HTTP, and 0 as the expiry marks a session cookie.
        writeFile(cookies, "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123\n");
        // The configured browser has no profile here: used, it fails the listing.
        const YouTubePlaylistRepository configured = repository(QStringLiteral("firefox"));
        const Result<PlaylistListing> withBrowser = waitTask(configured.getPlaylistInfo(pageUrl(), 1, 2));
        QVERIFY(withBrowser.isFailure());
        QVERIFY2(failureText(withBrowser).startsWith(QStringLiteral("Playlist fetch failed: ")),
                 qPrintable(failureText(withBrowser)));

        PlaylistListingAuthentication authentication;
        authentication.cookiesFile = cookies;
        // The same repository that just failed now succeeds, which shows that the call's own
        // cookie file is used in place of the browser and not in addition to it.
        const Result<PlaylistListing> own = waitTask(configured.getPlaylistInfo(pageUrl(), 1, 2, authentication));
        QVERIFY2(own.isSuccess(), qPrintable(own.isFailure() ? failureText(own) : QString()));
        QCOMPARE(pageCookie(), std::string("session=abc123"));
    }

    // Any local user can read a command line in /proc: a proxy's password
    // reaches yt-dlp through a private file, removed after the run.
    void aProxyPasswordNeverReachesTheCommandLine()
    {
        const QByteArray secret = "proxy-secret-value";
        // The local server's port stands in the proxy address, so both the proxy and the page are
        // served by it.
        const QString proxy = QStringLiteral("http://user:%1@127.0.0.1:%2")
                                  .arg(QString::fromUtf8(secret))
                                  .arg(m_server->port());
        std::optional<Result<PlaylistListing>> result;
        // The coroutine takes its inputs as parameters and captures nothing: the lambda is a
        // temporary that is gone after this statement, whereas parameters live in the coroutine's
        // frame. Only the result is a reference, and it outlives the task.
        auto listing = [](YouTubePlaylistRepository repo, QString url, QString proxyUrl,
                          std::optional<Result<PlaylistListing>>& out) -> QCoro::Task<> {
            auto call = repo.getPlaylistInfo(std::move(url), 1, 2, std::nullopt, std::move(proxyUrl));
            out.emplace(co_await std::move(call));
        }(repository(), pageUrl("/list/proxied.html"), proxy, result);
        // Once the header is seen, the handler is blocked and yt-dlp is waiting for its answer, so
        // the process can be looked up below. The macro keeps the event loop turning meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!proxyAuthorization().empty(), 60000);

        int seen = 0;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            // Many entries in /proc are not processes, and a process may end during the scan, so a
            // failed open is passed over.
            if (!cmdline.open(QIODevice::ReadOnly))
                continue;
            const QByteArray arguments = cmdline.readAll();
            // The page's name is part of the command line and picks out the processes of this run.
            if (!arguments.contains("proxied.html"))
                continue;
            ++seen;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
            QVERIFY(environ.open(QIODevice::ReadOnly));
            const QByteArray environment = environ.readAll();
            QVERIFY2(!arguments.contains(secret), arguments.constData());
            QVERIFY(!environment.contains(secret));
            // Basic authentication sends the user and password in Base64, so that form would give
            // the password away just as well.
            QVERIFY(!environment.contains(QByteArray("user:" + secret).toBase64()));
        }
        // Without this the loop would pass when it matched no process at all.
        QVERIFY(seen > 0);
        // While the tool runs there is exactly one folder for it. Hidden names are listed too, so
        // that none is missed here or in the later check for removal.
        const QStringList configFolders = QDir(privateFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(configFolders.size(), 1);

        // Lets the held page answer. The new promise is there only for cleanup to set, as setting
        // the old one again would throw; the handlers keep the future that is now ready.
        m_keepRelease->set_value();
        m_keepRelease = std::make_shared<std::promise<void>>();
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 60000);
        QVERIFY2(result->isSuccess(), qPrintable(result->isFailure() ? failureText(*result) : QString()));
        QCOMPARE(result->dataOrThrow().second.size(), 2);
        // The run went through the proxy with its credentials.
        QCOMPARE(proxyAuthorization(), "Basic " + QByteArray("user:" + secret).toBase64().toStdString());
        // A client sends the full address, scheme included, only when it talks to a proxy; a
        // direct request would carry just the path.
        QVERIFY(m_proxyTarget.starts_with("http://"));
        QVERIFY(QDir(privateFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QCoro::waitFor(std::move(listing));
    }

    void aListingThatNeverAnswersFailsAfterItsGuard()
    {
        std::optional<Result<PlaylistListing>> result;
        auto listing = [](YouTubePlaylistRepository repo, QString url,
                          std::optional<Result<PlaylistListing>>& out) -> QCoro::Task<> {
            auto call = repo.getPlaylistInfo(std::move(url));
            out.emplace(co_await std::move(call));
        }(repository(), pageUrl("/list/slow.html"), result);
        // The guard's timer must be registered before time is moved, or the advance would pass it
        // by.
        QTRY_COMPARE(m_timers->pendingCount(), size_t(1));
        // The guard lies between the two steps: nothing has failed after 61 seconds, and the
        // listing fails once 62 have passed. Events are processed in between so that an early
        // failure would have had its chance to arrive.
        m_timers->advance(std::chrono::seconds(61));
        QCoreApplication::processEvents();
        QVERIFY(!result);
        m_timers->advance(std::chrono::seconds(1));
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isFailure());
        const QString text = failureText(*result);
        QVERIFY2(text.startsWith(QStringLiteral("Playlist fetch failed: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Playlist extraction timeout")), qPrintable(text));
        QCoro::waitFor(std::move(listing));
    }

    void engineRecordsBecomeListingValues()
    {
        bridge::PlaylistVideoDto dto;
        dto.id = QStringLiteral("abc");
        dto.durationSeconds = 61;
        dto.viewCount = 7;
        // Zero is a real moment, the start of 1970, and must not be read as absent. Only the reset
        // value further down maps to no timestamp.
        dto.releaseTimestamp = 0;
        PlaylistVideo video = YouTubePlaylistRepository::mapNativeVideoDto(dto);
        QCOMPARE(video.durationSeconds, 61);
        QCOMPARE(video.viewCount, 7);
        QCOMPARE(video.releaseTimestamp, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
        dto.releaseTimestamp.reset();
        QVERIFY(!YouTubePlaylistRepository::mapNativeVideoDto(dto).releaseTimestamp);

        // All optional fields but the count are left out, so the comparison also shows that absent
        // values stay absent, and that the unsigned 12 arrives as 12.
        bridge::PlaylistInfoDto head{QStringLiteral("PL1"), QStringLiteral("List"), std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, 12u, QStringLiteral("https://example.com/l")};
        QCOMPARE(YouTubePlaylistRepository::mapNativePlaylistDto(head),
                 (PlaylistInfo{QStringLiteral("PL1"), QStringLiteral("List"), std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, 12, QStringLiteral("https://example.com/l")}));
    }

private:
    // Keeps the sending side of the release alive between init and cleanup. Dropping a promise
    // unset would also wake the waiting handlers.
    std::shared_ptr<std::promise<void>> m_keepRelease;
};

KORVEL_TEST_CLASS(YouTubePlaylistRepositoryTest);
#include "tst_youtube_playlist_repository.moc"
