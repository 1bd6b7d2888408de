/*
 * Drives the thumbnail service against a loopback HTTP server and two short clips made with
 * ffmpeg, then checks what was asked for, which files are left and which paths were recorded.
 * Tests that run jobs build their own Thumbnails fixture, whose callbacks stand in for the app's
 * folder, database row and log, and wait for the returned task before they read its recorders. The
 * server, its request lists and the clips are shared by the whole class, so the lists are emptied
 * before each test. Jobs aimed at a folder that does not exist rule out a frame grab, so a
 * recorded path must then come from the link.
 */
#include "features/download_runtime/data/thumbnails/download_thumbnail_service.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {
// The explicit length makes this exactly four bytes, which the size checks count on: a body of
// this head and 100 fillers is 104 bytes. Such a body is no decodable picture, so tests that keep
// one compare bytes or sizes instead of loading a QImage.
const std::string kJpegHead("\xFF\xD8\xFF\xE0", 4);

// The service on a temporary folder, recording the paths it writes.
struct Thumbnails {
    // Declared before the folder path, which is built from it during member initialisation. The
    // directory and its contents go when the fixture is destroyed.
    QTemporaryDir dir;
    // This subfolder does not exist at first, so a test that saves a thumbnail also shows that the
    // service creates it.
    QString folder = QDir(dir.path()).filePath(QStringLiteral("download_thumbnails"));
    // Three outcomes can be told apart: no entry means the row was never written, an entry holding
    // nullopt means its path was cleared, and an entry with a string means a file was recorded.
    std::shared_ptr<QMap<qint64, std::optional<QString>>> written =
        std::make_shared<QMap<qint64, std::optional<QString>>>();
    // The map above sorts by id and overwrites repeats, so the order of writes and a row worked
    // twice can be seen only in this list.
    std::shared_ptr<QList<qint64>> writes = std::make_shared<QList<qint64>>(); // ids, in the order written
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    // The recorders are shared pointers, so the callbacks own what they write to and do not depend
    // on the fixture's address or lifetime.
    std::shared_ptr<int> folderAsks = std::make_shared<int>(0);
    // Shuts the service down as the first path is written, as the app's end would.
    std::shared_ptr<bool> disposeAtFirstWrite = std::make_shared<bool>(false);
    // Filled after the service is built, because the write callback has to exist first. It is weak
    // since the service keeps that callback: a strong pointer would make the service own itself
    // and never be destroyed.
    std::shared_ptr<std::weak_ptr<DownloadThumbnailService>> self =
        std::make_shared<std::weak_ptr<DownloadThumbnailService>>();
    std::shared_ptr<DownloadThumbnailService> service;

    // Passing nullopt for ffmpeg plays a machine without it. An empty proxies function leaves the
    // proxy dependency unset.
    explicit Thumbnails(ThumbnailSourcePolicy policy = {}, std::optional<QString> ffmpeg = QStringLiteral("/usr/bin/ffmpeg"),
                        std::function<QNetworkProxyFactory*()> proxies = {}) {
        DownloadThumbnailService::Dependencies deps;
        deps.folder = [f = folder, asks = folderAsks] {
            ++*asks;
            return f;
        };
        deps.ffmpegPath = [ffmpeg] { return ffmpeg; };
        // The captures live in the closure, not in the coroutine frame. The body has no co_await,
        // so it is done with them before it could suspend; adding one would require the closure to
        // outlive the task.
        deps.writePath = [w = written, order = writes, dispose = disposeAtFirstWrite,
                          self = self](qint64 id, std::optional<QString> path) -> QCoro::Task<> {
            w->insert(id, path);
            order->append(id);
            // Runs after the row was recorded, so a shutdown started here finds the first write
            // complete. The lock fails harmlessly if the service is already gone.
            if (const auto service = self->lock(); service && *dispose)
                service->dispose();
            co_return;
        };
        deps.sourcePolicy = std::move(policy);
        deps.proxyFactory = std::move(proxies);
        deps.log = [l = log](LogLevel, const QString& line) { *l << line; };
        service = std::make_shared<DownloadThumbnailService>(std::move(deps));
        *self = service;
    }
    // Builds the path without looking whether the file exists; callers check that themselves.
    QString file(const QString& name) const { return QDir(folder).filePath(name); }
};

