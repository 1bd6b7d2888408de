/*
 * Takes downloads started on the home page through to their stored executions, once to a finished
 * file and once to a refusal. In the first case the runner prepares the stored item, and the
 * item's download_id leads to the download row that must end as completed. Extraction is
 * redirected to a loopback server holding a clip made with ffmpeg, while the stored item keeps its
 * YouTube address. initTestCase prepares the clip and the server for the whole class.
 */
#include "core/utils/files/file_utils.h"
#include "execution_road.h"
#include "support/local_http_server.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Eleven characters, the length of a YouTube video id. The tests also use it as the key that finds
// the stored item.
const QString kHeaderVideoId = u"hdrClip0001"_s;

QString headerWatchUrl() {
    return u"https://www.youtube.com/watch?v="_s + kHeaderVideoId;
}

} // namespace

class HomeHeaderExecutionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_xdg;
    QTemporaryDir m_media;
    LocalHttpServer m_server;

    // The path has to match the route registered in initTestCase.
    QString clipUrl() const { return m_server.baseUrl() + u"/header-clip.mp4"_s; }

private Q_SLOTS:
    void initTestCase() {
        test::isolateXdgFolders(m_xdg.path());
        const QByteArray clip = makeClip(m_media.path(), 2);
        // QtTest runs no test function after initTestCase fails, so a missing clip is reported
        // here and not as a long timeout later.
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the test clip");
        // Shared ownership keeps the bytes alive for the handler, which answers requests long
        // after this function has returned.
        const auto bytes = std::make_shared<std::string>(clip.toStdString());
        m_server.server().Get("/header-clip.mp4", [bytes](const httplib::Request&, httplib::Response& res) {
            res.set_content(*bytes, "video/mp4");
        });
        m_server.start();
    }

    // The folder the header admitted is the one the file lands in, even when
    // the setting moves on while the execution extracts its item.
    void aHeaderStartOfOneVideoEndsAsAFile_data() {
        QTest::addColumn<bool>("settingMovesOn");
        QTest::newRow("the setting as it was") << false;
        QTest::newRow("the setting changed before the start") << true;
    }
    // A YouTube link typed into the header in automatic mode is stored as a
    // one-item "hero-" execution, prepared by the runner and downloaded by the
    // real yt-dlp; the site is the loopback server, which serves its video.
    void aHeaderStartOfOneVideoEndsAsAFile() {
        QFETCH(bool, settingMovesOn);
        const QString served = clipUrl();
        QTemporaryDir later;
        QVERIFY(later.isValid());
        // The patch below is passed to the constructor of road, before the HomeRoad exists, so it
        // captures this pointer by reference and the pointer is filled in afterwards. It must be
        // set before a start, because extraction dereferences it. The locals captured here are
        // declared above road and so outlive it.
        HomeRoad* home = nullptr;
        ExecutionRoad road({}, [&](FakeIntakePorts& s) {
            // The original is copied out first, since the replacement ends by calling it. Calling
            // through the port again would recurse.
            const auto site = s.extractVideoInfo;
            s.extractVideoInfo = [&, site](ExtractionRequest request) {
                if (request.url == headerWatchUrl())
                    request.url = served;
                // Changed from inside the extraction, so code that read the setting only after
                // this point would save into the later folder.
                if (settingMovesOn)
                    home->settings.downloadPath = later.path();
                return site(std::move(request));
            };
        });
        home = road.road.get();
        road.road->controller->setUrlText(headerWatchUrl());

        waitTask(road.road->controller->startDownloadFromHeader());
        const QString id = road.scalar(u"SELECT id FROM playlist_execution_sessions"_s).toText();
        QVERIFY2(id.startsWith(u"hero-"_s), qPrintable(id));
        QCOMPARE(road.session(u"source_kind"_s, id), u"single_media"_s);
        QCOMPARE(road.session(u"history_projection"_s, id), u"item"_s);
        QCOMPARE(road.session(u"destination_path"_s, id), road.road->downloadFolder);
        // The redirect altered only the request's own copy, so the item still holds the address
        // that was typed.
        QCOMPARE(road.item(u"raw_url"_s, id, kHeaderVideoId), headerWatchUrl());
        QCOMPARE(road.notices->toastKeys(), QStringList{u"mixedBatch.addedToHistory"_s});
        QCOMPARE(road.notices->toasts.first().arguments.value(u"count"_s), u"1"_s);
        QVERIFY(road.road->prompter->toasts.isEmpty());

        // Either outcome ends the wait. A preparation that fails is thus reported with its message
        // right away and not after 180 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!road.item(u"download_id"_s, id, kHeaderVideoId).isEmpty() ||
                                     !road.item(u"error_message"_s, id, kHeaderVideoId).isEmpty(),
                                 180000);
        QVERIFY2(road.preparationErrors.isEmpty(), qPrintable(road.preparationErrors.join(u", "_s)));
        const QString linked = road.item(u"download_id"_s, id, kHeaderVideoId);
        QVERIFY2(!linked.isEmpty(), qPrintable(road.item(u"error_message"_s, id, kHeaderVideoId)));
        DownloadEntity done;
        // The lambda is evaluated anew on each try and reads fresh rows. A failed download also
        // ends the wait, and done is copied before the status is judged, so the check below can
        // print the row's error message.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const DownloadEntity& row : road.road->rows()) {
                    if (QString::number(row.id) == linked) {
                        done = row;
                        return row.status == DownloadStatus::completed || row.status == DownloadStatus::failed;
                    }
                }
                return false;
            }(),
            180000);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        QCOMPARE(QDir::cleanPath(done.savePath), QDir::cleanPath(road.road->downloadFolder));
        QVERIFY(QFileInfo::exists(QDir(done.savePath).filePath(done.filename)));
        // Says little in the row where the setting stays. In the other it proves that no file
        // followed the new setting.
        QVERIFY(QDir(later.path()).isEmpty());
    }

    // A library folder asked for inside a "folder" that is a file is refused
    // before anything is stored, and the user is told the folder is a file.
    void aDestinationThatIsAFileStoresNothing() {
        // Declared before road, whose patch hands out its services, and bound afterwards, because
        // the database it needs belongs to road.
        LibraryStandIn library;
        ExecutionRoad road({}, [&library](FakeIntakePorts& s) { s.library = library.services; });
        library.bind(road.road->run.database);
        const QString file = QDir(library.root.path()).filePath(u"not-a-folder"_s);
        QFile touch(file);
        QVERIFY(touch.open(QIODevice::WriteOnly));
        touch.close();
        // With a plain file as the library root, no folder can be made inside it.
        library.libraryRoot = file;

        SourceSelectedEntry entry;
        entry.key = {VideoPlatform::youtube, kHeaderVideoId};
        entry.url = headerWatchUrl();
        entry.canonicalUrl = entry.url;
        entry.stableIdentity = true;
        SourceBrowseDownloadSubmission submission;
        submission.result.platform = VideoPlatform::youtube;
        submission.result.kind = SourceKind::fixedCollection;
        submission.result.sourceUrl = u"https://www.youtube.com/playlist?list=PLfile"_s;
        submission.result.title = u"Talks"_s;
        submission.selection = {entry};
        submission.preset = videoPreset();
        submission.createFolder = true;

        QVERIFY(!waitTask(road.runner->acceptSourceBrowseExecution(submission)));
        QCOMPARE(road.notices->toastKeys(), QStringList{u"home.saveFolderNotAFolder"_s});
        QVERIFY(road.road->prompter->toasts.isEmpty());
        // Both tables are counted, so an item stored without its session would be noticed too.
        QCOMPARE(road.scalar(u"SELECT COUNT(*) FROM playlist_execution_sessions"_s).toInt(), 0);
        QCOMPARE(road.scalar(u"SELECT COUNT(*) FROM playlist_execution_items"_s).toInt(), 0);
        QVERIFY(road.extracted.isEmpty());
    }
};

KORVEL_TEST_CLASS(HomeHeaderExecutionTest);

#include "tst_header_execution.moc"
