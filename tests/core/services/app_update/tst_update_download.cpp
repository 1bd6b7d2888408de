/*
 * Runs the notifier's downloadUpdate against a local HTTP server whose routes serve a good
 * package, a stall, error statuses or an oversized length. A typical test builds a fixture, starts
 * a download with waitTask, then compares the notifier's state, its recorded events, the Range
 * headers the server saw and the file on disk. Notifier state and folders belong to the fixtures,
 * while the server, the package bytes and the request records are shared by the whole class. The
 * server fills those records from its own threads, so they are locked or atomic, and the Range log
 * is emptied before a test starts.
 */
#include "update_fixture.h"

#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Fills the buffer with a 26-letter cycle that steps by 7: 'a', 'h', 'o', 'v', 'c' and so on. A
// resume that joins at the wrong offset therefore shows in the bytes and the digest, unless it is
// off by a multiple of 26. For example, offset 100000 is 4 into the cycle and holds 'c', whereas
// offset 0 holds 'a'.
QByteArray package(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7) % 26);
    return bytes;
}

} // namespace

class UpdateDownloadTest : public QObject {
    Q_OBJECT

    // Declared before the server, so it outlives the handlers that wait at it.
    TestLatch m_closing;
    LocalHttpServer m_server;
    const QByteArray m_package = package(300000);
    // Guards m_ranges, which the handlers append to on server threads while the test thread reads
    // or clears it.
    std::mutex m_mutex;
    QStringList m_ranges;
    // Counts requests to the stalling route. init() does not reset it, so a test that compares it
    // must zero it first.
    std::atomic<int> m_stallRequests{0};

