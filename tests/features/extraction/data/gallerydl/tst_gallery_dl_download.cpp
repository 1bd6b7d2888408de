#include "features/extraction/data/gallerydl/gallery_audio_extraction.h"
#include "features/extraction/data/gallerydl/gallery_direct_transfer.h"
#include "fake_gallery_tool.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using korvel::test::waitTask;

namespace {

QByteArray jpegBytes(int size) {
    QByteArray bytes(size, 'x');
    bytes[0] = char(0xFF);
    bytes[1] = char(0xD8);
    return bytes;
}

GalleryDlItem itemAt(int index, const QString& url) {
    GalleryDlItem item;
    item.index = index;
    item.url = url;
    item.extension = QStringLiteral("jpg");
    return item;
}

struct Recorded {
    QList<GalleryDlInterimEvent> events;
    QStringList published() const {
        QStringList paths;
        for (const auto& event : events) {
            if (const auto* p = std::get_if<GalleryDlOutputPublishing>(&event))
                paths << p->path + (p->itemIndex ? QStringLiteral("#%1").arg(*p->itemIndex) : QString());
        }
        return paths;
    }
    int progressCount() const {
        return int(std::count_if(events.begin(), events.end(),
                                 [](const auto& e) { return std::holds_alternative<GalleryDlProgressUpdate>(e); }));
    }
};

QString errorOf(const GalleryDlTerminalEvent& event) {
    const auto* error = std::get_if<GalleryDlDownloadError>(&event);
    return error ? error->message : QStringLiteral("<no error>");
}

QStringList filesOf(const GalleryDlTerminalEvent& event) {
    const auto* done = std::get_if<GalleryDlDownloadComplete>(&event);
    return done ? done->files : QStringList{QStringLiteral("<not complete: ") + errorOf(event) + QLatin1Char('>')};
}

} // namespace

class GalleryDlDownloadTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::LocalHttpServer m_server;
    std::mutex m_headersLock;
    QList<QMap<QString, QString>> m_seenHeaders;

    QString url(const QString& path) const { return m_server.baseUrl() + path; }
    QString out() const { return m_dir.filePath(QStringLiteral("out")); }

    QString script(const QString& name, const QString& body) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    std::shared_ptr<GalleryDlDataSource> source(std::optional<QString> tool,
                                                GalleryDlDataSource::TikTokInfoRefresher tiktok = {}) {
        GalleryDlDataSource::Options options;
        options.binaryPath = [tool] { return test::pathTask(tool); };
        options.privateFolder = m_dir.filePath(QStringLiteral("private"));
        options.tiktokInfoRefresher = std::move(tiktok);
        return std::make_shared<GalleryDlDataSource>(options);
    }

    GalleryDlDownloadRequest request(const QString& pageUrl, std::optional<QString> range = {}, int expected = 1) {
        GalleryDlDownloadRequest r;
        r.url = pageUrl;
        r.outputDir = out();
        r.outputFilename = QStringLiteral("d7_post");
        r.range = range;
        r.expectedItemCount = expected;
        return r;
    }

    GalleryDlTerminalEvent run(const std::shared_ptr<GalleryDlDataSource>& galleryDl, GalleryDlDownloadRequest r,
                               Recorded* recorded = nullptr) {
        GalleryDlEventSink sink = [recorded](const GalleryDlInterimEvent& e) {
            if (recorded)
                recorded->events << e;
        };
        return waitTask(galleryDl->downloadWithProgress(std::move(r), sink));
    }

    QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        auto& s = m_server.server();
        s.Get("/pic.jpg", [](const httplib::Request&, httplib::Response& res) {
            const QByteArray body = jpegBytes(300'000);
            res.set_content(body.toStdString(), "image/jpeg");
        });
        s.Get("/small.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(jpegBytes(1000).toStdString(), "image/jpeg");
        });
        s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html></html>", "text/html; charset=utf-8");
        });
        s.Get("/empty.jpg", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "image/jpeg"); });
        s.Get("/missing.jpg", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/hop.jpg", [this](const httplib::Request&, httplib::Response& res) {
            // Another origin: the same server under its other name.
            res.set_redirect(QStringLiteral("http://localhost:%1/seen.jpg").arg(m_server.port()).toStdString());
        });
        s.Get("/seen.jpg", [this](const httplib::Request& req, httplib::Response& res) {
            QMap<QString, QString> headers;
            for (const auto& [name, value] : req.headers)
                headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
            {
                std::lock_guard lock(m_headersLock);
                m_seenHeaders << headers;
            }
            res.set_content(jpegBytes(500).toStdString(), "image/jpeg");
        });
        m_server.start();
    }

    void init() {
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
    }

    // The real gallery-dl fetches a plain file URL into the staging folder,
    // and the file is moved into the download folder under the plan's stem.
    void realGalleryDlDownloadsAndPublishesFromStaging() {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("gallery-dl"));
        if (tool.isEmpty())
            QSKIP("gallery-dl is not installed");
        const auto galleryDl = source(tool);
        const GalleryDlTerminalEvent event = run(galleryDl, request(url("/small.jpg")));
        QCOMPARE(filesOf(event), QStringList{QDir(out()).filePath(QStringLiteral("d7_post.jpg"))});
        QCOMPARE(QFileInfo(QDir(out()).filePath(QStringLiteral("d7_post.jpg"))).size(), 1000);
        // The staging folder and gallery-dl's own sub-folder are gone.
        QCOMPARE(entries(out()), QStringList{QStringLiteral("d7_post.jpg")});

        // A second run of the same plan never replaces the first file.
        const GalleryDlTerminalEvent again = run(galleryDl, request(url("/small.jpg")));
        QCOMPARE(filesOf(again), QStringList{QDir(out()).filePath(QStringLiteral("d7_post (1).jpg"))});
    }

    void commandLineArguments() {
        GalleryDlDownloadRequest r = request(QStringLiteral("https://x.example/p"), std::nullopt, 2);
        r.imageOnly = true;
        r.speedLimitBytes = 0;
        QStringList args = GalleryDlDataSource::downloadArguments(r, QStringLiteral("/s"));
        QCOMPARE(args.mid(0, 4), (QStringList{"-d", "/s", "--filename", "d7_post_{num}.{extension}"}));
        QVERIFY(!args.contains(QStringLiteral("--limit-rate")));
        QVERIFY(!args.contains(QStringLiteral("--range")));
        QCOMPARE(args.at(args.indexOf(QStringLiteral("--filter")) + 1),
                 QStringLiteral("extension in ('jpg','jpeg','png','webp','gif','bmp','tiff','avif','heic')"));
        QCOMPARE(args.mid(args.size() - 4),
                 (QStringList{"--directory", "", "--", "https://x.example/p"}));

        r.range = QStringLiteral("3");
        r.speedLimitBytes = 5000;
        args = GalleryDlDataSource::downloadArguments(r, QStringLiteral("/s"));
        QCOMPARE(args.at(3), QStringLiteral("d7_post.{extension}"));
        QCOMPARE(args.at(args.indexOf(QStringLiteral("--range")) + 1), QStringLiteral("3"));
        QCOMPARE(args.at(args.indexOf(QStringLiteral("--limit-rate")) + 1), QStringLiteral("5000"));
    }

    // A run stopped by a cancel after it printed two finished files completes with them.
    void cancelledRunCompletesWithWhatItFinished() {
        const QString tool = script(QStringLiteral("gdl-hang"), QStringLiteral(R"(
while [ "$1" != "-d" ]; do shift; done
mkdir -p "$2"
printf a > "$2/one.jpg"; printf b > "$2/two.jpg"
echo "$2/one.jpg"; echo "$2/two.jpg"
exec sleep 600)"));
        const auto galleryDl = source(tool);
        GalleryDlDownloadRequest r = request(QStringLiteral("https://x.example/p"));
        const QString stem = r.outputFilename;
        auto task = galleryDl->downloadWithProgress(r, [](const GalleryDlInterimEvent&) {});
        std::optional<GalleryDlTerminalEvent> result;
        // The closure outlives its coroutine, which reads the captures after each resume.
        auto body = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
        auto runner = body();
        QTRY_VERIFY_WITH_TIMEOUT(QDir(out()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size() == 1,
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QDir(QDir(out()).filePath(GalleryDlDataSource::cliStagingName(
                                          GalleryDlDataSource::processKeyFor(r.url, stem, std::nullopt))))
                                         .exists(QStringLiteral("two.jpg")),
                                 20000);
        waitTask(galleryDl->cancelDownloadForPlan(stem, std::nullopt, r.url));
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QCOMPARE(filesOf(*result),
                 (QStringList{QDir(out()).filePath(QStringLiteral("one.jpg")), QDir(out()).filePath(QStringLiteral("two.jpg"))}));
        QCOMPARE(entries(out()), (QStringList{QStringLiteral("one.jpg"), QStringLiteral("two.jpg")}));
    }

    void failedRunTellsWhy_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("404 hint") << "echo '[downloader.http][error] HTTP Error 404: Not Found' >&2; exit 1"
                                  << "Content not found (404)";
        QTest::newRow("exit code") << "exit 4" << "Download failed (exit code: 4)";
        QTest::newRow("nothing downloaded") << "exit 0" << "No files were downloaded";
        QTest::newRow("skipped outside staging") << "echo '# /etc/hostname'; exit 0" << "No files were downloaded";
    }
    void failedRunTellsWhy() {
        QFETCH(QString, body);
        QFETCH(QString, message);
        const auto galleryDl = source(script(QStringLiteral("gdl-fail"), body));
        QCOMPARE(errorOf(run(galleryDl, request(QStringLiteral("https://x.example/p")))), message);
        // Nothing is left behind in the download folder.
        QCOMPARE(entries(out()), QStringList());
    }

    void missingToolAndTikTokNeverReachTheCommandLine() {
        QCOMPARE(errorOf(run(source(std::nullopt), request(QStringLiteral("https://x.example/p")))),
                 QStringLiteral("gallery-dl binary not found"));
        QCOMPARE(errorOf(run(source(std::nullopt), request(QStringLiteral("https://www.tiktok.com/@u/video/1")))),
                 QStringLiteral("TikTok direct media is unavailable"));
    }

    // A resolved item is fetched directly: progress, one publication, then completion.
    void resolvedItemIsFetchedDirectly() {
        const auto galleryDl = source(std::nullopt);
        const QString page = QStringLiteral("https://gallery.example/post/1");
        GalleryDlInfo info;
        info.url = page;
        info.items = {itemAt(1, url("/small.jpg")), itemAt(2, url("/pic.jpg"))};
        galleryDl->rememberResolvedInfo(page, info, std::nullopt);
        Recorded recorded;
        const GalleryDlTerminalEvent event = run(galleryDl, request(page, QStringLiteral("2")), &recorded);
        const QString expected = QDir(out()).filePath(QStringLiteral("d7_post.jpg"));
        QCOMPARE(filesOf(event), QStringList{expected});
        QCOMPARE(recorded.published(), QStringList{expected});
        QVERIFY(recorded.progressCount() >= 2);
        QVERIFY(recorded.progressCount() <= 101);
        QCOMPARE(QFileInfo(expected).size(), 300'000);
        // The private workspace is gone.
        QCOMPARE(entries(out()), QStringList{QStringLiteral("d7_post.jpg")});
    }

    void directFailuresFallBackWithTheirMessage_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("html") << "/page.html" << "Media server returned text/html instead of a file";
        QTest::newRow("empty") << "/empty.jpg" << "Media server returned no data";
        QTest::newRow("404") << "/missing.jpg" << "Media server returned HTTP 404";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x.jpg" << "Invalid resolved media URL";
    }
    // A TikTok item that fails directly, twice, ends with the direct error and never runs gallery-dl.
    void directFailuresFallBackWithTheirMessage() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        const QString page = QStringLiteral("https://www.tiktok.com/@u/video/1");
        GalleryDlInfo info;
        info.url = page;
        info.items = {itemAt(1, path.startsWith(QLatin1Char('/')) ? url(path) : path)};
        int refreshes = 0;
        const auto galleryDl = source(std::nullopt, [&refreshes, info](QString, std::optional<QString>) {
            ++refreshes;
            return [](GalleryDlInfo i) -> QCoro::Task<GalleryDlInfo> { co_return i; }(info);
        });
        galleryDl->rememberResolvedInfo(page, info, std::nullopt);
        QCOMPARE(errorOf(run(galleryDl, request(page, QStringLiteral("1")))), message);
        QCOMPARE(refreshes, 1);
        QCOMPARE(entries(out()), QStringList());
    }

    // Cookies and the referer stay with the origin they were meant for.
    void crossOriginRedirectDropsCredentials() {
        const QString jar = m_dir.filePath(QStringLiteral("jar.txt"));
        QFile file(jar);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret\n"
                   "localhost\tFALSE\t/\tFALSE\t0\tother\tvalue\n");
        file.close();
        const auto galleryDl = source(std::nullopt);
        const QString page = QStringLiteral("https://gallery.example/post/2");
        GalleryDlInfo info;
        info.url = page;
        info.items = {itemAt(1, url("/hop.jpg"))};
        info.items[0].headers = {{QStringLiteral("Authorization"), QStringLiteral("Bearer t")}};
        galleryDl->rememberResolvedInfo(page, info, std::nullopt);
        GalleryDlDownloadRequest r = request(page, QStringLiteral("1"));
        r.cookiesFile = jar;
        m_seenHeaders.clear();
        QCOMPARE(filesOf(run(galleryDl, r)).size(), 1);
        std::lock_guard lock(m_headersLock);
        QCOMPARE(m_seenHeaders.size(), 1);
        QVERIFY(!m_seenHeaders[0].contains(QStringLiteral("cookie")));
        QVERIFY(!m_seenHeaders[0].contains(QStringLiteral("referer")));
        QVERIFY(!m_seenHeaders[0].contains(QStringLiteral("authorization")));
    }

    // A browser collection fetches each chosen item and reports the item map.
    void browserBatchReportsItemMap() {
        const auto galleryDl = source(std::nullopt);
        const QString page = QStringLiteral("https://gallery.example/post/3");
        GalleryDlInfo info;
        info.url = page;
        info.items = {itemAt(1, url("/small.jpg")), itemAt(2, url("/missing.jpg")), itemAt(3, url("/small.jpg"))};
        galleryDl->rememberResolvedInfo(page, info, std::nullopt);
        Recorded recorded;
        const GalleryDlTerminalEvent event = run(galleryDl, request(page, QStringLiteral("all"), 3), &recorded);
        const auto* done = std::get_if<GalleryDlDownloadComplete>(&event);
        QVERIFY2(done, qPrintable(errorOf(event)));
        QCOMPARE(done->files, (QStringList{QDir(out()).filePath(QStringLiteral("d7_post_1.jpg")),
                                           QDir(out()).filePath(QStringLiteral("d7_post_3.jpg"))}));
        QCOMPARE(done->completedItems, (QList<int>{1, 3}));
        QCOMPARE(done->failedItems, (QList<int>{2}));
        QCOMPARE(done->expectedItemCount, 3);
        QCOMPARE(recorded.published(), (QStringList{QDir(out()).filePath(QStringLiteral("d7_post_1.jpg#1")),
                                                    QDir(out()).filePath(QStringLiteral("d7_post_3.jpg#3"))}));

        QCOMPARE(errorOf(run(galleryDl, request(page, QStringLiteral("browser-items:3,1"), 3))),
                 QStringLiteral("Downloaded 0/0 files"));
        QCOMPARE(errorOf(run(galleryDl, request(page, QStringLiteral("all"), 97))),
                 QStringLiteral("Browser media collection is no longer available"));
    }

    void cookieJarRules_data() {
        QTest::addColumn<QByteArray>("jar");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("header");
        const QByteArray head = "# Netscape HTTP Cookie File\n";
        QTest::newRow("exact host") << head + "a.example\tFALSE\t/\tFALSE\t0\tn\tv\n" << "https://a.example/x" << "n=v";
        QTest::newRow("no subdomain") << head + "a.example\tFALSE\t/\tFALSE\t0\tn\tv\n" << "https://s.a.example/x" << "";
        QTest::newRow("subdomain") << head + ".a.example\tTRUE\t/\tFALSE\t0\tn\tv\n" << "https://s.a.example/x" << "n=v";
        QTest::newRow("suffix only") << head + "a.example\tTRUE\t/\tFALSE\t0\tn\tv\n" << "https://ba.example/x" << "";
        QTest::newRow("path prefix") << head + "a.example\tFALSE\t/a\tFALSE\t0\tn\tv\n" << "https://a.example/a/b" << "n=v";
        QTest::newRow("path sibling") << head + "a.example\tFALSE\t/a\tFALSE\t0\tn\tv\n" << "https://a.example/ab" << "";
        QTest::newRow("secure over http") << head + "a.example\tFALSE\t/\tTRUE\t0\tn\tv\n" << "http://a.example/" << "";
        QTest::newRow("expired") << head + "a.example\tFALSE\t/\tFALSE\t5\tn\tv\n" << "https://a.example/" << "";
        QTest::newRow("longest path first")
            << head + "a.example\tFALSE\t/\tFALSE\t0\tr\t1\na.example\tFALSE\t/a\tFALSE\t0\ts\t2\n"
            << "https://a.example/a" << "s=2; r=1";
        QTest::newRow("httponly line") << head + "#HttpOnly_a.example\tFALSE\t/\tFALSE\t0\tn\tv\n"
                                       << "https://a.example/" << "n=v";
        QTest::newRow("crlf header") << QByteArray("# Netscape HTTP Cookie File\r\na.example\tFALSE\t/\tFALSE\t0\tn\tv\n")
                                     << "https://a.example/" << "Invalid cookie jar";
        QTest::newRow("six fields") << head + "a.example\tFALSE\t/\tFALSE\t0\tn\tv\na.example\tFALSE\t/\tFALSE\t0\tn\n"
                                    << "https://a.example/" << "Invalid cookie jar";
        QTest::newRow("bad name") << head + "a.example\tFALSE\t/\tFALSE\t0\tn m\tv\n" << "https://a.example/"
                                  << "Invalid cookie jar";
    }
    void cookieJarRules() {
        QFETCH(QByteArray, jar);
        QFETCH(QString, url);
        QFETCH(QString, header);
        const QString path = m_dir.filePath(QStringLiteral("rules.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(jar);
        file.close();
        QString got;
        try {
            got = galleryCookieHeaderFor(QUrl(url), path, 1000).value_or(QString());
        } catch (const DirectDownloadException& e) {
            got = e.message();
        }
        QCOMPARE(got, header);
    }

    void publicationNeverReplaces() {
        for (const char* name : {"a.jpg", "a (1).jpg", "source.jpg"}) {
            QFile file(QDir(out()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
        const QString landed = waitTask(publishGalleryMedia(QDir(out()).filePath(QStringLiteral("source.jpg")),
                                                            QDir(out()).filePath(QStringLiteral("a.jpg"))));
        QCOMPARE(landed, QDir(out()).filePath(QStringLiteral("a (2).jpg")));
        QFile a(QDir(out()).filePath(QStringLiteral("a.jpg")));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("a.jpg"));
    }

    void safeExtension_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        QTest::newRow("upper") << "JPG" << "jpg";
        QTest::newRow("dot") << ".webp" << "webp";
        QTest::newRow("nine") << "abcdefghi" << "bin";
        QTest::newRow("punctuation") << "j/pg" << "bin";
        QTest::newRow("empty") << "" << "bin";
    }
    void safeExtension() {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(gallerySafeExtension(text), safe);
    }

    void audioArguments_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<QStringList>("codec");
        QTest::newRow("mp3 best") << "mp3" << 0 << QStringList{"-c:a", "libmp3lame", "-q:a", "0"};
        QTest::newRow("mp3 192") << "mp3" << 192 << QStringList{"-c:a", "libmp3lame", "-b:a", "192k"};
        QTest::newRow("opus no rate") << "opus" << 0 << QStringList{"-c:a", "libopus"};
        QTest::newRow("m4a") << "m4a" << 0 << QStringList{"-c:a", "aac", "-movflags", "+faststart"};
        QTest::newRow("m4a 128") << "m4a" << 128 << QStringList{"-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart"};
        QTest::newRow("wav") << "wav" << 320 << QStringList{"-c:a", "pcm_s16le"};
        QTest::newRow("other") << "ogg" << 320 << QStringList{"-c:a", "copy"};
    }
    void audioArguments() {
        QFETCH(QString, format);
        QFETCH(int, bitrate);
        QFETCH(QStringList, codec);
        const std::optional<int> rate = bitrate ? std::optional<int>(bitrate) : std::nullopt;
        QCOMPARE(galleryAudioExtractionArgs(rate, format, "in", "out"),
                 QStringList({"-y", "-i", "in", "-map", "0:a:0", "-vn"}) + codec + QStringList{"out"});
    }

    // A failed extraction keeps the unfinished files; the retry converts them
    // without downloading and reports every audio file of the download.
    void audioExtractionResumesFromItsRecord() {
        const QString ffmpeg = script(QStringLiteral("ffmpeg-fake"), QStringLiteral(R"(
in="$3"; for last; do :; done
case "$in" in *two*) [ -e "$(dirname "$in")/.allow" ] || { echo 'broken input' >&2; exit 1; } ;; esac
cp "$in" "$last")"));
        QStringList files;
        for (const char* name : {"one.m4a", "two.m4a", "three.m4a"}) {
            files << QDir(out()).filePath(QString::fromLatin1(name));
            QFile file(files.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
        auto recoveries = std::make_shared<GalleryAudioRecoveries>();
        auto registry = std::make_shared<GalleryTransferRegistry>();
        GalleryAudioCompletion completion;
        completion.format = QStringLiteral("MP3");
        completion.ffmpegPath = ffmpeg;
        completion.files = files;
        completion.recoveryKey = QStringLiteral("k");
        const GalleryDlTerminalEvent failed = waitTask(completeWithOptionalAudioExtraction(completion, recoveries, registry));
        QCOMPARE(errorOf(failed), QStringLiteral("Audio extraction failed: broken input"));
        QVERIFY(!QFile::exists(files[0]));
        QVERIFY(QFile::exists(files[1]));

        QFile(QDir(out()).filePath(QStringLiteral(".allow"))).open(QIODevice::WriteOnly);
        const auto record = recoveries->take(QStringLiteral("k"));
        QVERIFY(record);
        QCOMPARE(record->sourcePaths, files.mid(1));
        QCOMPARE(record->convertedPaths, QStringList{QDir(out()).filePath(QStringLiteral("one.mp3"))});
        completion.files = record->sourcePaths;
        completion.previouslyConvertedPaths = record->convertedPaths;
        const GalleryDlTerminalEvent done = waitTask(completeWithOptionalAudioExtraction(completion, recoveries, registry));
        QCOMPARE(filesOf(done), (QStringList{QDir(out()).filePath(QStringLiteral("one.mp3")),
                                             QDir(out()).filePath(QStringLiteral("two.mp3")),
                                             QDir(out()).filePath(QStringLiteral("three.mp3"))}));
        QCOMPARE(recoveries->size(), 0);
    }

    void audioRecordsAreBounded() {
        GalleryAudioRecoveries recoveries;
        const QString source = QDir(out()).filePath(QStringLiteral("kept.m4a"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        for (int i = 0; i <= GalleryAudioRecoveries::kMaxRecords; ++i)
            recoveries.remember(QString::number(i), {}, {source});
        QCOMPARE(recoveries.size(), GalleryAudioRecoveries::kMaxRecords);
        QVERIFY(!recoveries.take(QStringLiteral("0")));
        QVERIFY(recoveries.take(QStringLiteral("64")));
    }
};

KORVEL_TEST_CLASS(GalleryDlDownloadTest);
#include "tst_gallery_dl_download.moc"
