#include "../../../downloads/domain/enum_compare.h"
#include "end_to_end_fixture.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "gated_route.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

class StartDownloadEndToEndTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_media;
    QByteArray m_clip;
    LocalHttpServer m_server;
    std::unique_ptr<GatedRoute> m_held;

    QString url(const char* path) const { return m_server.baseUrl() + QString::fromLatin1(path); }

private Q_SLOTS:
    void initTestCase() {
        m_clip = makeClip(m_media.path());
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the test clip");
        const auto clip = serveClip(m_server, m_clip);
        m_server.server().Get("/broken.mp4", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        m_server.server().Get("/forbidden.mp4", [](const httplib::Request&, httplib::Response& res) {
            res.status = 403;
            res.set_content("no", "text/plain");
        });
        // Many copies of the clip's bytes, so the transfer reports progress many times.
        std::string copies;
        for (int i = 0; i < 24; ++i) {
            copies.append(*clip);
        }
        m_held = std::make_unique<GatedRoute>(m_server, "/held.mp4", std::move(copies));
        m_server.start();
    }

    // The first complete download from a URL to a file: the row goes pending,
    // downloading, completed; the file carries its label; nothing of the run
    // is left behind; a second start never replaces the first file.
    void downloadsAClipToCompletion() {
        EndToEnd e;
        const auto started = e.start(url("/clip.mp4"));
        QVERIFY2(started.isSuccess(), qPrintable(errorText(started.exceptionOrNull())));
        const DownloadEntity created = started.dataOrThrow();
        KORVEL_COMPARE_ENUM(created.status, DownloadStatus::pending);
        QCOMPARE(created.filename, QStringLiteral("Title [720p].mp4"));

        const DownloadEntity done = e.settled(created.id);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        const QString path = QDir(e.run.saveFolder).filePath(QStringLiteral("Title [720p].mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_clip);
        QCOMPARE(done.filename, QStringLiteral("Title [720p].mp4"));
        QCOMPARE(done.downloadedBytes, qint64(m_clip.size()));
        QCOMPARE(done.totalBytes, qint64(m_clip.size()));
        // The run retires its workspace right after the row completes.
        QTRY_VERIFY(!e.run.row(created.id).tempDirPath);
        QCOMPARE(QDir(e.source->workspaces().root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!e.run.repository->statusWrites.isEmpty());
        QCOMPARE(e.run.repository->statusWrites.first().first, created.id);
        KORVEL_COMPARE_ENUM(e.run.repository->statusWrites.first().second, DownloadStatus::downloading);

        const auto second = e.start(url("/clip.mp4"));
        QVERIFY(second.isSuccess());
        QCOMPARE(second.dataOrThrow().filename, QStringLiteral("Title [720p] (1).mp4"));
        KORVEL_COMPARE_ENUM(e.settled(second.dataOrThrow().id).status, DownloadStatus::completed);
        QVERIFY(QFileInfo::exists(QDir(e.run.saveFolder).filePath(QStringLiteral("Title [720p] (1).mp4"))));
        QCOMPARE(QFileInfo(path).size(), qint64(m_clip.size()));
    }

    void storesTheServersRefusal_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::newRow("500") << "/broken.mp4"
                             << "serverError:";
        QTest::newRow("403") << "/forbidden.mp4"
                             << "accessDenied:";
    }
    void storesTheServersRefusal() {
        QFETCH(QString, path);
        QFETCH(QString, code);
        EndToEnd e;
        const auto started = e.start(m_server.baseUrl() + path);
        QVERIFY(started.isSuccess());
        const DownloadEntity failed = e.settled(started.dataOrThrow().id);
        KORVEL_COMPARE_ENUM(failed.status, DownloadStatus::failed);
        QVERIFY2(failed.errorMessage.value_or(QString()).startsWith(code),
                 qPrintable(failed.errorMessage.value_or(QString())));
        QVERIFY(QDir(e.run.saveFolder).isEmpty());
    }

    // Progress reaches the row at most once a second of the run's clock, the
    // burst of samples at the transfer's end too; the completed row holds
    // the final count.
    void throttlesProgressWrites() {
        const auto clock = std::make_shared<ManualClock>();
        EndToEnd e(clock);
        m_held->close();
        const auto started = e.start(url("/held.mp4"));
        QVERIFY(started.isSuccess());
        const qint64 id = started.dataOrThrow().id;
        // The transfer stops at the body's middle, the clock standing still:
        // of the samples that came, only the first reached the row.
        const auto& writes = e.run.repository->progressWrites;
        const auto laterSampleSeen = [&] {
            const auto live = e.run.registry->snapshotFor(id);
            return live && !writes.isEmpty() && live->downloadedBytes > writes.first().downloadedBytes;
        };
        QTRY_VERIFY_WITH_TIMEOUT(m_held->holding() && laterSampleSeen(), 60000);
        QCOMPARE(writes.size(), 1);
        clock->advance(std::chrono::seconds(1));
        m_held->open();
        const DownloadEntity done = e.settled(id);
        KORVEL_COMPARE_ENUM(done.status, DownloadStatus::completed);
        QVERIFY(writes.size() >= 2);
        for (int i = 1; i < writes.size(); ++i)
            QVERIFY2(writes.at(i).atMs - writes.at(i - 1).atMs >= 1000,
                     qPrintable(QStringLiteral("write %1 came %2 ms after the one before")
                                    .arg(i)
                                    .arg(writes.at(i).atMs - writes.at(i - 1).atMs)));
        QVERIFY(done.totalBytes > 0);
        QCOMPARE(done.downloadedBytes, done.totalBytes);
    }

    // A template that names other folders still leaves its file in the save folder.
    void hostileTemplateStaysInTheSaveFolder() {
        EndToEnd e;
        auto request = clipRequest(url("/clip.mp4"), e.run.saveFolder);
        request.filenameTemplate = QStringLiteral("../../%(title)s.%(ext)s");
        const auto started = waitTask(e.run.useCase()->start(request));
        QVERIFY(started.isSuccess());
        const auto done = e.settled(started.dataOrThrow().id);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        const auto filter = QDir::Files | QDir::Hidden;
        QCOMPARE(QDir(e.run.saveFolder).entryList(filter), QStringList{done.filename});
        // The folders the template climbs to are shared with other programs,
        // so only the download's own name counts there.
        const QDir runDir(e.run.dir.path());
        QVERIFY(!QFileInfo::exists(runDir.filePath(done.filename)));
        QVERIFY(!QFileInfo::exists(QDir(runDir.filePath(QStringLiteral(".."))).filePath(done.filename)));
    }
};

KORVEL_TEST_CLASS(StartDownloadEndToEndTest);
#include "tst_start_download_end_to_end.moc"
