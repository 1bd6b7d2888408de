/*
 * Drives downloads from pasted text to finished files, against a local HTTP server that serves a
 * short clip made once for the whole class. Each test builds its own HomeRoad, feeds text to its
 * controller and then polls the download rows until they settle, since the work outlives the
 * awaited start call. Results are checked from several sides: the stored row, the files on disk,
 * the notices shown and, for cookies, what the server recorded. The server's handlers run on its
 * own threads, so what they share with the tests is guarded by a mutex.
 */
#include "core/providers/app/app_providers.h"
#include "home_real_road.h"
#include "notifier_fixture.h"
#include "support/test_files.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QMutex>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// What the server saw of one request for the cookie clip.
struct CookieHit {
    QString cookieHeader;
    int leaseFiles = 0;
};

// Stays at zero seconds with no streams when ffprobe gives no usable output, so a failed probe
// fails the caller's checks.
struct Probe {
    double seconds = 0;
    QStringList streams;
};

Probe probe(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration:stream=codec_type"_s,
                                  u"-of"_s, u"json"_s, path});
    ffprobe.waitForFinished(60000);
    const QJsonObject json = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    Probe result;
    result.seconds = json.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble();
    for (const auto& stream : json.value(u"streams"_s).toArray()) {
        result.streams.append(stream.toObject().value(u"codec_type"_s).toString());
    }
    return result;
}

} // namespace

class HomeDownloadEndToEndTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_xdg;
    QTemporaryDir m_media;
    QByteArray m_clip;
    LocalHttpServer m_server;

    QString m_leaseFolderSeen;
    // Guards both m_leaseFolderSeen, which a test writes and the cookie handler reads, and
    // m_cookieHits, which go the other way.
    QMutex m_hitsLock;
    QList<CookieHit> m_cookieHits;

    QString url(const char* path) const { return m_server.baseUrl() + QString::fromLatin1(path); }
    // Returns a copy taken under the lock, so the caller can walk it while the server may still be
    // appending.
    QList<CookieHit> cookieHits() {
        QMutexLocker locker(&m_hitsLock);
        return m_cookieHits;
    }