// Every request through one HTTP proxy on loopback.
class OneProxy final : public QNetworkProxyFactory {
public:
    explicit OneProxy(int port)
        : m_port(port) {}
    // The query is ignored, so the answer is the same for any host and scheme, loopback targets
    // included.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override {
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(m_port))};
    }

private:
    int m_port;
};

// A resolver that answers loopback for one name the first time and a private
// address every time after, as a rebinding name server would.
ThumbnailSourcePolicy rebindingPolicy(std::shared_ptr<std::atomic<int>> lookups) {
    ThumbnailSourcePolicy policy;
    policy.isPublic = [](const QHostAddress& a) { return a.isLoopback(); };
    policy.resolve = [lookups](const QString& host) -> QList<QHostAddress> {
        if (host != QLatin1String("thumbs.invalid"))
            return {};
        // The post-increment compares the old count: the first lookup sees 0 and gets loopback,
        // the second sees 1 and gets the private address.
        return {(*lookups)++ == 0 ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QStringLiteral("10.0.0.1"))};
    };
    return policy;
}

// The file name is that of the two-second clip, so with the media folder a frame can be grabbed,
// while with a folder that does not exist the link is the sole source.
DownloadEntity completedVideo(qint64 id, const QString& sourceUrl, const QString& thumbnail, const QString& folder) {
    DownloadEntity d;
    d.id = id;
    d.status = DownloadStatus::completed;
    d.url = sourceUrl;
    d.filename = QStringLiteral("clip.mp4");
    d.savePath = folder;
    d.thumbnail = thumbnail;
    return d;
}

// Renders a synthetic 320x240 test pattern at 10 frames a second, so no media files have to be
// kept with the tests. It needs ffmpeg on the PATH.
bool makeClip(const QString& path, const QString& duration) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=size=320x240:rate=10", "-t", duration, "-pix_fmt", "yuv420p",
                                            path});
    // The exit code is read only after the process has ended; a failed start or a run of over 60
    // seconds gives false through the first operand.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}
} // namespace

class DownloadThumbnailsTest : public QObject {
    Q_OBJECT
private:
    LocalHttpServer m_server;
    QTemporaryDir m_media;
    // Guards the two lists below: the handlers append to them on the HTTP server's threads while
    // the tests read them on their own.
    QMutex m_lock;
    QStringList m_requests;
    QStringList m_hosts;

