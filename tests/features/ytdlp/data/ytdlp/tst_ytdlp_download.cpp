/*
 * Runs real yt-dlp downloads and extractions against a local HTTP server and checks what is
 * published, what is reported and what is left behind. initTestCase makes the media with ffmpeg
 * and sets up the routes once; each case then builds its own fixture, sends a request with a
 * download id, and drains the event stream to its end. Cases that must act in the middle of a run
 * use /slow.mp4, which stops halfway until a latch opens. They wait for a first progress event,
 * act by download id, and then drain the rest. The latch and the transfer counter are shared
 * between the test and the server's threads.
 */
#include "core/platform/monotonic_clock.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/url/platform_detector.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_latch.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"
#include "ytdlp_required_parts.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <httplib.h>
#include <sys/stat.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;

namespace {
// Hidden entries are included because the private folders begin with a dot; without them an
// emptiness check would overlook such a leftover.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class YtDlpDownloadTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_media;
    // The bytes served as /clip.mp4, kept so that a published file can be compared with them in
    // full.
    QByteArray m_clip;
    LocalHttpServer m_server;
    // Counts the range requests made for /slow.mp4. It is not reset between cases, so a case has
    // to compare the values before and after. Atomic because server threads raise it while the
    // test reads it.
    std::atomic<int> m_slowTransfers{0};
    std::mutex m_holdMutex;
    // The latch that new slow transfers wait on. It is shared so that a transfer can go on using
    // the one it took after the member has been replaced.
    std::shared_ptr<TestLatch> m_hold = std::make_shared<TestLatch>();

    // Hands out a copy taken under the lock, so a request keeps the latch that was current when it
    // arrived.
    std::shared_ptr<TestLatch> currentHold() {
        const std::lock_guard lock(m_holdMutex);
        return m_hold;
    }
    // Lets every held transfer go on; later transfers hold again.
    void releaseHeldTransfers() {
        // Opening and replacing happen under one lock. Between the two steps a new transfer could
        // otherwise pick up the latch just opened and run through without stopping.
        const std::lock_guard lock(m_holdMutex);
        m_hold->open();
        m_hold = std::make_shared<TestLatch>();
    }

    QString url(const char* path) const { return m_server.baseUrl() + QString::fromLatin1(path); }

private Q_SLOTS:
    // Qt Test runs this after each case and each data row, also when one fails, so a transfer
    // still held does not block a server thread into the next one.
    void cleanup() { releaseHeldTransfers(); }

