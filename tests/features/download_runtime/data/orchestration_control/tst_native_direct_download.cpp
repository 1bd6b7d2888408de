/*
 * Runs the direct download route with the real engine against a local HTTP server, and checks the
 * published files, the stored rows and the requests the server received. initTestCase registers
 * the endpoints and starts the server once; each case then builds its own Route, adds a row, calls
 * startDownload and waits for the row to reach its end. Server threads and the test thread share
 * m_gated and m_seen, each under its own mutex. Two endpoints hold back their second half until a
 * case lets it go, and cleanupTestCase lets both go before it stops the server.
 */
#include "support/direct_connection.h"
#include "../../../downloads/domain/enum_compare.h"
#include "../../run_port_fakes.h"
#include "bridge/engine_lib_api.h"
#include "control_fixture.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "features/download_runtime/data/orchestration_control/native_direct_download_route.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "features/download_runtime/data/orchestration_control/startup_recovery.h"
#include "real_engine.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;

namespace {

// A file served in two halves: the second waits until the test releases it,
// so a transfer can be caught in the middle.
struct GatedFile {
    // 512 KiB in all: 256 KiB of 'a', then 256 KiB of 'b'. The halves differ, so a resume that
    // joins them at the wrong place shows up when the file is compared.
    std::string body = std::string(256 * 1024, 'a') + std::string(256 * 1024, 'b');
    // Guards open and ranges. The body does not change once built, so the handler reads it without
    // the lock.
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    // One entry for each request to "/gated.bin", in order of arrival; a request without a Range
    // header adds an empty string.
    std::vector<std::string> ranges;

    // Sets the flag under the lock, so a handler between its check and its wait cannot miss the
    // wake-up. The flag stays true, and later requests pass without waiting.
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        released.notify_all();
    }
};


// An mp4 made by ffmpeg (its index at the end), cut to its first half.
QByteArray truncatedMp4(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("whole.mp4"));
    QProcess ffmpeg;
    // Three seconds at 15 frames a second give 45 small frames. ffmpeg writes the mp4 index last
    // unless told otherwise, so the first half of the file lacks the index a reader needs to find
    // the frames.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=size=160x120:rate=15", "-t", "3", "-c:v", "libx264", "-pix_fmt",
                                            "yuv420p", path});
    // waitForFinished is also false when ffmpeg could not be started, so a machine without it gets
    // an empty result too. initTestCase turns that into a clear failure.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray whole = file.readAll();
    return whole.left(whole.size() / 2);
}

} // namespace

// The server and its endpoints are shared by all cases, while rows, save folders and routes belong
// to the Route each case builds.
class NativeDirectDownloadTest : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    // Serves one case only, since the gate does not close again after its release.
    GatedFile m_gated;
    // What the browser endpoints were sent: header values and POST bodies.
    std::mutex m_seenMutex;
    // Written by server threads and read by the test thread, so each access takes m_seenMutex.
    QStringList m_seen;
    QTemporaryDir m_media;
    // Holds the second half of "/held.bin" until opened.
    TestLatch m_held;

    // A control fixture with a real NativeDirectDownloadRoute on top. f is declared first, so it
    // exists before the constructor takes its repository and outlives the route member.
    struct Route {
        ControlFixture f;
        std::shared_ptr<NativeDirectDownloadRoute> route;
        // Both arguments may be left out: without an integrity service the route gets a null one,
        // and without timers it gets real Qt timers.
        explicit Route(std::shared_ptr<FileIntegrityService> integrity = {}, std::shared_ptr<TimerSource> timers = {})
        {
            NativeDirectDownloadDeps deps;
            deps.integrity = std::move(integrity);
            deps.repository = f.repository;
            deps.native = std::make_shared<DownloadNativeDataSource>(realEngineSource());
            deps.proxy = std::make_shared<DirectConnection>();
            const auto realTimers = std::make_shared<QtTimerSource>();
            deps.timers = timers ? timers : realTimers;
            // The progress throttle keeps the system clock and real timers even when a case passes
            // timers that never fire, so that case freezes only the route's own waiting.
            deps.progressWrites = std::make_shared<ProgressWriteThrottle>(std::make_shared<SystemClock>(), realTimers);
            route = std::make_shared<NativeDirectDownloadRoute>(deps);
        }
        // Stores a direct download aimed at the fixture's save folder and returns its id.
        // dataOrThrow ends the case at once if the row cannot be created.
        qint64 add(const QString& url, const QString& filename)
        {
            NewDownload row;
            row.url = url;
            row.filename = filename;
            row.savePath = f.saveDir;
            row.platform = QStringLiteral("unknown");
            row.downloadMethod = DownloadMethod::direct;
            return waitTask(f.repository->createDownload(row)).dataOrThrow().id;
        }
    };