    QString url(const char* path) const { return m_server.baseUrl() + QString::fromLatin1(path); }
    // Returns a copy taken under the lock, so a test can compare it without holding up the
    // handlers.
    QStringList requests() {
        QMutexLocker locker(&m_lock);
        return m_requests;
    }
    QStringList hosts() {
        QMutexLocker locker(&m_lock);
        return m_hosts;
    }
    // The body is captured by value because the handler runs long after this call has returned.
    // The type is captured as a bare pointer, so it must outlive the server, as the string
    // literals passed here do.
    void serve(const char* path, int status, std::string body, const char* type = "image/jpeg") {
        m_server.server().Get(path, [this, status, body, type](const httplib::Request& req, httplib::Response& res) {
            {
                // The inner block ends the lock before the answer is filled in, so copying a body
                // of several megabytes does not block other requests or readers.
                QMutexLocker locker(&m_lock);
                m_requests << QString::fromStdString(req.path);
                m_hosts << QString::fromStdString(req.get_header_value("Host"));
            }
            res.status = status;
            res.set_content(body, type);
        });
    }

private Q_SLOTS:
    // Qt runs this once before the tests. The routes are registered before the server starts, and
    // a failed clip stops the class here, since later tests would otherwise fail for lack of
    // media.
    void initTestCase() {
        serve("/thumb.jpg", 200, kJpegHead + std::string(100, 'x'));
        // Sits on the limit: 4 head bytes plus the maximum less 4 make exactly the maximum.
        serve("/exact.jpg", 200, kJpegHead + std::string(kMaxThumbnailBytes - 4, 'x'));
        // One byte over: 4 plus the maximum less 3. set_content sends a Content-Length, so the
        // excess can be known before the body is read.
        serve("/declared-too-long.jpg", 200, kJpegHead + std::string(kMaxThumbnailBytes - 3, 'x'));
        serve("/page.html", 200, "<html>not a picture</html>", "text/html");
        serve("/missing.jpg", 404, "gone", "text/plain");
        m_server.server().Get("/undeclared-too-long.jpg", [this](const httplib::Request& req, httplib::Response& res) {
            {
                QMutexLocker locker(&m_lock);
                m_requests << QString::fromStdString(req.path);
            }
            // Made anew for each request, so the count starts at 0 if the path is asked for again.
            auto sent = std::make_shared<size_t>(0);
            // A chunked answer carries no Content-Length, so its size shows only as the bytes
            // arrive. The picture head comes first, so the body cannot be refused for its opening
            // bytes.
            res.set_chunked_content_provider("image/jpeg", [sent](size_t, httplib::DataSink& sink) {
                // Both forms are 65536 bytes long: 4 + 65532 for the first chunk, plain filler for
                // the rest.
                const std::string chunk = *sent == 0 ? kJpegHead + std::string(65532, 'x') : std::string(65536, 'x');
                *sent += chunk.size();
                sink.write(chunk.data(), chunk.size());
                // The body goes well past the limit before it ends. At 8 MiB, 128 chunks reach the
                // limit, 129 equal this bound and the 130th exceeds it, for 8519680 bytes in
                // total.
                if (*sent > size_t(kMaxThumbnailBytes) + 65536) {
                    sink.done();
                }
                // Returning true keeps the transfer going; false would make httplib abort it, and
                // the client would see a broken connection instead of a long body.
                return true;
            });
        });
        m_server.server().Get("/elsewhere.jpg", [this](const httplib::Request& req, httplib::Response& res) {
            {
                QMutexLocker locker(&m_lock);
                m_requests << QString::fromStdString(req.path);
            }
            // The same server answers under the name localhost, so following the redirect would
            // show up as a request for /thumb.jpg.
            res.set_redirect("http://localhost:" + std::to_string(m_server.port()) + "/thumb.jpg");
        });
        m_server.start();
        QVERIFY(makeClip(QDir(m_media.path()).filePath(QStringLiteral("clip.mp4")), QStringLiteral("2")));
        // Half a second at 10 frames a second is 5 frames, which leaves nothing at the one-second
        // mark.
        QVERIFY(makeClip(QDir(m_media.path()).filePath(QStringLiteral("short.mp4")), QStringLiteral("0.5")));
    }
    // Qt calls this before each test function and each data row. Some tests also call it
    // themselves to separate two phases.
    void init() {
        QMutexLocker locker(&m_lock);
        m_requests.clear();
        m_hosts.clear();
    }

    // The fetch connects to the address that was checked and names the host
    // in its header: the name is looked up once, and its second answer (a
    // private address) is never asked.
    void connectsToTheCheckedAddress() {
        const auto lookups = std::make_shared<std::atomic<int>>(0);
        Thumbnails t(rebindingPolicy(lookups));
        const QString thumb = QStringLiteral("http://thumbs.invalid:%1/thumb.jpg").arg(m_server.port());
        // The source host differs from the thumbnail's, so being the download's own host cannot be
        // what lets the fetch through.
        const auto d = completedVideo(20, QStringLiteral("https://video.example/watch"), thumb, QStringLiteral("/nonexistent"));
        waitTask(t.service->ensureThumbnail(d));
        QCOMPARE(requests(), QStringList{QStringLiteral("/thumb.jpg")});
        QCOMPARE(hosts(), QStringList{QStringLiteral("thumbs.invalid:%1").arg(m_server.port())});
        QCOMPARE(lookups->load(), 1);
        QCOMPARE(t.written->value(20), std::optional<QString>(t.file(QStringLiteral("20.jpg"))));
    }