    void initTestCase() {
        m_clip = makeClip(m_media.path());
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the test clip");
        // A local copy for the handler to capture by value, so the server thread does not read the
        // member.
        const QByteArray clip = m_clip;
        m_server.server().Get("/clip.mp4", [clip](const httplib::Request&, httplib::Response& res) {
            // An old date on purpose: downloadsAndPublishesWithoutReplacing checks that the
            // published file does not take it over.
            res.set_header("Last-Modified", "Mon, 01 Jan 2001 00:00:00 GMT");
            res.set_content(clip.toStdString(), "video/mp4");
        });
        m_server.server().Get("/missing.mp4", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        // A larger body whose transfer sends its first half and then holds
        // until the test releases it, so a run is surely still transferring
        // while the test acts on it.
        auto slow = std::make_shared<std::string>();
        // Forty copies of the clip back to back; pauseAndResumeKeepOneTransfer checks the
        // published size against this same factor.
        for (int i = 0; i < 40; ++i) {
            slow->append(clip.toStdString());
        }
        m_server.server().Get("/slow.mp4", [this, slow](const httplib::Request& req, httplib::Response& res) {
            // Transfers ask for byte ranges (chunked HTTP); the extractor's probe does not.
            std::shared_ptr<TestLatch> hold;
            if (req.has_header("Range")) {
                ++m_slowTransfers;
                hold = currentHold();
            }
            clampRangesToBody(req, slow->size());
            res.set_content_provider(slow->size(), "video/mp4",
                                     [slow, hold](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // The position is checked before each piece, so the
                                         // transfer stops at the first piece that starts in the
                                         // second half. The wait goes on only while the client can
                                         // still be written to; a cancelled run therefore does not
                                         // need the latch to open.
                                         if (hold && offset >= slow->size() / 2) {
                                             hold->waitWhile([&sink] { return sink.is_writable(); });
                                         }
                                         // Sends at most 16384 bytes and may send less than was
                                         // asked for. The server then calls again with a higher
                                         // offset, which is how the check above comes to see the
                                         // halfway point.
                                         return sink.write(slow->data() + offset, std::min<size_t>(length, 16384));
                                     });
        });
        // The same clip as an HLS playlist, as separate video and audio
        // streams, and inside a page's <video> element.
        const QString media = m_media.path();
        // Relies on makeClip having left source-clip.mp4 in the media folder. A list size of 0
        // keeps all segments in the playlist; ffmpeg would otherwise list just the last few.
        QVERIFY(runFfmpeg({"-i", "source-clip.mp4", "-c", "copy", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0",
                           "vod.m3u8"}, media));
        QVERIFY(runFfmpeg({"-i", "source-clip.mp4", "-an", "-c", "copy", "video-only.mp4"}, media));
        QVERIFY(runFfmpeg({"-i", "source-clip.mp4", "-vn", "-c", "copy", "audio-only.m4a"}, media));
        // A 20 s file whose index comes first, whole and cut to 60 % of its
        // bytes, as a server holding a broken upload serves it.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=15", "-f", "lavfi", "-i",
                           "sine=frequency=440", "-t", "20", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                           "-shortest", "-movflags", "+faststart", "long.mp4"},
                          media));
        QFile longClip(QDir(media).filePath(QStringLiteral("long.mp4")));
        QVERIFY(longClip.open(QIODevice::ReadOnly));
        const QByteArray whole = longClip.readAll();
        // Multiplies before dividing, since 6 / 10 alone is 0 in integers: 1000 bytes give 600.
        // With the index at the front, the cut file still opens and declares its full 20 s
        // although the later data is gone.
        for (const auto& [path, body] : {std::pair{"/whole.mp4", whole}, std::pair{"/cut.mp4", whole.left(whole.size() * 6 / 10)}})
            m_server.server().Get(path, [body](const httplib::Request&, httplib::Response& res) {
                res.set_content(body.toStdString(), "video/mp4");
            });
        // Serves the generated files by name, including the playlist's segments, which the
        // playlist refers to relative to itself.
        m_server.server().set_mount_point("/media", media.toStdString());
        m_server.server().Get("/en.vtt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("WEBVTT\n\n00:00.000 --> 00:01.000\nHello\n", "text/vtt");
        });
        m_server.server().Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Garden walk</title></head><body>"
                            "<video controls src=\"/clip.mp4\"></video></body></html>",
                            "text/html");
        });
        // Comes last, so that no request can arrive while the routes are still being added.
        m_server.start();
    }

    // Real yt-dlp through the generic extractor and a kept info JSON: each
    // published file plays with the streams it should have.
    void downloadsEachKindOfSource_data() {
        // An empty infoJson leaves the extraction to yt-dlp. format is used only together with an
        // info JSON.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("infoJson");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("hls playlist") << "/media/vod.m3u8" << QString() << QString() << "vod.mp4";
        // The generic extractor numbers the videos it finds in a page.
        QTest::newRow("page with a video element") << "/page.html" << QString() << QString() << "Garden walk (1).mp4";
        // There is no route for /merged, so this row can succeed only through the kept JSON. The
        // body puts the server's address in for each %1. "v+a" joins the two format ids, neither
        // of which has both streams.
        QTest::newRow("separate video and audio")
            << "/merged" << QStringLiteral(R"({"id": "merged", "title": "Merged", "extractor": "generic",
                   "webpage_url": "%1/merged", "formats": [
                   {"format_id": "v", "url": "%1/media/video-only.mp4", "ext": "mp4", "protocol": "http",
                    "vcodec": "avc1.64000c", "acodec": "none", "height": 120, "width": 160},
                   {"format_id": "a", "url": "%1/media/audio-only.m4a", "ext": "m4a", "protocol": "http",
                    "vcodec": "none", "acodec": "mp4a.40.2"}]})")
            << "v+a" << "Merged.mp4";
    }
    void downloadsEachKindOfSource() {
        QFETCH(QString, path);
        QFETCH(QString, infoJson);
        QFETCH(QString, format);
        QFETCH(QString, name);
        YtDlpFixture fx;
        auto request = fx.request(m_server.baseUrl() + path, 41);
        if (!infoJson.isEmpty()) {
            request.options.resolvedMediaInfoJson = infoJson.arg(m_server.baseUrl());
            request.options.format = format;
            request.options.mergeFormatPriority = QStringLiteral("mp4");
        }
        const auto run = drain(fx.source->downloadWithProgress(request));
        // A run can end in an error event or in a failure of the stream itself, so the message
        // shows whichever one there is.
        QVERIFY2(run.complete(), run.error() ? qPrintable(run.error()->toString()) : qPrintable(run.streamError));
        QCOMPARE(run.complete()->outputPath, QDir(fx.saveFolder).filePath(name));
        QCOMPARE(streamTypes(run.complete()->outputPath), (QStringList{QStringLiteral("video"), QStringLiteral("audio")}));
        // The media output verified the published file: the completion need not probe it again.
        QVERIFY(run.complete()->hasVerifiedMediaCheckpoint);
        // Checked after a successful run: the attempt's workspace has to be removed along with its
        // private folders.
        QCOMPARE(entriesOf(fx.source->workspaces().root()), QStringList());
    }

    // A caller that commits the completed row first keeps the attempt's
    // workspace, journal and all, until it retires it: a crash before that
    // commit finds the work done instead of running it again.
    void aCallerThatRetiresTheWorkspaceKeepsItUntilThen() {
        YtDlpFixture fx;
        auto request = fx.request(url("/clip.mp4"), 43);
        request.callerRetiresWorkspace = true;
        QString workspace;
        // Writes to a local variable through a reference, so that variable has to outlive the run.
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            workspace = folder;
            co_return;
        };
        const auto run = drain(fx.source->downloadWithProgress(request));
        QVERIFY2(run.complete(), run.error() ? qPrintable(run.error()->toString()) : qPrintable(run.streamError));
        // The run is already complete here. Without callerRetiresWorkspace the folder would be
        // gone, as the other cases check.
        QVERIFY(QFileInfo(workspace).isDir());
        // Takes the download id as well as the folder; 43 is the id the request was made with.
        QVERIFY(waitTask(fx.source->workspaces().discardTempDownload(43, workspace)));
        QCOMPARE(entriesOf(fx.source->workspaces().root()), QStringList());
    }

    // A language asked for that the video has no subtitles in is reported
    // once the run has finished; the languages it has are not.
    void languagesWithoutSubtitlesAreReported_data() {
        QTest::addColumn<bool>("hasEnglish");
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<QStringList>("reported");
        // Each row gives the languages asked for and the ones to be reported. "EN" matches the
        // video's "en", so case does not count, and "all" names no language that could be missing.
        QTest::newRow("some missing") << true << QStringList{"en", "de", "fr"} << QStringList{"de", "fr"};
        QTest::newRow("none missing") << true << QStringList{"EN"} << QStringList{};
        QTest::newRow("video without subtitles") << false << QStringList{"de"} << QStringList{"de"};
        QTest::newRow("all of them") << false << QStringList{"all"} << QStringList{};
    }
    void languagesWithoutSubtitlesAreReported() {
        QFETCH(bool, hasEnglish);
        QFETCH(QStringList, requested);
        QFETCH(QStringList, reported);
        const auto notice = std::make_shared<RecordedSkippedSubtitles>();
        // Refers into the recorder, which the fixture's dependency shares, so it shows what was
        // reported once the run is over.
        const QList<QStringList>& reports = notice->reports;
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(), {},
                        [notice](YtDlpDataSource::Dependencies& deps) { deps.skippedSubtitles = notice; });
        auto request = fx.request(url("/clip.mp4"), 43);
        // A fragment that starts with a comma, to be put after the formats array and before the
        // closing brace. It is joined on before the address is filled in, so its own %1 is
        // replaced as well.
        const QString subtitles = hasEnglish ? QStringLiteral(R"(, "subtitles": {"en": [{"url": "%1/en.vtt", "ext": "vtt"}]})")
                                             : QString();
        request.options.resolvedMediaInfoJson =
            (QStringLiteral(R"({"id": "subs", "title": "Subs", "extractor": "generic", "webpage_url": "%1/subs",
            "formats": [{"format_id": "f", "url": "%1/clip.mp4", "ext": "mp4", "protocol": "http",
            "vcodec": "avc1.64000c", "acodec": "mp4a.40.2"}])") + subtitles + QLatin1Char('}'))
                .arg(m_server.baseUrl());
        request.subtitles.enabled = true;
        request.subtitles.languages = requested;
        const auto run = drain(fx.source->downloadWithProgress(request));
        QVERIFY2(run.complete(), run.error() ? qPrintable(run.error()->toString()) : qPrintable(run.streamError));
        // Expects a single report with the missing languages in the order asked for. When none is
        // missing there must be no report at all, which is not the same as a report with an empty
        // list.
        QCOMPARE(reports, reported.isEmpty() ? QList<QStringList>{} : QList<QStringList>{reported});
    }

    // The workspace on another file system than the save folder (tmpfs):
    // the file is copied in under a hidden name and published from there.
    void publishesAcrossFileSystems() {
        struct stat shm {};
        struct stat home {};
        QTemporaryDir local;
        // Needs two different device numbers and a writable /dev/shm. On a machine without them
        // the case is skipped, since a plain rename would then do and the copy would not be
        // tested.
        if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(local.path()).constData(), &home) != 0 ||
            shm.st_dev == home.st_dev || !QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
            QSKIP("no second file system to publish across");
        }
        // Declared before the fixture, so it is destroyed after it and the temp folder outlasts
        // the data source that works in it.
        QTemporaryDir other(QStringLiteral("/dev/shm/korvel-ytdlp-XXXXXX"));
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(), {},
                        [&other](YtDlpDataSource::Dependencies& deps) { deps.tempFolder = other.path(); });
        const auto run = drain(fx.source->downloadWithProgress(fx.request(url("/clip.mp4"), 42)));
        QVERIFY2(run.complete(), run.error() ? qPrintable(run.error()->toString()) : qPrintable(run.streamError));
        QFile published(run.complete()->outputPath);
        QVERIFY(published.open(QIODevice::ReadOnly));
        QCOMPARE(published.readAll(), m_clip);
        // Hidden files are listed too, so this also shows that the hidden copy does not stay
        // beside the published file.
        QCOMPARE(entriesOf(fx.saveFolder), QStringList{QStringLiteral("clip.mp4")});
        QCOMPARE(entriesOf(fx.source->workspaces().root()), QStringList());
    }

    // The issue's acceptance: a local clip through real yt-dlp, published
    // under its template name, and a second run never replacing it.
    void downloadsAndPublishesWithoutReplacing() {
        YtDlpFixture fx;
        const auto first = drain(fx.source->downloadWithProgress(fx.request(url("/clip.mp4"), 1)));
        QCOMPARE(first.streamError, QString());
        // The stream must end in exactly one terminal event; a completion followed by an error
        // would not pass.
        QCOMPARE(first.terminalCount(), 1);
        QVERIFY2(first.complete(), first.error() ? qPrintable(first.error()->toString()) : "no completion");
        const QString expected = QDir(fx.saveFolder).filePath(QStringLiteral("clip.mp4"));
        QCOMPARE(first.complete()->outputPath, expected);
        QFile published(expected);
        QVERIFY(published.open(QIODevice::ReadOnly));
        QCOMPARE(published.readAll(), m_clip);
        // --no-mtime: the server's 2001 date never reaches the file.
        QVERIFY(QFileInfo(expected).lastModified().date().year() > 2020);
        QVERIFY(first.has<YtDlpProgressUpdate>());
        // The workspace and every private folder are gone.
        QCOMPARE(entriesOf(fx.source->workspaces().root()), QStringList());

        // Same fixture and save folder with a new download id, so the name is taken by the first
        // run's file and the second gets " (1)" before the extension.
        const auto second = drain(fx.source->downloadWithProgress(fx.request(url("/clip.mp4"), 2)));
        QVERIFY(second.complete());
        QCOMPARE(second.complete()->outputPath, QDir(fx.saveFolder).filePath(QStringLiteral("clip (1).mp4")));
        // The open handle follows the first file itself, while QFileInfo looks up whatever now has
        // that name. Both must have the clip's size.
        QCOMPARE(published.size(), qint64(m_clip.size()));
        QCOMPARE(QFileInfo(expected).size(), qint64(m_clip.size()));
    }

    void takenNameIsNeverReplaced() {
        YtDlpFixture fx;
        const QString taken = QDir(fx.saveFolder).filePath(QStringLiteral("clip.mp4"));
        QFile sentinel(taken);
        QVERIFY(sentinel.open(QIODevice::WriteOnly));
        sentinel.write("keep me");
        sentinel.close();
        const auto run = drain(fx.source->downloadWithProgress(fx.request(url("/clip.mp4"), 3)));
        QVERIFY(run.complete());
        // Asks only for a different name, as the exact numbering is checked in the case above.
        QVERIFY(run.complete()->outputPath != taken);
        QVERIFY(sentinel.open(QIODevice::ReadOnly));
        QCOMPARE(sentinel.readAll(), QByteArray("keep me"));
    }

    void hostileTemplateStaysInTheSaveFolder() {
        YtDlpFixture fx;
        auto request = fx.request(url("/clip.mp4"), 4);
        // Climbs two folders up from wherever the template is applied; the title and extension are
        // ordinary fields.
        request.outputTemplate = QStringLiteral("../../%(title)s.%(ext)s");
        const auto run = drain(fx.source->downloadWithProgress(request));
        QVERIFY(run.complete());
        QCOMPARE(QFileInfo(run.complete()->outputPath).absolutePath(), QFileInfo(fx.saveFolder).absoluteFilePath());
        // Looks in the fixture's own folder for a file that escaped, since the completion's path
        // alone would not show one.
        QCOMPARE(QDir(fx.temp.path()).entryList(QDir::Files), QStringList());
    }

    // A save folder the finished file cannot go into (a plain file stands
    // where its parent should be) fails the run with yt-dlp's own unknown
    // error, not as a failed post-processing step, and publishes nothing.
    void failedPublicationIsTheRunsOwnError() {
        YtDlpFixture fx;
        const QString blocker = QDir(fx.temp.path()).filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto request = fx.request(url("/clip.mp4"), 6);
        // The save folder would lie below a plain file, so it cannot be created, whatever rights
        // the test runs with.
        request.outputFolder = QDir(blocker).filePath(QStringLiteral("save"));
        const auto run = drain(fx.source->downloadWithProgress(request));
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.error());
        // Compares the names of the types, not their numbers, so a failure prints something
        // readable.
        QCOMPARE(toString(run.error()->type()), toString(YtDlpErrorType::unknown));
        QCOMPARE(run.error()->message(), QStringLiteral("Could not copy the download into the save folder"));
        // A failed run must also give up its claim on the download id.
        QVERIFY(!fx.source->ownsDownloadWork(6));
    }

    // A direct file nothing gives a length for, cut short: yt-dlp's metadata
    // copy declares only what the cut holds, so the file is held to what it
    // declared as it came, and never published; the whole file is.
    void aCutDirectFileIsNeverPublished_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("published");
        QTest::newRow("whole") << "/whole.mp4" << true;
        QTest::newRow("cut") << "/cut.mp4" << false;
    }
    void aCutDirectFileIsNeverPublished() {
        QFETCH(QString, path);
        QFETCH(bool, published);
        YtDlpFixture fx;
        auto request = fx.request(m_server.baseUrl() + path, 7);
        // Embedding metadata makes yt-dlp rewrite the file after the transfer. The rewritten copy
        // of /cut.mp4 declares the shorter length, so a check on that copy alone would find
        // nothing wrong.
        request.options.downloadOptions.embedMetadata = true;
        const auto run = drain(fx.source->downloadWithProgress(request));
        QCOMPARE(run.terminalCount(), 1);
        QCOMPARE(bool(run.complete()), published);
        if (!published) {
            QVERIFY(run.error());
            QVERIFY2(run.error()->message().contains(QStringLiteral("damaged"), Qt::CaseInsensitive),
                     qPrintable(run.error()->message()));
        }
        // True when the save folder holds a file exactly if the row expects one, so one line
        // serves both rows.
        QCOMPARE(QDir(fx.saveFolder).entryList(QDir::Files).isEmpty(), !published);
    }

    void failuresAreClassified_data() {
        // Usually a URL, but "truncated" is a marker that the body turns into a request for the
        // clip with a broken info JSON. The error type travels as an int and is cast back before
        // the comparison.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("type");
        // The address is known here because Qt Test runs initTestCase, which starts the server,
        // before it asks for a case's data.
        QTest::newRow("404") << url("/missing.mp4") << int(YtDlpErrorType::notFound);
        // yt-dlp refuses a kept info JSON that was cut short.
        QTest::newRow("truncated info JSON") << QStringLiteral("truncated") << int(YtDlpErrorType::unknown);
        // Nothing listens on port 1.
        QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:1/clip.mp4")
                                     << int(YtDlpErrorType::networkError);
    }
    void failuresAreClassified() {
        QFETCH(QString, target);
        QFETCH(int, type);
        YtDlpFixture fx;
        auto request = fx.request(target, 5);
        if (target == QLatin1String("truncated")) {
            request.url = url("/clip.mp4");
            // Ends in the middle of the first format, so it is not valid JSON even though the
            // clip's URL itself works.
            request.options.resolvedMediaInfoJson = QStringLiteral(R"({"id": "clip", "formats": [{"format_id": )");
        }
        const auto run = drain(fx.source->downloadWithProgress(request));
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.error());
        QCOMPARE(toString(run.error()->type()), toString(YtDlpErrorType(type)));
        // The error names the engine's version, the same one that extractsThroughTheEngine reads
        // from installedVersion.
        QCOMPARE(run.error()->metadata().value("yt_dlp_version").toString(), QStringLiteral("2023.03.04"));
        QVERIFY(!fx.source->ownsDownloadWork(5));
    }

    void extractsThroughTheEngine() {
        YtDlpFixture fx;
        const auto info = waitTask(fx.source->extractInfo(url("/clip.mp4")));
        QCOMPARE(info.id, QStringLiteral("clip"));
        QCOMPARE(info.title, QStringLiteral("clip"));
        QCOMPARE(info.platform, QStringLiteral("generic"));
        QCOMPARE(info.formats.size(), 1);
        // The version is known after a run of the engine; extractionAsksTheCircuitBreaker expects
        // no value when the engine was not started.
        QCOMPARE(fx.source->installedVersion(), std::optional<QString>(QStringLiteral("2023.03.04")));
        // Catches the exception by hand because its type has to be looked at, not just the fact
        // that it was thrown.
        try {
            waitTask(fx.source->extractInfo(url("/missing.mp4")));
            QFAIL("a missing page was extracted");
        } catch (const YtDlpException& error) {
            QCOMPARE(toString(error.type()), QStringLiteral("notFound"));
        }
    }

    // A proxy with credentials reaches yt-dlp through a private configuration
    // file, removed once the extraction is over.
    void extractsThroughAProxyWithCredentials() {
        LocalHttpServer proxy;
        auto authorization = std::make_shared<std::string>();
        const std::string clip = m_clip.toStdString();
        // A client sends a proxy the full URL of the target instead of a path, so the route has to
        // match anything.
        proxy.server().Get(R"(.*)", [authorization, clip](const httplib::Request& req, httplib::Response& res) {
            *authorization = req.get_header_value("Proxy-Authorization");
            res.set_content(clip, "video/mp4");
        });
        proxy.start();
        YtDlpFixture fx;
        YtDlpExtractOptions options;
        // Puts the user and password between the scheme and the host by replacing the separator
        // that stands there.
        options.proxyUrl = QUrl(proxy.baseUrl()).toString().replace(QStringLiteral("://"), QStringLiteral("://agent:s3cret@"));
        // Names under .test are reserved and do not resolve in public DNS, so the extraction can
        // succeed only if the request went to the proxy.
        const auto info = waitTask(fx.source->extractInfo(QStringLiteral("http://media.test/clip.mp4"), options));
        QCOMPARE(info.formats.size(), 1);
        // Basic authentication is the Base64 form of user and password joined by a colon; the
        // proxy saw them although yt-dlp had them from a file.
        QCOMPARE(QString::fromStdString(*authorization),
                 QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("agent:s3cret").toBase64()));
        for (const auto& name : entriesOf(fx.source->workspaces().root())) {
            QVERIFY2(!name.startsWith(QLatin1String(".korvel-ytdlp-")), qPrintable(name));
        }
    }

    // The finished output is made under the work admission gate: while the
    // quit holds it nothing is published, and once it re-opens runs publish.
    void outputStepsPassTheWorkAdmissionGate() {
        auto gate = std::make_shared<ProcessWorkAdmissionGate>();
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(), {},
                        [gate](YtDlpDataSource::Dependencies& deps) { deps.admissionGate = gate; });
        // The quit takes the gate before the run starts and holds it throughout, so the first
        // download finds it closed.
        AdmissionLease quit = gate->tryAcquireQuit();
        QVERIFY(quit);
        const auto refused = drain(fx.source->downloadWithProgress(fx.request(url("/clip.mp4"), 11)));
        QVERIFY(!refused.complete());
        // The refusal comes as a failure of the stream and not as an error event, which is why
        // streamError is read here.
        QVERIFY2(refused.streamError.contains(QLatin1String("process_work_admission_closed")),
                 qPrintable(refused.streamError));
        QCOMPARE(QDir(fx.saveFolder).entryList(QDir::Files), QStringList());
        QVERIFY(!fx.source->ownsDownloadWork(11));

        // Gives the gate back explicitly; the lease object itself lives until the end of the case.
        quit->release();
        const auto admitted = drain(fx.source->downloadWithProgress(fx.request(url("/clip.mp4"), 12)));
        QVERIFY2(admitted.complete(), admitted.error() ? qPrintable(admitted.error()->toString()) : "no completion");
        // A work lease kept after the run would show here, and a later quit would have to wait for
        // it.
        QCOMPARE(gate->workLeaseCount(), 0);
    }

    // An extracted audio track is checked against the requested container
    // before it is published.
    void extractedAudioIsVerifiedBeforePublishing() {
        YtDlpFixture fx;
        auto request = fx.request(url("/clip.mp4"), 13);
        request.options.extractAudio = true;
        // Has to match the suffix checked below: the clip is an mp4 with both streams, and only
        // its audio is to be published.
        request.options.audioFormat = QStringLiteral("m4a");
        const auto run = drain(fx.source->downloadWithProgress(request));
        QVERIFY2(run.complete(), run.error() ? qPrintable(run.error()->toString()) : qPrintable(run.streamError));
        QCOMPARE(QFileInfo(run.complete()->outputPath).suffix(), QStringLiteral("m4a"));
        QVERIFY(run.complete()->hasVerifiedMediaCheckpoint);
        QCOMPARE(entriesOf(fx.source->workspaces().root()), QStringList());
    }

    // The attempt that ran marks its result; a result nobody wants any more is dropped.
    void extractionCarriesItsAttemptAndCancellation() {
        YtDlpFixture fx;
        const YouTubeAttempt attempt =
            YouTubeAttemptPolicy::builtin(QStringLiteral("2023.03.04")).initialAttempt(false);
        YtDlpExtractOptions options;
        options.youtubeAttempt = attempt;
        const auto info = waitTask(fx.source->extractInfo(url("/clip.mp4"), options));
        // The receipt in the result equals the one of the attempt passed in, so a caller can tell
        // which attempt produced the information.
        QVERIFY(info.youtubeExtractionReceipt == std::optional(attempt.receipt()));

        // Cancelled before the extraction is asked for, on a URL that has just worked, so the
        // exception can come only from the cancellation.
        options.cancellation = ProcessCancellation::create();
        options.cancellation->cancel();
        QVERIFY_THROWS_EXCEPTION(ProcessCancelledException, waitTask(fx.source->extractInfo(url("/clip.mp4"), options)));
        const auto policy = waitTask(fx.source->resolveYouTubeAttemptPolicy());
        QCOMPARE(policy.ytdlpRelease, QStringLiteral("2023.03.04"));
    }

    // An engine built without one of the collaborators it cannot work
    // without fails there, naming what is missing.
    void namesTheMissingPart_data() {
        // Each row carries a function that clears one dependency, and the name that the failure
        // has to mention. A new required dependency needs its own row here.
        QTest::addColumn<YtDlpFixture::Configure>("unset");
        QTest::addColumn<QString>("part");
        QTest::newRow("tools") << YtDlpFixture::Configure([](auto& deps) { deps.tools.reset(); })
                               << QStringLiteral("YtDlpToolRegistry");
        QTest::newRow("engine") << YtDlpFixture::Configure([](auto& deps) { deps.engine.reset(); })
                                << QStringLiteral("EngineApiSource");
        QTest::newRow("timers") << YtDlpFixture::Configure([](auto& deps) { deps.timers.reset(); })
                                << QStringLiteral("TimerSource");
        QTest::newRow("clock") << YtDlpFixture::Configure([](auto& deps) { deps.clock.reset(); })
                               << QStringLiteral("Clock");
        QTest::newRow("breaker") << YtDlpFixture::Configure([](auto& deps) { deps.circuitBreaker.reset(); })
                                 << QStringLiteral("CircuitBreakerService");
        QTest::newRow("recovery records") << YtDlpFixture::Configure([](auto& deps) { deps.recoveryRecords.reset(); })
                                          << QStringLiteral("YtDlpRecoveryRecords");
        QTest::newRow("browser identities")
            << YtDlpFixture::Configure([](auto& deps) { deps.userAgents.reset(); })
            << QStringLiteral("UserAgentSource");
        QTest::newRow("remote policies")
            << YtDlpFixture::Configure([](auto& deps) { deps.youtubePolicies.reset(); })
            << QStringLiteral("RemoteYouTubePolicies");
        QTest::newRow("usage events") << YtDlpFixture::Configure([](auto& deps) { deps.usageEvents.reset(); })
                                      << QStringLiteral("UsageEvents");
        QTest::newRow("skipped subtitles")
            << YtDlpFixture::Configure([](auto& deps) { deps.skippedSubtitles.reset(); })
            << QStringLiteral("SubtitlesSkippedReporter");
        QTest::newRow("HTTP recoveries") << YtDlpFixture::Configure([](auto& deps) { deps.httpRecovery.reset(); })
                                         << QStringLiteral("YouTubeHttpRecovery");
        QTest::newRow("watch pages") << YtDlpFixture::Configure([](auto& deps) { deps.watchPages.reset(); })
                                     << QStringLiteral("YouTubeWatchPages");
    }
    void namesTheMissingPart() {
        QFETCH(YtDlpFixture::Configure, unset);
        QFETCH(QString, part);
        // The fixture is built inside the call because the failure is expected while the engine is
        // being constructed, before any download is asked for.
        const QString message =
            missingPortMessage([&unset] { YtDlpFixture fx(std::make_shared<FixedToolRegistry>(), {}, unset); });
        QVERIFY2(namesMissingPort(message, part), qPrintable(message));
    }

    // A site whose circuit is open is not asked at all.
    void extractionAsksTheCircuitBreaker() {
        // Nothing in this case moves the manual clock, so an open circuit cannot close again by
        // waiting.
        auto elapsed = std::make_shared<ForwardOnlyClock>(std::make_shared<ManualClock>());
        auto breaker = std::make_shared<CircuitBreakerService>(elapsed);
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(), {},
                        [breaker](YtDlpDataSource::Dependencies& deps) { deps.circuitBreaker = breaker; });
        const QString target = url("/clip.mp4");
        // Three failures are enough to open the circuit. They are recorded under the key made from
        // the target URL, so the extraction has to look under that same key to find them.
        for (int i = 0; i < 3; ++i) {
            breaker->recordFailure(PlatformDetector::circuitKey(target));
        }
        try {
            waitTask(fx.source->extractInfo(target));
            QFAIL("an open circuit let the extraction run");
        } catch (const YtDlpException& error) {
            QCOMPARE(toString(error.type()), QStringLiteral("circuitBreakerOpen"));
        }
        // The clip itself is served normally, so an engine that had been started would have left a
        // version here.
        QCOMPARE(fx.source->installedVersion(), std::nullopt);
    }

    void cancelLeavesNoProcessAndNoWorkspace() {
        YtDlpFixture fx;
        QString workspace;
        auto request = fx.request(url("/slow.mp4"), 6);
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            workspace = folder;
            co_return;
        };
        const auto stream = fx.source->downloadWithProgress(request);
        auto first = waitTask(stream->next());
        // Waits for the first progress event, or for the end of the stream if none comes. From
        // then on the transfer is under way and cannot finish, since the server holds its second
        // half.
        while (first && !std::holds_alternative<YtDlpProgressUpdate>(*first)) {
            first = waitTask(stream->next());
        }
        QVERIFY(first);
        // Shows that processes are found for this workspace before the cancel; the check for none
        // afterwards would mean nothing without it.
        QVERIFY(!processesWith(workspace).isEmpty());
        // No native YouTube attempt runs beside it: the engine's own run
        // answers every command.
        QVERIFY(fx.source->canStopForRestart(6));
        // Pausing, resuming and counting native downloads must all leave out the engine's own run,
        // although the id is in use.
        QVERIFY(!waitTask(fx.source->pauseNativeYouTubeByDownloadId(6)));
        QVERIFY(!waitTask(fx.source->resumeNativeYouTubeByDownloadId(6)));
        QCOMPARE(waitTask(fx.source->activeNativeYouTubeDownloads()), 0);
        QVERIFY(waitTask(fx.source->cancelByDownloadId(6)));
        const auto rest = drain(stream);
        QCOMPARE(rest.terminalCount(), 1);
        QVERIFY(rest.has<YtDlpDownloadCancelled>());
        // Polls, because the processes may take a moment to disappear after the stream has ended.
        QTRY_VERIFY(processesWith(workspace).isEmpty());
        QVERIFY(!QFileInfo::exists(workspace));
        QVERIFY(QDir(fx.saveFolder).isEmpty());
        // A cancelled download stays cancelled until its retry is prepared.
        QVERIFY(fx.source->prepareRetryAfterCancellation(6));
        QVERIFY(waitTask(fx.source->shutdownNativeYouTube()));
    }

    void pauseAndResumeKeepOneTransfer() {
        YtDlpFixture fx;
        QString workspace;
        auto request = fx.request(url("/slow.mp4"), 7);
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            workspace = folder;
            co_return;
        };
        // Earlier cases also raise the counter, so only the difference at the end says how often
        // this run fetched the file.
        const int before = m_slowTransfers.load();
        const auto stream = fx.source->downloadWithProgress(request);
        auto event = waitTask(stream->next());
        while (event && !std::holds_alternative<YtDlpProgressUpdate>(*event)) {
            event = waitTask(stream->next());
        }
        QVERIFY(event);
        QVERIFY(waitTask(fx.source->pauseByDownloadId(7)));
        // Every process of the tree below the supervisor is stopped.
        const auto pids = processesWith(workspace);
        int stopped = 0;
        for (const auto pid : pids) {
            // The supervisor is left out because it is not stopped by the pause; only the
            // processes below it are.
            if (!commandLineOf(pid).contains("korvel-supervisor")) {
                // 'T' is the state Linux gives a stopped process. It is polled because a stop
                // signal takes effect a little after it is sent.
                QTRY_COMPARE(processState(pid), 'T');
                ++stopped;
            }
        }
        // Without this the loop would pass even if it had found no process but the supervisor.
        QVERIFY(stopped > 0);
        QVERIFY(waitTask(fx.source->resumeByDownloadId(7)));
        // The second resume finds nothing paused and has to say so.
        QVERIFY(!waitTask(fx.source->resumeByDownloadId(7)));
        // Only now may the second half be sent. Released earlier, the run could finish before the
        // pause was checked.
        releaseHeldTransfers();
        const auto rest = drain(stream);
        QVERIFY2(rest.complete(), rest.error() ? qPrintable(rest.error()->toString()) : "no completion");
        QCOMPARE(QFileInfo(rest.complete()->outputPath).size(), qint64(m_clip.size()) * 40);
        // The pause never restarted the transfer.
        QCOMPARE(m_slowTransfers.load() - before, 1);
    }

    void secretsNeverReachTheCommandLine() {
        YtDlpFixture fx;
        const QString cookies = QDir(fx.temp.path()).filePath(QStringLiteral("cookies.txt"));
        QFile cookieFile(cookies);
        QVERIFY(cookieFile.open(QIODevice::WriteOnly));
        // One cookie in the tab-separated Netscape format, for the host of the test server. Its
        // value and the header's value both end in "secret-value", so a single search on the
        // command line covers the two.
        cookieFile.write("# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tcookie-secret-value\n");
        cookieFile.close();
        QString workspace;
        auto request = fx.request(url("/slow.mp4"), 8);
        request.cookiesFile = cookies;
        request.options.headers = QStringList{QStringLiteral("Authorization: Bearer header-secret-value")};
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            workspace = folder;
            co_return;
        };
        const auto stream = fx.source->downloadWithProgress(request);
        auto event = waitTask(stream->next());
        while (event && !std::holds_alternative<YtDlpProgressUpdate>(*event)) {
            event = waitTask(stream->next());
        }
        QVERIFY(event);
        // The slow transfer is still held, so the command lines are read while the run is using
        // both secrets.
        const auto pids = processesWith(workspace);
        QVERIFY(!pids.isEmpty());
        for (const auto pid : pids) {
            const QByteArray cmdline = commandLineOf(pid);
            QVERIFY(!cmdline.contains("secret-value"));
            // The path of the caller's cookie file must not appear either, not just its content.
            QVERIFY(!cmdline.contains(cookies.toUtf8()));
        }
        // The lease and the configuration: 0600 files alone in 0700 folders.
        QStringList privateFolders;
        for (const auto& name : entriesOf(fx.source->workspaces().root())) {
            if (name.startsWith(QLatin1String(".korvel-ytdlp-"))) {
                privateFolders << name;
                const QString folder = QDir(fx.source->workspaces().root()).filePath(name);
                struct stat st {};
                QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
                // The mask leaves only the permission bits; st_mode also holds the file type.
                QCOMPARE(st.st_mode & 0777, mode_t(0700));
                const auto files = entriesOf(folder);
                // Checked before first() is used, which needs a list that is not empty.
                QCOMPARE(files.size(), 1);
                QCOMPARE(::stat(QFile::encodeName(QDir(folder).filePath(files.first())).constData(), &st), 0);
                QCOMPARE(st.st_mode & 0777, mode_t(0600));
            }
        }
        // Guards the loop above, which would check nothing if no folder had the prefix.
        QCOMPARE(privateFolders.size(), 2);
        QVERIFY(waitTask(fx.source->cancelByDownloadId(8)));
        // Runs the stream to its end before the folders are looked for, so the cleanup that
        // belongs to the run has had its turn.
        drain(stream);
        for (const auto& name : privateFolders) {
            QVERIFY(!QFileInfo::exists(QDir(fx.source->workspaces().root()).filePath(name)));
        }
    }
};

KORVEL_TEST_CLASS(YtDlpDownloadTest);
#include "tst_ytdlp_download.moc"