    QString url(const char* path) const { return m_server.baseUrl() + QString::fromLatin1(path); }
    // Returns a copy taken under the lock, so a comparison can run without holding up a handler.
    QStringList ranges()
    {
        std::lock_guard lock(m_mutex);
        return m_ranges;
    }
    QString sha() const { return sha256Of(m_package); }

private Q_SLOTS:
    void initTestCase()
    {
        // The handlers capture their own copies of this string, so serving a request does not
        // touch m_package. The explicit length copies the bytes without relying on a terminator.
        const std::string body(m_package.constData(), m_package.size());
        auto& server = m_server.server();
        server.Get("/korvel.AppImage", [this, body](const httplib::Request& req, httplib::Response& res) {
            {
                // The inner block releases the lock before the response is built. A request
                // without a Range header is logged as an empty string, which restartsAfter416
                // relies on to recognise a restart from the beginning.
                std::lock_guard lock(m_mutex);
                m_ranges.append(QString::fromStdString(req.get_header_value("Range")));
            }
            // The handler hands over the whole body even for a ranged request; httplib itself cuts
            // out the range with 206, or answers 416 when the start lies past the end.
            res.set_content(body, "application/octet-stream");
        });
        // Half the body, then silence until the client gives up; a ranged
        // request gets the rest.
        server.Get("/stall.AppImage", [this, body](const httplib::Request& req, httplib::Response& res) {
            ++m_stallRequests;
            if (req.has_header("Range")) {
                res.set_content(body, "application/octet-stream");
                return;
            }
            // The full 300000 bytes are announced although half are sent, so the client knows that
            // the transfer is incomplete and cannot take the first half for the whole file.
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                         // httplib calls the provider again until the announced
                                         // length is reached. The first call, at offset 0, writes
                                         // 150000 bytes; the second, at offset 150000, lands here
                                         // and sends nothing while the client stays connected.
                                         // Returning false then abandons the response.
                                         if (offset >= body.size() / 2) {
                                             m_closing.waitWhile([&sink] { return sink.is_writable(); });
                                             return false;
                                         }
                                         return sink.write(body.data(), body.size() / 2);
                                     });
        });
        server.Get("/busy.AppImage", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_header("Retry-After", "120");
        });
        server.Get("/missing.AppImage", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.Get("/huge.AppImage", [](const httplib::Request&, httplib::Response& res) {
            // Announces 600 MiB, which is 629145600 bytes, but the provider gives up before
            // sending any of them. The size error expected in refusals() must therefore come from
            // the announced length, not from counting received bytes.
            res.set_content_provider(600ull * 1024 * 1024, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
        });
        // Started after the routes are registered, because httplib reads its handler table from
        // the serving threads without a lock.
        m_server.start();
    }

    void cleanupTestCase()
    {
        // The latch opens first, so a stalled handler still waiting there can return and does not
        // hold a server thread while the server stops.
        m_closing.open();
        m_server.stop();
    }

    // Qt Test calls this before each test function. downloadsAndVerifies also calls it directly,
    // to separate the requests of its two downloads.
    void init()
    {
        std::lock_guard lock(m_mutex);
        m_ranges.clear();
    }

    // A fresh download is verified; progress reaches listeners coalesced
    // while the final state is exact.
    void downloadsAndVerifies()
    {
        // Manual timers: a held-back progress value goes out only with the next exact state.
        UpdateFixture f(true);
        QSignalSpy published(f.notifier.get(), &AutoUpdateNotifier::stateChanged);
        // The checksum is passed in upper case to show that the digest comparison ignores case.
        waitTask(f.notifier->downloadUpdate(url("/korvel.AppImage"), sha().toUpper(), QStringLiteral("2.5.0"),
                                            m_package.size(), QStringLiteral("banner_click")));
        const UpdateState& state = f.notifier->state();
        QCOMPARE(state.status, UpdateStatus::readyToInstall);
        QCOMPARE(state.receivedBytes, qint64(m_package.size()));
        QCOMPARE(state.progress, 1.0);
        // installerPath is optional. The status check above returns from the test on failure, so
        // the dereference is reached only in the ready state.
        QCOMPARE(readAll(*state.installerPath), m_package);
        QVERIFY(state.installerPath->endsWith(QLatin1String("/updates/korvel_update_2.5.0.AppImage")));
        // Qt keeps one hex digit per permission class, so 0x0077 selects the group and other bits.
        // A folder with mode 0700 leaves 0 here, while 0750 would leave 0x0050 and fail.
        QCOMPARE(QFileInfo(f.dir.filePath(QStringLiteral("updates"))).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(f.lastEvent(QStringLiteral("update_download_verified")).value(QStringLiteral("already_present")), false);
        // downloading, the last progress with the exact byte count, verifying, ready.
        QCOMPARE(published.size(), 4);

        // The verified file is reused without a request.
        init();
        // The second fixture has its own folder, so the verified file is copied in under the name
        // that this notifier will look for. The folder is made first because QFile::copy does not
        // create missing directories.
        UpdateFixture again;
        QDir().mkpath(again.dir.filePath(QStringLiteral("updates")));
        QFile::copy(*state.installerPath, again.notifier->installerPathFor(QStringLiteral("2.5.0"), url("/korvel.AppImage")));
        // With no expected size given, reuse of the copied file has to rest on the checksum.
        waitTask(again.notifier->downloadUpdate(url("/korvel.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                                QStringLiteral("dialog_click")));
        QCOMPARE(again.notifier->state().status, UpdateStatus::readyToInstall);
        QVERIFY(ranges().isEmpty());
        QCOMPARE(again.lastEvent(QStringLiteral("update_download_verified")).value(QStringLiteral("already_present")), true);
    }

    // A partial file resumes with a Range request from its length.
    void resumesAPartialFile()
    {
        UpdateFixture f;
        const QString path = f.notifier->installerPathFor(QStringLiteral("2.5.0"), url("/korvel.AppImage"));
        QDir().mkpath(QFileInfo(path).path());
        // The partial file is a true prefix of the package, so appending the remaining 200000
        // bytes gives the right digest.
        writeBytes(path, m_package.left(100000));
        waitTask(f.notifier->downloadUpdate(url("/korvel.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                            QStringLiteral("banner_click")));
        QCOMPARE(f.notifier->state().status, UpdateStatus::readyToInstall);
        QCOMPARE(ranges(), QStringList{QStringLiteral("bytes=100000-")});
        // Compares the joined file in full, which would expose a gap or an overlap at byte 100000.
        QCOMPARE(readAll(path), m_package);
    }

    // A complete but corrupt file: the ranged request gets 416; the file is
    // dropped and the same attempt restarts from byte 0.
    void restartsAfter416()
    {
        UpdateFixture f;
        const QString path = f.notifier->installerPathFor(QStringLiteral("2.5.0"), url("/korvel.AppImage"));
        QDir().mkpath(QFileInfo(path).path());
        // The wrong content has exactly the package's length. Valid offsets end at 299999, so a
        // resume from the file's length asks for bytes=300000- and cannot be satisfied.
        writeBytes(path, QByteArray(m_package.size(), 'x'));
        waitTask(f.notifier->downloadUpdate(url("/korvel.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                            QStringLiteral("banner_click")));
        QCOMPARE(f.notifier->state().status, UpdateStatus::readyToInstall);
        // Two requests from one downloadUpdate call: the unsatisfiable range, then one with no
        // Range header, logged as an empty string.
        QCOMPARE(ranges(), (QStringList{QStringLiteral("bytes=300000-"), QString()}));
        QCOMPARE(readAll(path), m_package);
    }

    // A body that stalls after progress resumes from the file's length.
    void resumesAfterAStall()
    {
        UpdateFixture f;
        m_stallRequests = 0;
        waitTask(f.notifier->downloadUpdate(url("/stall.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                            QStringLiteral("banner_click")));
        QCOMPARE(f.notifier->state().status, UpdateStatus::readyToInstall);
        // One plain request that stalls and one ranged request that finishes. A third would mean
        // another resume or a restart.
        QCOMPARE(m_stallRequests.load(), 2);
        const QVariantMap stalled = f.lastEvent(QStringLiteral("update_download_stall_resumed"));
        // The event must carry the length reached before the silence, 150000 of 300000 bytes,
        // since that is where the next request starts.
        QCOMPARE(stalled.value(QStringLiteral("received_bytes")).toLongLong(), qint64(m_package.size() / 2));
        QCOMPARE(stalled.value(QStringLiteral("resume")).toInt(), 1);
    }

    // 503 with Retry-After waits 120 s instead of the first back-off step;
    // 404 fails at once without a retry.
    void statusFailures()
    {
        // The task ends once the retry is scheduled, not when the retries are used up, so waitTask
        // returns here although the notifier is still waiting. The first back-off step would give
        // 5000 ms, which tells it apart from the server's 120000.
        UpdateFixture busy(true, {5s, 15s, 30s});
        waitTask(busy.notifier->downloadUpdate(url("/busy.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                               QStringLiteral("banner_click")));
        QCOMPARE(busy.notifier->state().status, UpdateStatus::waitingToRetry);
        const QVariantMap waiting = busy.lastEvent(QStringLiteral("update_download_retry_waiting"));
        QCOMPARE(waiting.value(QStringLiteral("delay_ms")).toLongLong(), 120000);
        QCOMPARE(waiting.value(QStringLiteral("retry")).toInt(), 1);
        // Stops one second short of the 120 s delay to show that nothing fires early; the next
        // second completes it.
        busy.manual().advance(119s);
        QCOMPARE(busy.notifier->retryCount(), 0);
        busy.manual().advance(1s);
        // The timers are manual but the request is real, so its outcome has to be polled for.
        QTRY_COMPARE(busy.notifier->retryCount(), 1);
        QTRY_COMPARE(busy.notifier->state().status, UpdateStatus::waitingToRetry);
        QCOMPARE(busy.lastEvent(QStringLiteral("update_download_retry_waiting")).value(QStringLiteral("delay_ms")).toLongLong(),
                 120000);

        UpdateFixture missing(true, {5s});
        waitTask(missing.notifier->downloadUpdate(url("/missing.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                                  QStringLiteral("banner_click")));
        QCOMPARE(missing.notifier->state().status, UpdateStatus::failed);
        QCOMPARE(missing.notifier->state().error.value_or(QString()), QStringLiteral("Download failed: HTTP 404"));
        QCOMPARE(missing.lastEvent(QStringLiteral("update_download_failed")).value(QStringLiteral("error_code")),
                 QStringLiteral("http_404"));
        // No timer is left pending, so the failure has not queued a later attempt even though a
        // back-off step was configured.
        QCOMPARE(missing.manual().pendingCount(), size_t(0));
    }

    // The wait before a retry is measured as elapsed time: a wall clock set
    // back an hour during the 120 s wait costs at most one more wait, never
    // the hour.
    void clockSetBackDoesNotHoldTheRetryForTheHour()
    {
        // The wall clock is separate from the fixture's manual timers, so the two can be moved
        // apart.
        auto wall = std::make_shared<ManualClock>();
        UpdateFixture busy(true, {5s, 15s, 30s}, wall);
        waitTask(busy.notifier->downloadUpdate(url("/busy.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                               QStringLiteral("banner_click")));
        QCOMPARE(busy.notifier->state().status, UpdateStatus::waitingToRetry);
        wall->advance(-std::chrono::duration_cast<Microseconds>(1h));
        // The wall clock moves first in each round, so a timer callback sees the new time. After
        // both rounds it stands 3360 s behind its start although 240 s have passed. A wait
        // measured on it would still have 3480 s to go, and the retry would not come.
        for (int wait = 0; wait < 2; ++wait) {
            wall->advance(120s);
            busy.manual().advance(120s);
        }
        QTRY_COMPARE(busy.notifier->retryCount(), 1);
    }

    // Refusals: a 600 MiB Content-Length, a digest mismatch and a missing
    // digest; none leaves a file behind.
    void refusals()
    {
        UpdateFixture huge;
        waitTask(huge.notifier->downloadUpdate(url("/huge.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                               QStringLiteral("banner_click")));
        QCOMPARE(huge.notifier->state().status, UpdateStatus::failed);
        QCOMPARE(huge.notifier->state().error.value_or(QString()),
                 QStringLiteral("Update source exceeded the allowed artifact size."));
        QCOMPARE(huge.notifier->state().failureKind, std::optional(UpdateFailureKind::integrity));

        // The digest has the normal length of 64 characters, so the refusal comes from comparing
        // it with the downloaded file, not from its form.
        UpdateFixture mismatch;
        waitTask(mismatch.notifier->downloadUpdate(url("/korvel.AppImage"), QString(64, QLatin1Char('0')),
                                                   QStringLiteral("2.5.0"), std::nullopt, QStringLiteral("banner_click")));
        QCOMPARE(mismatch.notifier->state().status, UpdateStatus::failed);
        QCOMPARE(mismatch.notifier->state().error.value_or(QString()),
                 QStringLiteral("Integrity check failed — file hash does not match"));
        QVERIFY(!QFile::exists(mismatch.notifier->installerPathFor(QStringLiteral("2.5.0"), url("/korvel.AppImage"))));

        // The trailing underscore is needed because unsigned is a C++ keyword.
        UpdateFixture unsigned_;
        waitTask(unsigned_.notifier->downloadUpdate(url("/korvel.AppImage"), QString(), QStringLiteral("2.5.0"),
                                                    std::nullopt, QStringLiteral("banner_click")));
        QCOMPARE(unsigned_.notifier->state().error.value_or(QString()),
                 QStringLiteral("Update cannot be verified (missing checksum)"));
        QVERIFY(!QFile::exists(unsigned_.notifier->installerPathFor(QStringLiteral("2.5.0"), url("/korvel.AppImage"))));
    }

    // A file in the update folder that is a link, or has a second name, is refused.
    void refusesLinkedFiles()
    {
        UpdateFixture f;
        const QString path = f.notifier->installerPathFor(QStringLiteral("2.5.0"), url("/korvel.AppImage"));
        QDir().mkpath(QFileInfo(path).path());
        const QString outside = f.dir.filePath(QStringLiteral("outside"));
        writeBytes(outside, "secret");
        // On Linux this makes a symbolic link. Had the download written through it, the file
        // outside the update folder would have changed, which the readAll below rules out.
        QVERIFY(QFile::link(outside, path));
        waitTask(f.notifier->downloadUpdate(url("/korvel.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                            QStringLiteral("banner_click")));
        QCOMPARE(f.notifier->state().status, UpdateStatus::failed);
        QCOMPARE(f.notifier->state().failureKind, std::optional(UpdateFailureKind::storage));
        QCOMPARE(readAll(outside), QByteArray("secret"));

        UpdateFileStore store(f.dir.filePath(QStringLiteral("store")));
        store.ensureFolder();
        writeBytes(store.pathFor(QStringLiteral("a")), "x");
        // A hard link gives one file two names. Opening "a" shows an ordinary file, so the refusal
        // has to come from its link count, now 2.
        QVERIFY(::link(QFile::encodeName(store.pathFor(QStringLiteral("a"))).constData(),
                       QFile::encodeName(store.pathFor(QStringLiteral("b"))).constData())
                == 0);
        QVERIFY_THROWS_EXCEPTION(UpdateDownloadError, store.digest(store.pathFor(QStringLiteral("a"))));
    }

    // A new offer with another checksum cuts the running download and returns to idle.
    void newOfferCancels()
    {
        UpdateFixture f;
        // The task is kept instead of awaited, so that the offer can arrive while the transfer is
        // under way.
        auto running = f.notifier->downloadUpdate(url("/stall.AppImage"), sha(), QStringLiteral("2.5.0"), std::nullopt,
                                                  QStringLiteral("banner_click"));
        // Received bytes prove that the transfer has begun. The stalling route then keeps it from
        // completing before the offer changes.
        QTRY_VERIFY(f.notifier->state().receivedBytes > 0);
        UpdateCheckResponse other;
        other.updateAvailable = true;
        // The version is unchanged, so the differing checksum alone has to cause the cancellation.
        other.latestVersion = QStringLiteral("2.5.0");
        other.checksum = QString(64, QLatin1Char('f'));
        f.notifier->reconcileDownloadOffer(other);
        // Waits for the cancelled task to finish before reading the state and before the fixture
        // is destroyed. The result must be idle, not failed.
        waitTask(std::move(running));
        QCOMPARE(f.notifier->state().status, UpdateStatus::idle);
    }

    void formatsBytes()
    {
        // Units step by 1024: 1023 stays in bytes and 1536 / 1024 gives 1.5 KB. Gigabytes show two
        // decimals, kilobytes and megabytes one.
        QCOMPARE(formatBytes(1023), QStringLiteral("1023 B"));
        QCOMPARE(formatBytes(1536), QStringLiteral("1.5 KB"));
        QCOMPARE(formatBytes(1073741824), QStringLiteral("1.00 GB"));
        QCOMPARE(formatBytes(5 * 1048576), QStringLiteral("5.0 MB"));
    }
};
KORVEL_TEST_CLASS(UpdateDownloadTest);

#include "tst_update_download.moc"