private Q_SLOTS:
    // Qt Test runs this once, before the first case. The endpoints are registered before the
    // server starts, so no request can meet a half-filled handler table.
    void initTestCase()
    {
        m_server.server().Get("/small.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'z'), "application/octet-stream");
        });
        const std::string truncated = truncatedMp4(m_media.path()).toStdString();
        QVERIFY2(!truncated.empty(), "ffmpeg could not make the test clip");
        // The clip is captured by value, because the local string is gone by the time a request
        // arrives.
        m_server.server().Get("/truncated.mp4", [truncated](const httplib::Request&, httplib::Response& res) {
            res.set_content(truncated, "video/mp4");
        });
        m_server.server().Get("/gated.bin", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The lock covers only the push; the content provider below takes the same mutex
                // later, when it has to wait.
                std::lock_guard lock(m_gated.mutex);
                m_gated.ranges.push_back(req.get_header_value("Range"));
            }
            // The provider covers the whole file; the server answers a Range from it.
            res.set_content_provider(m_gated.body.size(), "application/octet-stream",
                                     [this](size_t at, size_t length, httplib::DataSink& sink) {
                                         const size_t half = m_gated.body.size() / 2;
                                         // Only offsets in the second half wait. The first 256 KiB
                                         // go out at once, which leaves the transfer stopped at a
                                         // known place.
                                         if (at >= half) {
                                             std::unique_lock lock(m_gated.mutex);
                                             m_gated.released.wait(lock, [this] { return m_gated.open; });
                                         }
                                         size_t chunk = std::min<size_t>(length, 16384);
                                         // Keeps a chunk from crossing the middle, or held bytes
                                         // would slip out early. At offset 262000 the first limit
                                         // gives 16384, but 262144 - 262000 leaves 144, so 144
                                         // bytes are sent and the next call waits at the gate.
                                         if (at < half)
                                             chunk = std::min(chunk, half - at);
                                         sink.write(m_gated.body.data() + at, chunk);
                                         return true;
                                     });
        });
        m_server.server().Get("/held.bin", [this](const httplib::Request&, httplib::Response& res) {
            // The 64 KiB go out in two writes of 32 KiB: the call at offset 0 writes straight
            // away, the call at offset 32768 waits for the latch first.
            res.set_content_provider(64 * 1024, "application/octet-stream",
                                     [this](size_t at, size_t, httplib::DataSink& sink) {
                                         if (at >= 32 * 1024)
                                             m_held.wait();
                                         // The temporary string lives until the whole statement
                                         // ends, so its data stays valid during the write.
                                         sink.write(std::string(32 * 1024, 'h').data(), 32 * 1024);
                                         return true;
                                     });
        });
        m_server.server().Get("/browser.bin", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(m_seenMutex);
                // Each request becomes one line of text, so a case can compare everything the
                // server saw in a single check.
                m_seen << QString::fromStdString("GET cookie=" + req.get_header_value("Cookie") + " referer=" +
                                                 req.get_header_value("Referer") + " token=" +
                                                 req.get_header_value("X-Token"));
            }
            res.set_content(std::string(2048, 'g'), "application/octet-stream");
        });
        m_server.server().Post("/form.bin", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(m_seenMutex);
                m_seen << QString::fromStdString("POST body=" + req.body);
            }
            res.set_content(std::string(1024, 'p'), "application/octet-stream");
        });
        m_server.start();
        try {
            waitTask(realEngine().downloadManagerInit(4));
        } catch (...) {
        }
    }

    void cleanupTestCase()
    {
        // If a case ended early, a handler may still be blocked in one of the two waits, and its
        // server thread could not end. Both are opened before the stop.
        m_held.open();
        m_gated.release();
        m_server.stop();
    }

    void aDirectFileIsPublishedBesideATakenName()
    {
        Route r;
        // Takes the wanted name in advance, which forces the route to choose another.
        r.f.writeSaved(QStringLiteral("small.bin"), "someone else's");
        const qint64 id = r.add(m_server.baseUrl() + QStringLiteral("/small.bin"), QStringLiteral("small.bin"));
        // Success here means only that the transfer was started; its end is seen later in the row.
        QVERIFY(waitTask(r.route->startDownload(id)).isSuccess());
        QTRY_VERIFY_WITH_TIMEOUT(r.f.row(id).status == DownloadStatus::completed, 30000);
        const auto row = r.f.row(id);
        // The row must take over the name really used: "small.bin" is taken, so the file becomes
        // "small (1).bin".
        QCOMPARE(row.filename, QStringLiteral("small (1).bin"));
        QCOMPARE(row.totalBytes, qint64(4096));
        QCOMPARE(QFileInfo(QDir(r.f.saveDir).filePath("small (1).bin")).size(), qint64(4096));
        QCOMPARE(row.tempDirPath, std::nullopt);
        // Two entries are the earlier file and the published one. Hidden entries are counted, so a
        // temporary file or folder left behind would make it three.
        QCOMPARE(QDir(r.f.saveDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
        // The row can be complete a moment before the route stops watching it, so this is waited
        // for and not checked once.
        QTRY_VERIFY(!r.route->isPolling(id));
    }

    // The route hears of the transfer's end from the engine: with timers
    // that never fire, nothing but that report can end its wait between
    // progress reads, and the row still completes.
    void theEnginesReportOfTheEndEndsTheWait()
    {
        Route r({}, std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>()));
        const qint64 id = r.add(m_server.baseUrl() + QStringLiteral("/held.bin"), QStringLiteral("held.bin"));
        QVERIFY(waitTask(r.route->startDownload(id)).isSuccess());
        // The latch opens only once polling is seen, so the transfer ends while the route is
        // already watching it.
        QTRY_VERIFY_WITH_TIMEOUT(r.route->isPolling(id), 10000);
        m_held.open();
        QTRY_VERIFY_WITH_TIMEOUT(r.f.row(id).status == DownloadStatus::completed, 30000);
        QCOMPARE(QFileInfo(QDir(r.f.saveDir).filePath("held.bin")).size(), qint64(64 * 1024));
        QTRY_VERIFY(!r.route->isPolling(id));
    }

    // The companion browser's request is sent again: its headers and the
    // cookie its cookie list gives; a one-shot POST goes once and then is gone.
    void theBrowsersRequestIsSentAgain()
    {
        Route r;
        const qint64 get = r.add(m_server.baseUrl() + QStringLiteral("/browser.bin"), QStringLiteral("browser.bin"));
        BrowserDirectRequestContext page;
        // HTTP header names ignore case, so "referer" and "x-token" are found by the server as
        // Referer and X-Token.
        page.headersForUrl = {{"referer", "https://example.com/page"}, {"x-token", "t1"}};
        // The cookie is kept apart from the header list and must still arrive as an ordinary
        // Cookie header.
        page.cookieListHeader = QStringLiteral("session=abc");
        // The request is kept under the row's id and has to be there before startDownload looks
        // for it.
        r.f.browserRequests->kept.insert(get, page);
        const auto started = waitTask(r.route->startDownload(get));
        QVERIFY2(started.isSuccess(), qPrintable(errorText(started.exceptionOrNull())));
        QTRY_VERIFY_WITH_TIMEOUT(r.f.row(get).status == DownloadStatus::completed, 30000);

        NewDownload form;
        form.url = m_server.baseUrl() + QStringLiteral("/form.bin");
        form.filename = QStringLiteral("form.bin");
        form.savePath = r.f.saveDir;
        form.platform = QStringLiteral("unknown");
        // This method marks the request as one that may be sent a single time, unlike the GET
        // above.
        form.downloadMethod = DownloadMethod::directPostOnce;
        const qint64 post = waitTask(r.f.repository->createDownload(form)).dataOrThrow().id;
        BrowserDirectRequestContext once;
        once.method = QStringLiteral("POST");
        // The body is kept as base64, and the server must receive it in its decoded form.
        once.bodyBase64 = QStringLiteral("YT0xJmI9Mg==");
        r.f.browserRequests->kept.insert(post, once);
        QVERIFY(waitTask(r.route->startDownload(post)).isSuccess());
        QTRY_VERIFY_WITH_TIMEOUT(r.f.row(post).status == DownloadStatus::completed, 30000);
        // The kept request is gone after use, which is what makes the second start below fail.
        QVERIFY(!r.f.browserRequests->kept.contains(post));
        {
            std::lock_guard lock(m_seenMutex);
            // The whole list is compared, so an additional request to either endpoint would fail
            // the case as well.
            QCOMPARE(m_seen, (QStringList{"GET cookie=session=abc referer=https://example.com/page token=t1",
                                          "POST body=a=1&b=2"}));
        }
        const auto again = waitTask(r.route->startDownload(post));
        QVERIFY(!again.isSuccess());
        QVERIFY(errorText(again.exceptionOrNull()).contains(QStringLiteral("no longer available")));
    }

    // A truncated mp4 is published beside the user's own file of that name and
    // fails its check; delete-with-file then removes exactly the published file.
    void aTruncatedMp4FailsItsCheckAndDeleteRemovesOnlyThatFile()
    {
        // The one case that gives the route an integrity service; the others pass none, so their
        // files complete without this check.
        Route r(integrityChecks(QStringLiteral("/usr/bin/ffmpeg")));
        const QString own = r.f.writeSaved(QStringLiteral("clip.mp4"), "the user's own clip");
        const qint64 id = r.add(m_server.baseUrl() + QStringLiteral("/truncated.mp4"), QStringLiteral("clip.mp4"));
        QVERIFY(waitTask(r.route->startDownload(id)).isSuccess());
        QTRY_VERIFY_WITH_TIMEOUT(r.f.row(id).status == DownloadStatus::failed, 30000);
        // Waits until the route has let go of the row, so the delete below does not run beside it.
        QTRY_VERIFY(!r.route->isPolling(id));
        const auto failed = r.f.row(id);
        // The row holds the published name even though the check failed. The delete relies on it:
        // with "clip.mp4" still stored, it would aim at the user's own file.
        QCOMPARE(failed.filename, QStringLiteral("clip (1).mp4"));
        const QString published = QDir(r.f.saveDir).filePath(failed.filename);
        // A failed check leaves the file in place; removing it is left to the delete command.
        QVERIFY(QFileInfo::exists(published));
        QVERIFY2(!failed.errorMessage.value_or(QString()).isEmpty(), "the failure carries no reason");
        qInfo() << "stored failure:" << *failed.errorMessage;

        // The true asks for the file to be deleted along with the row.
        QVERIFY(waitTask(DeleteDownloadUseCase(r.f.repository, r.f.control).call(id, true)).isSuccess());
        QVERIFY(!QFileInfo::exists(published));
        QFile kept(own);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's own clip"));
        QCOMPARE(QDir(r.f.saveDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("clip.mp4")});
    }

    // Killed mid-transfer (the engine forgets the task, as after a restart):
    // recovery queues the row with the bytes its workspace kept, and the new
    // start asks the server for the rest only.
    void anInterruptedTransferResumesWithARangeRequest()
    {
        Route r;
        const qint64 id = r.add(m_server.baseUrl() + QStringLiteral("/gated.bin"), QStringLiteral("gated.bin"));
        QVERIFY(waitTask(r.route->startDownload(id)).isSuccess());
        // The second half is still held, so the first run cannot have finished and this start must
        // be refused.
        QCOMPARE(failureText(waitTask(r.route->startDownload(id))), QStringLiteral("This download is already running."));
        // 256 * 1024 is exactly the first half, the most that can arrive while the gate is closed.
        QTRY_VERIFY_WITH_TIMEOUT(r.f.row(id).downloadedBytes >= 256 * 1024, 30000);
        const QString taskId = r.route->taskIdFor(r.f.row(id));
        waitTask(realEngine().downloadCleanup(taskId));
        QTRY_VERIFY_WITH_TIMEOUT(!r.route->isPolling(id), 30000);
        // Puts the row back to downloading, the status a killed process would leave behind,
        // whatever the route wrote when its task vanished.
        waitTask(r.f.data->updateDownloadStatus(id, DownloadStatus::downloading));

        StartupRecoveryDeps deps;
        deps.repository = r.f.repository;
        deps.ytdlp = r.f.ytdlp;
        deps.youtube = std::make_shared<UnrecordedYouTubeCheckpoints>();
        auto recovery = std::make_shared<DownloadStartupRecovery>(deps);
        // The result is the number of rows recovered, here the one interrupted row.
        QCOMPARE(waitTask(recovery->recoverDownloadsOnStartup()).dataOrThrow(), qint64(1));
        const auto queued = r.f.row(id);
        KORVEL_COMPARE_ENUM(queued.status, DownloadStatus::queued);
        // The count of bytes must survive the recovery, or the new start would have no progress to
        // build on.
        QVERIFY(queued.downloadedBytes >= 256 * 1024);

        // Released before the new start, or the resumed transfer would stop at the second half
        // again.
        m_gated.release();
        QVERIFY(waitTask(r.route->startDownload(id)).isSuccess());
        QTRY_VERIFY_WITH_TIMEOUT(r.f.row(id).status == DownloadStatus::completed, 30000);
        QFile published(QDir(r.f.saveDir).filePath("gated.bin"));
        QVERIFY(published.open(QIODevice::ReadOnly));
        QCOMPARE(published.readAll(), QByteArray::fromStdString(m_gated.body));
        std::lock_guard lock(m_gated.mutex);
        // The first start had nothing on disk and sent no Range header, so its entry is empty. The
        // last entry belongs to the start after recovery.
        QCOMPARE(m_gated.ranges.front(), std::string());
        QVERIFY(QString::fromStdString(m_gated.ranges.back()).startsWith("bytes="));
        qInfo() << "recovered bytes" << queued.downloadedBytes << "resumed with" << QString::fromStdString(m_gated.ranges.back());
    }
};

KORVEL_TEST_CLASS(NativeDirectDownloadTest);
#include "tst_native_direct_download.moc"