private Q_SLOTS:
    void initTestCase() {
        test::isolateXdgFolders(m_xdg.path());
        m_clip = makeClip(m_media.path(), 5);
        // A failure here in initTestCase makes Qt Test skip the test functions, so none runs
        // against an empty clip.
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the test clip");
        // The handlers capture this pointer by value: they share one buffer, which lives as long
        // as any of them.
        const auto clip = std::make_shared<std::string>(m_clip.toStdString());
        for (const char* path : {"/clip.mp4", "/second.mp4"}) {
            m_server.server().Get(path, [clip](const httplib::Request&, httplib::Response& res) {
                res.set_content(*clip, "video/mp4");
            });
        }
        // Notes what each request carried and whether a lease was on disk then.
        m_server.server().Get("/cookie-clip.mp4", [this, clip](const httplib::Request& req, httplib::Response& res) {
            QMutexLocker locker(&m_hitsLock);
            CookieHit hit;
            hit.cookieHeader = QString::fromStdString(req.get_header_value("Cookie"));
            // Counted while the request is being served, because a lease that is removed after the
            // run could not be seen later. Hidden files count too, so a dot-named lease is not
            // missed.
            hit.leaseFiles = int(QDir(m_leaseFolderSeen).entryList(QDir::Files | QDir::Hidden).size());
            m_cookieHits.append(hit);
            res.set_content(*clip, "video/mp4");
        });
        m_server.server().Get("/missing.mp4", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        m_server.start();
    }

    // From the pasted URL to the file in the download folder.
    void pastedUrlBecomesAFile() {
        HomeRoad road;
        // The words and spaces around the link check that only the URL is taken out of the pasted
        // text.
        road.controller->setUrlText(u"  look: "_s + url("/clip.mp4") + u" "_s);
        waitTask(road.controller->startDownloadFromHeader());
        QCOMPARE(road.controller->urlText(), url("/clip.mp4"));

        DownloadEntity done;
        // The lambda runs again on each poll and keeps the latest row in `done` for the checks
        // below. It also stops on a failed row, so a failure reports its error message at once
        // instead of using up the three minutes.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto row = road.rowFor(url("/clip.mp4"));
                done = row.value_or(DownloadEntity{});
                return row && (row->status == DownloadStatus::completed || row->status == DownloadStatus::failed);
            }(),
            180000);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        QCOMPARE(done.savePath, road.downloadFolder);
        const QString file = QDir(road.downloadFolder).filePath(done.filename);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(QFileInfo(file).size(), done.downloadedBytes);
        const Probe probed = probe(file);
        // The clip was made 5 seconds long; re-muxing may shift that slightly, so 4.8 passes while
        // a truncated 4.5 does not.
        QVERIFY2(qAbs(probed.seconds - 5.0) < 0.3, qPrintable(QString::number(probed.seconds)));
        QVERIFY(probed.streams.contains(u"video"_s));
        QVERIFY(probed.streams.contains(u"audio"_s));
        QVERIFY(road.notices->toastKeys().contains(u"home.downloadStarted"_s));
        // The preset's start offers its "Edit"; the plain toasts are the road's.
        QCOMPARE(road.prompter->toastKeys(), QStringList{u"home.autoDownloadingByPreset"_s});
        // The field is emptied once its URL has started.
        QVERIFY(road.controller->urlText().isEmpty());
        QVERIFY(!road.controller->isBusy());
    }

    void theCookieLeaseLivesForTheRun_data() {
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QString>("header");
        // The last two tab-separated fields, session and abc, are the name and value expected back
        // as "session=abc".
        QTest::newRow("signed in") << u"# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tsession\tabc\n"_s
                                   << u"session=abc"_s;
        QTest::newRow("blank") << u"  \n "_s << QString();
    }

    // The web view's cookies reach the extraction and the download through
    // one lease file each, on disk while yt-dlp asks and gone once the run
    // has ended; blank cookies make no file and send no cookie.
    void theCookieLeaseLivesForTheRun() {
        QFETCH(QString, cookies);
        QFETCH(QString, header);
        HomeRoad road({}, cookies);
        {
            // Both data rows run on the same test object, so hits left from "signed in" would be
            // compared with the empty header of "blank". The folder is set before the start, as
            // each HomeRoad brings its own.
            QMutexLocker locker(&m_hitsLock);
            m_cookieHits.clear();
            m_leaseFolderSeen = road.leaseFolder;
        }
        const QString clip = url("/cookie-clip.mp4");
        road.controller->setUrlText(clip);
        waitTask(road.controller->startDownloadFromHeader());
        const auto settled = [&road, &clip] {
            const auto row = road.rowFor(clip);
            return row && (row->status == DownloadStatus::completed || row->status == DownloadStatus::failed);
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 180000);
        const DownloadEntity done = *road.rowFor(clip);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        const QList<CookieHit> hits = cookieHits();
        // Without this the loop below would pass with no request seen at all.
        QVERIFY(!hits.isEmpty());
        for (const CookieHit& hit : hits) {
            QCOMPARE(hit.cookieHeader, header);
            // Holds both ways: with cookies at least one lease exists during every request, and
            // with blank cookies none does.
            QCOMPARE(hit.leaseFiles > 0, !header.isEmpty());
        }
        // Polled, since the row can settle before the lease is removed.
        QTRY_VERIFY_WITH_TIMEOUT(road.leaseFiles().isEmpty(), 30000);
    }

    // A link that answers 404 leaves a failed row named from the URL.
    void missingUrlLeavesAFailedRow() {
        HomeRoad road;
        road.controller->setUrlText(url("/missing.mp4"));
        waitTask(road.controller->startDownloadFromHeader());
        // Waits only for the row to appear; the status is then checked without another wait, so
        // the row has to arrive already failed.
        QTRY_VERIFY_WITH_TIMEOUT(road.rowFor(url("/missing.mp4")).has_value(), 120000);
        const DownloadEntity failed = *road.rowFor(url("/missing.mp4"));
        QVERIFY(failed.status == DownloadStatus::failed);
        QVERIFY2(failed.filename.endsWith(u".url"_s), qPrintable(failed.filename));
        QVERIFY2(failed.filename.contains(u"missing.mp4"_s), qPrintable(failed.filename));
        QVERIFY(!road.notices->toastKeys().contains(u"home.downloadStarted"_s));
        QVERIFY(road.prompter->toasts.isEmpty());
        QTRY_VERIFY(!road.controller->isBusy());
        QVERIFY(QDir(road.downloadFolder).entryList(QDir::Files).isEmpty());
    }

    // Two URLs on two lines open the batch import with both, and the batch
    // downloads both into one group with a summary.
    void twoLinesRunAsOneBatch() {
        HomeRoad road;
        const QString text = url("/clip.mp4") + u"\n"_s + url("/second.mp4");
        road.controller->setUrlText(text);
        waitTask(road.controller->startDownloadFromHeader());
        QCOMPARE(road.prompter->batchImports, QStringList{text});
        // The two lines only open the import; nothing is queued until the test itself calls
        // handleBatchDownload, standing in for the confirmed import.
        QVERIFY(road.rows().isEmpty());

        waitTask(road.controller->handleBatchDownload({url("/clip.mp4"), url("/second.mp4")}));
        QCOMPARE(road.prompter->summaries.size(), 1);
        QCOMPARE(road.prompter->summaries.first().key, u"playlist.batchSummary"_s);
        QCOMPARE(road.prompter->summaries.first().arguments.value(u"started"_s), u"2"_s);
        QVERIFY(road.prompter->summaries.first().kind == ToastKind::success);
        const auto bothCompleted = [&road] {
            const DownloadRecords rows = road.rows();
            // The size check comes first because all_of is true for an empty list and would also
            // accept a single finished row.
            return rows.size() == 2 && std::all_of(rows.cbegin(), rows.cend(), [](const DownloadEntity& row) {
                       return row.status == DownloadStatus::completed;
                   });
        };
        QTRY_VERIFY_WITH_TIMEOUT(bothCompleted(), 180000);
        // Both URLs serve the same bytes, so two files show that neither download replaced the
        // other.
        QCOMPARE(QDir(road.downloadFolder).entryList(QDir::Files).size(), 2);
        QVERIFY(!road.downloads->state().activePlaylist->isActive);
    }
};

KORVEL_TEST_CLASS(HomeDownloadEndToEndTest);
#include "tst_home_download_end_to_end.moc"