    // Thumbnails go through the user's proxy like every other request, still
    // to the checked address.
    void fetchesThroughTheProxy() {
        LocalHttpServer proxy;
        QStringList proxied;
        QMutex proxiedLock;
        // The pattern matches any path because a client sends a proxy the absolute URL in its
        // request line, and httplib reports that as the path.
        proxy.server().Get(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
            {
                QMutexLocker locker(&proxiedLock);
                proxied << QString::fromStdString(req.path) + QLatin1Char(' ') +
                               QString::fromStdString(req.get_header_value("Host"));
            }
            res.set_content(kJpegHead + std::string(50, 'x'), "image/jpeg");
        });
        proxy.start();
        const int proxyPort = proxy.port();
        Thumbnails t(rebindingPolicy(std::make_shared<std::atomic<int>>(0)), QStringLiteral("/usr/bin/ffmpeg"),
                     [proxyPort] { return new OneProxy(proxyPort); });
        const QString thumb = QStringLiteral("http://thumbs.invalid:%1/thumb.jpg").arg(m_server.port());
        waitTask(t.service->ensureThumbnail(
            completedVideo(21, QStringLiteral("https://video.example/watch"), thumb, QStringLiteral("/nonexistent"))));
        // An empty list here shows that no request went around the proxy to the target server.
        QCOMPARE(requests(), QStringList());
        QMutexLocker locker(&proxiedLock);
        // The URL given to the proxy holds the checked address, while the Host header still names
        // thumbs.invalid. A proxy handed the name would look it up again by itself.
        QCOMPARE(proxied, QStringList{QStringLiteral("http://127.0.0.1:%1/thumb.jpg thumbs.invalid:%1").arg(m_server.port())});
        // 4 + 50 bytes is the proxy's own body; the target server's would have been 104.
        QCOMPARE(QFile(t.file(QStringLiteral("21.jpg"))).size(), qint64(54));
    }

    // The download's own host may serve its thumbnail, even on loopback; the
    // bytes are kept as they came and the row records the file.
    void copiesTheThumbnailFromTheSourceHost() {
        Thumbnails t;
        const auto d = completedVideo(7, url("/watch?v=1"), url("/thumb.jpg"), m_media.path());
        waitTask(t.service->ensureThumbnail(d));
        QCOMPARE(t.written->value(7), std::optional<QString>(t.file(QStringLiteral("7.jpg"))));
        QFile copy(t.file(QStringLiteral("7.jpg")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll().toStdString(), kJpegHead + std::string(100, 'x'));
        // Hidden files are listed too, so a temporary file left beside the copy would fail the
        // comparison.
        QCOMPARE(QDir(t.folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("7.jpg")});

        // A recorded file that exists ends the job before any network work.
        auto kept = d;
        kept.localThumbnailPath = t.file(QStringLiteral("7.jpg"));
        // The recorders are emptied first, so whatever they hold afterwards can only come from the
        // second call.
        t.written->clear();
        init();
        waitTask(t.service->ensureThumbnail(kept));
        QCOMPARE(requests(), QStringList());
        QVERIFY(t.written->isEmpty());
    }

    // The folder is asked for once and serves every later job; a folder
    // removed meanwhile is made again for the next one.
    void makesTheFolderOnceAndAgainWhenGone() {
        Thumbnails t;
        waitTask(t.service->ensureThumbnail(completedVideo(7, url("/watch?v=1"), url("/thumb.jpg"), m_media.path())));
        waitTask(t.service->ensureThumbnail(completedVideo(8, url("/watch?v=2"), url("/thumb.jpg"), m_media.path())));
        QVERIFY(QFile::exists(t.file(QStringLiteral("8.jpg"))));
        // Removing the folder between two jobs shows that the service remembers its path but not
        // that it exists.
        QVERIFY(QDir(t.folder).removeRecursively());
        waitTask(t.service->ensureThumbnail(completedVideo(9, url("/watch?v=3"), url("/thumb.jpg"), m_media.path())));
        QCOMPARE(t.written->value(9), std::optional<QString>(t.file(QStringLiteral("9.jpg"))));
        QVERIFY(QFile::exists(t.file(QStringLiteral("9.jpg"))));
        QCOMPARE(*t.folderAsks, 1);
    }

    // A private address that is not the download's host is never asked, directly
    // or through a redirect; the frame of the file stands in. A policy that
    // counts loopback as public lets the same URL through.
    void refusesAPrivateAddressOfAnotherHost() {
        Thumbnails t;
        const auto d = completedVideo(8, QStringLiteral("https://video.example/watch"), url("/thumb.jpg"), m_media.path());
        waitTask(t.service->ensureThumbnail(d));
        QCOMPARE(requests(), QStringList());
        const QImage frame(t.file(QStringLiteral("8.jpg")));
        // The clip is 320x240, so the frame was scaled to a width of 640 with its proportions
        // kept: 240 * 640 / 320 = 480.
        QCOMPARE(frame.width(), 640);
        QCOMPARE(frame.height(), 480);
        QCOMPARE(t.written->value(8), std::optional<QString>(t.file(QStringLiteral("8.jpg"))));

        Thumbnails open(ThumbnailSourcePolicy{[](const QHostAddress& a) { return a.isLoopback(); }});
        waitTask(open.service->ensureThumbnail(completedVideo(9, d.url, url("/thumb.jpg"), m_media.path())));
        QCOMPARE(requests(), QStringList{QStringLiteral("/thumb.jpg")});
        QCOMPARE(open.written->value(9), std::optional<QString>(open.file(QStringLiteral("9.jpg"))));
        // 104 bytes is the served body, which shows that the picture came over the network and was
        // not grabbed from the clip that is also there.
        QCOMPARE(QFile(open.file(QStringLiteral("9.jpg"))).size(), qint64(104));

        init();
        Thumbnails redirected;
        // The first address is on the download's own host and is asked; the redirect's target is
        // not. With no media file to grab from, nothing is recorded.
        waitTask(redirected.service->ensureThumbnail(
            completedVideo(10, url("/watch"), url("/elsewhere.jpg"), QStringLiteral("/nonexistent"))));
        QCOMPARE(requests(), QStringList{QStringLiteral("/elsewhere.jpg")});
        QVERIFY(redirected.written->isEmpty());
    }

    void keepsOnlyAPictureOfAtMost8MiB_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("kept");
        // The limit is inclusive: this row and the next differ by a single byte and have opposite
        // results.
        QTest::newRow("exactly 8 MiB") << "/exact.jpg" << true;
        QTest::newRow("declared one byte more") << "/declared-too-long.jpg" << false;
        QTest::newRow("undeclared and longer") << "/undeclared-too-long.jpg" << false;
        QTest::newRow("an HTML page") << "/page.html" << false;
        QTest::newRow("404") << "/missing.jpg" << false;
    }
    void keepsOnlyAPictureOfAtMost8MiB() {
        QFETCH(QString, path);
        QFETCH(bool, kept);
        Thumbnails t;
        const auto d = completedVideo(11, url("/watch"), m_server.baseUrl() + path, QStringLiteral("/nonexistent"));
        waitTask(t.service->ensureThumbnail(d));
        // A single entry means that a refused answer is not asked for a second time.
        QCOMPARE(requests(), QStringList{path});
        QCOMPARE(t.written->contains(11), kept);
        // A body dropped halfway must not leave a partial file. The list is also empty when the
        // folder was never made.
        QCOMPARE(QDir(t.folder).entryList(QDir::Files | QDir::Hidden),
                 kept ? QStringList{QStringLiteral("11.jpg")} : QStringList());
        if (kept) {
            QCOMPARE(QFile(t.file(QStringLiteral("11.jpg"))).size(), qint64(kMaxThumbnailBytes));
        }
    }

    // A clip shorter than a second has no frame at "1": the grab at "0" makes it.
    // Without ffmpeg nothing is grabbed, and a vanished recorded file is forgotten.
    void grabsAFrameOrForgetsAVanishedFile() {
        Thumbnails t;
        // The ftp link yields no picture, so the frame is the only source; the empty request list
        // at the end covers both services.
        auto d = completedVideo(12, url("/watch"), QStringLiteral("ftp://127.0.0.1/x.jpg"), m_media.path());
        d.filename = QStringLiteral("short.mp4");
        waitTask(t.service->ensureThumbnail(d));
        // An image that is missing or unreadable has width 0, so this also checks that the file
        // can be decoded.
        QVERIFY(QImage(t.file(QStringLiteral("12.jpg"))).width() == 640);

        Thumbnails bare({}, std::nullopt);
        // The second fixture has a folder of its own, so this recorded path names a file that was
        // never there.
        d.localThumbnailPath = bare.file(QStringLiteral("12.jpg"));
        waitTask(bare.service->ensureThumbnail(d));
        // The default of "unset" tells a missing entry from one holding nullopt: just the latter
        // passes, so the path must really have been cleared.
        QCOMPARE(bare.written->value(12, QStringLiteral("unset")), std::optional<QString>());
        QCOMPARE(bare.log->filter(QStringLiteral("FFmpeg")), QStringList());
        QCOMPARE(requests(), QStringList());
    }

    // A list of wanted rows waits in the queue: nothing runs inside the call,
    // the rows are worked in order, a row asked for again while queued is
    // worked once, and a refused row never. Each row here recorded a
    // thumbnail that is gone and has no file or picture to make one from.
    void aListOfRowsIsQueuedAndWorkedInOrder() {
        Thumbnails t;
        QList<DownloadEntity> rows;
        // The ids are out of numeric order on purpose of the check: working them sorted would give
        // 1, 3 and fail, while list order gives 3, 1.
        for (const qint64 id : {3, 1, 2}) {
            auto d = completedVideo(id, url("/watch"), QString(), m_media.path());
            d.filename = QStringLiteral("gone-%1.mp4").arg(id);
            d.localThumbnailPath = t.file(QStringLiteral("%1.jpg").arg(id));
            rows << d;
        }
        // This is the row with id 2, the third in the list, which is why 2 is absent from the
        // writes below.
        rows[2].status = DownloadStatus::failed;
        const DownloadRecords list(rows);
        auto working = t.service->ensureThumbnails(list);
        auto joining = t.service->ensureThumbnails(list);
        // The second call has nothing to add, so its task is finished at once. This must be
        // checked before the first task is waited for, while its rows are still queued.
        QVERIFY(joining.isReady());
        QCOMPARE(*t.writes, QList<qint64>());
        waitTask(std::move(working));
        QCOMPARE(*t.writes, (QList<qint64>{3, 1}));
        QCOMPARE(t.written->value(3, QStringLiteral("unset")), std::optional<QString>());
        QCOMPARE(requests(), QStringList());
    }

    // Only a row with something to make a thumbnail from, or a recorded one
    // that is gone, gets a job: the others never reach the folder or the row.
    void onlyRowsWithSomethingToDoGetAJob_data() {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<bool>("job");
        QTest::addColumn<QString>("written");
        QTest::newRow("no link, no file, nothing recorded") << "gone.mp4" << "" << false << "";
        // The recorded file lies in the media folder, not the thumbnail folder: that it exists is
        // enough.
        QTest::newRow("a recorded file that exists") << "clip.mp4" << "short.mp4" << false << "";
        QTest::newRow("its file") << "short.mp4" << "" << true << "5.jpg";
        // Here there is a job but an empty expected name, which stands for a recorded path that is
        // cleared.
        QTest::newRow("a recorded file that is gone") << "gone.mp4" << "gone.jpg" << true << "";
    }
    void onlyRowsWithSomethingToDoGetAJob() {
        QFETCH(QString, filename);
        QFETCH(QString, recorded);
        QFETCH(bool, job);
        QFETCH(QString, written);
        Thumbnails t;
        auto d = completedVideo(5, url("/watch"), QString(), m_media.path());
        d.filename = filename;
        if (!recorded.isEmpty())
            d.localThumbnailPath = QDir(m_media.path()).filePath(recorded);
        waitTask(t.service->ensureThumbnails(DownloadRecords{d}));
        // The folder is asked for only when a job runs, so this count shows whether one began.
        QCOMPARE(*t.folderAsks, job ? 1 : 0);
        QCOMPARE(t.written->contains(5), job);
        if (job)
            QCOMPARE(t.written->value(5), written.isEmpty() ? std::nullopt : std::optional<QString>(t.file(written)));
        QCOMPARE(requests(), QStringList());
    }

    // Shut down while a batch is worked: the job under way ends whole, file
    // and row, and no later row of the batch begins.
    void aBatchStoppedByShutdownLeavesNothingHalfMade() {
        Thumbnails t;
        *t.disposeAtFirstWrite = true;
        QList<DownloadEntity> rows;
        // The three rows share the clip and could all yield a frame, so nothing but the shutdown
        // can hold back 32 and 33.
        for (const qint64 id : {31, 32, 33})
            rows << completedVideo(id, url("/watch"), QString(), m_media.path());
        waitTask(t.service->ensureThumbnails(DownloadRecords(rows)));
        QCOMPARE(*t.writes, QList<qint64>{31});
        QCOMPARE(t.written->value(31), std::optional<QString>(t.file(QStringLiteral("31.jpg"))));
        QCOMPARE(QDir(t.folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("31.jpg")});
        QVERIFY(QImage(t.file(QStringLiteral("31.jpg"))).width() == 640);
    }

    void acceptsCompletedVideosAndTikTokPictures_data() {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<bool>("accepted");
        // The capitals check that the extension is compared without regard to case.
        QTest::newRow("video") << "a.MKV" << int(DownloadStatus::completed) << "" << true;
        QTest::newRow("audio") << "a.mp3" << int(DownloadStatus::completed) << "" << false;
        QTest::newRow("not completed") << "a.mp4" << int(DownloadStatus::downloading) << "" << false;
        QTest::newRow("picture") << "a.jpg" << int(DownloadStatus::completed) << "" << false;
        // The same file name and status as the row above with the opposite result: the source kind
        // alone decides.
        QTest::newRow("tiktok picture") << "a.jpg" << int(DownloadStatus::completed) << "tiktok_post" << true;
    }
    void acceptsCompletedVideosAndTikTokPictures() {
        QFETCH(QString, filename);
        QFETCH(int, status);
        QFETCH(QString, sourceKind);
        QFETCH(bool, accepted);
        DownloadEntity d;
        d.filename = filename;
        d.status = DownloadStatus(status);
        // An empty column leaves the optional unset, as for a row without a source kind, instead
        // of storing an empty string.
        if (!sourceKind.isEmpty()) {
            d.sourceKind = sourceKind;
        }
        QCOMPARE(DownloadThumbnailService::accepts(d), accepted);
    }

    // Deleting a download's thumbnails removes its own files only, never a
    // recorded file outside the thumbnail folder.
    void deletesOnlyTheDownloadsOwnFiles() {
        Thumbnails t;
        // No job has run in this test, so the folder has to be made before files can be put in it.
        QDir().mkpath(t.folder);
        const QString outside = QDir(t.dir.path()).filePath(QStringLiteral("12.jpg"));
        // The names probe the match on the id: 12.png.part is a leftover of download 12, 123.jpg
        // merely begins with the same digits, and the outside file has the right name in the wrong
        // folder.
        for (const QString& path : {t.file("12.jpg"), t.file("12.png.part"), t.file("123.jpg"), outside}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        waitTask(t.service->deleteThumbnail(12, outside));
        QCOMPARE(QDir(t.folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("123.jpg")});
        QVERIFY(QFile::exists(outside));
    }
};

KORVEL_TEST_CLASS(DownloadThumbnailsTest);
#include "tst_download_thumbnails.moc"
