/*
 * Runs BinaryDownloader against an in-memory HTTPS catalog server and checks the progress events
 * it reports and the files it leaves in the bin folder. A test usually publishes bytes and gets a
 * matching BinaryInfo from entry(), alters that info or the server's answers, calls download() and
 * looks at the last event. Failures are read from that event's status and message, so the event
 * list is the main result of a run. The server, timers and temporary folder all belong to one
 * ToolTestBed that init() builds and cleanup() destroys, so no files or request counts carry over
 * between tests.
 */
#include "core/binaries/binary_downloader.h"
#include "core/binaries/tool_bundle.h"
#include "core/binaries/tools_folder.h"
#include "support/test_registry.h"
#include "tool_fixtures.h"

#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

using namespace korvel;
using namespace korvel::test;

namespace {
// The events of one download in the order they came. last() and message() need at least one event,
// since back() on an empty vector is undefined; message() gives an empty string when the last
// event has no text.
struct Run {
    std::vector<BinaryDownloadProgress> events;
    const BinaryDownloadProgress& last() const { return events.back(); }
    QString message() const { return last().message.value_or(QString()); }
};

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for data-driven tests
// around each row, so every row starts with its own bed.
class BinaryDownloaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ToolTestBed> m_bed;
    // Borrowed from m_bed, so it may be used only between init() and cleanup().
    CatalogServer* m_server = nullptr;
    // Shared with the downloader, so a test can read from `delays` which retry waits were asked
    // for.
    std::shared_ptr<ImmediateTimerSource> m_timers;
    QString m_bin;

    // Builds a new downloader for each call. Because the timers fire on the next loop turn, a
    // retry wait of seconds costs a test no real time.
    BinaryDownloader downloader()
    {
        return BinaryDownloader({m_server->http(), m_timers});
    }

    // Serves `content` at `path` and describes it with its true size and digest, so a download
    // passes both checks unless the test changes a field afterwards. The version is a fixed "1.0",
    // whatever the fake tool prints.
    BinaryInfo entry(BinaryType type, const QString& path, const QByteArray& content)
    {
        m_server->put(path, content);
        BinaryInfo info;
        info.type = type;
        info.version = QStringLiteral("1.0");
        info.url = m_server->url(path);
        info.sha256AfterSigning = sha256Of(content);
        info.size = content.size();
        return info;
    }

    // Blocks until the download task ends. The callback writes to the local `run` by reference,
    // which holds because waitFor() returns before `run` does, and `loader` also outlives the
    // task. An empty `verify` means no hook is given.
    Run download(const BinaryInfo& info, VerifyHook verify = {})
    {
        Run run;
        auto loader = downloader();
        QCoro::waitFor(loader.download(info, m_bin, std::move(verify),
                                       [&run](const BinaryDownloadProgress& event) { run.events.push_back(event); }));
        return run;
    }

private Q_SLOTS:
    // The bed must come first, as the other members are taken from it. m_bin is only a path here;
    // tests that open a file in it directly call mkpath() first.
    void init()
    {
        m_bed = std::make_unique<ToolTestBed>();
        m_server = m_bed->server.get();
        m_timers = m_bed->timers;
        m_bin = m_bed->dir->filePath(QStringLiteral("bin"));
    }

    void cleanup() { m_bed.reset(); }

    void plainToolIsVerifiedAndInstalledExecutable()
    {
        const QByteArray tool = fakeToolFor(BinaryType::ytDlp, QStringLiteral("2026.11.23"));
        const Run run = download(entry(BinaryType::ytDlp, QStringLiteral("/t/yt-dlp"), tool));
        QCOMPARE(toString(run.events.front().status), toString(BinaryDownloadStatus::starting));
        QCOMPARE(toString(run.last().status), toString(BinaryDownloadStatus::completed));
        const QString installed = ToolFiles::program(m_bin, BinaryType::ytDlp);
        QCOMPARE(readFile(installed), tool);
        QVERIFY(QFileInfo(installed).isExecutable());
        // Neither the partial download nor the staged copy may stay behind once the tool is in
        // place.
        QVERIFY(QDir(m_bin).entryList({QStringLiteral("*.download"), QStringLiteral("*.pending")}).isEmpty());
    }

    void ffmpegArchiveInstallsBothPrograms()
    {
        const QByteArray ffmpeg = fakeToolFor(BinaryType::ffmpeg, QStringLiteral("ffmpeg version 7.1"));
        // Padded to one byte over the ffprobe minimum, so its size gives no ground for refusal.
        const QByteArray ffprobe = fakeTool(QStringLiteral("ffprobe version 7.1"), ffprobeMinimumBytes() + 1);
        // The programs sit two folders deep while archiveEntry is the bare name "ffmpeg", so the
        // program has to be found by file name, and both must end up directly in m_bin.
        const QByteArray archive = makeArchive({{QStringLiteral("release/bin/"), {}, ArchiveEntry::Kind::file},
                                                {QStringLiteral("release/bin/ffmpeg"), ffmpeg},
                                                {QStringLiteral("release/bin/ffprobe"), ffprobe}});
        BinaryInfo info = entry(BinaryType::ffmpeg, QStringLiteral("/t/ffmpeg-linux-x64.tar.xz"), archive);
        info.isArchive = true;
        info.archiveEntry = QStringLiteral("ffmpeg");
        QStringList verified;
        // The hook answers nullopt to accept a program or a text to refuse it. It notes each file
        // name so that the calls and their order can be checked.
        const Run run = download(info, [&verified](QString path) -> QCoro::Task<std::optional<QString>> {
            verified << QFileInfo(path).fileName();
            co_return std::nullopt;
        });
        QCOMPARE(toString(run.last().status), toString(BinaryDownloadStatus::completed));
        // One archive leads to two hook calls, ffmpeg first, both on ".pending" names: each
        // program is checked before it takes its live name.
        QCOMPARE(verified, QStringList({QStringLiteral("ffmpeg.pending"), QStringLiteral("ffprobe.pending")}));
        QCOMPARE(readFile(ToolFiles::program(m_bin, BinaryType::ffmpeg)), ffmpeg);
        QCOMPARE(readFile(QDir(m_bin).filePath(QStringLiteral("ffprobe"))), ffprobe);
    }

    // Each row pairs an archive with a fragment of the message expected for it.
    void hostileArchivesAreRefusedAndLiveToolKept_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("expected");
        const QByteArray tool = fakeToolFor(BinaryType::ffmpeg, QStringLiteral("new"));
        // A valid ffmpeg follows the bad path here and in the next row, so the refusal can't come
        // from a missing program.
        QTest::newRow("climbs out") << makeArchive({{QStringLiteral("../../evil"), "x"}, {QStringLiteral("ffmpeg"), tool}})
                                    << QStringLiteral("outside its folder");
        QTest::newRow("absolute") << makeArchive({{QStringLiteral("/etc/evil"), "x"}, {QStringLiteral("ffmpeg"), tool}})
                                  << QStringLiteral("outside its folder");
        QTest::newRow("symlink") << makeArchive({{QStringLiteral("ffmpeg"), {}, ArchiveEntry::Kind::symlink, QStringLiteral("/bin/sh")}})
                                 << QStringLiteral("link entry");
        // The link target "a" is a regular entry of the same archive; a link is refused even when
        // it points inside.
        QTest::newRow("hard link") << makeArchive({{QStringLiteral("a"), "x"},
                                                   {QStringLiteral("ffmpeg"), {}, ArchiveEntry::Kind::hardlink, QStringLiteral("a")}})
                                   << QStringLiteral("link entry");
        QTest::newRow("program missing") << makeArchive({{QStringLiteral("readme"), "x"}})
                                         << QStringLiteral("Binary not found in archive: ffmpeg");
        // entry() takes the size and digest from these very bytes, so they pass the integrity
        // checks and the refusal comes from opening the archive.
        QTest::newRow("not an archive") << QByteArray("just some text that is not an archive")
                                        << QStringLiteral("Unable to detect archive format");
    }

    // Puts a tool with the content "old" in the live place first, then checks that a refused
    // archive leaves those bytes as they were and no staged or partial file beside them.
    void hostileArchivesAreRefusedAndLiveToolKept()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, expected);
        QDir().mkpath(m_bin);
        const QString live = ToolFiles::program(m_bin, BinaryType::ffmpeg);
        QFile liveFile(live);
        QVERIFY(liveFile.open(QIODevice::WriteOnly));
        liveFile.write("old");
        liveFile.close();
        BinaryInfo info = entry(BinaryType::ffmpeg, QStringLiteral("/t/ffmpeg-linux-x64.tar.xz"), archive);
        info.isArchive = true;
        info.archiveEntry = QStringLiteral("ffmpeg");
        const Run run = download(info);
        QCOMPARE(toString(run.last().status), toString(BinaryDownloadStatus::error));
        // Matches by `contains` because the rows hold only part of the message; the full text is
        // printed on a mismatch.
        QVERIFY2(run.message().contains(expected), qPrintable(run.message()));
        QCOMPARE(readFile(live), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(QDir(m_bed->dir->path()).filePath(QStringLiteral("evil"))));
        QVERIFY(QDir(m_bin).entryList({QStringLiteral("*.pending"), QStringLiteral("*.download")}).isEmpty());
    }

    // Describes a one-dir build: bundleExecutable, not archiveEntry, names the program. Although
    // it stands among the slots, Qt Test doesn't run it as a test because it takes a parameter.
    BinaryInfo oneDirEntry(const QByteArray& archive)
    {
        BinaryInfo info = entry(BinaryType::ytDlp, QStringLiteral("/t/yt-dlp_linux.zip"), archive);
        info.isArchive = true;
        info.bundleExecutable = QStringLiteral("yt-dlp");
        return info;
    }

    void oneDirBuildIsStagedVerifiedAndPublished()
    {
        QStringList verified;
        const Run run = download(oneDirEntry(makeOneDirBuild(QStringLiteral("1.0"))),
                                 [&verified](QString path) -> QCoro::Task<std::optional<QString>> {
                                     verified << path;
                                     co_return std::nullopt;
                                 });
        QCOMPARE(toString(run.last().status), toString(BinaryDownloadStatus::completed));
        // The installed program is reached through the pointer file. If there is no pointer the
        // path becomes empty and the next check fails, instead of an empty optional being read.
        const QString program = bundleProgramFromPointer(m_bin, BinaryType::ytDlp).value_or(QString());
        QVERIFY(QFileInfo(program).isExecutable());
        QVERIFY(bundleRuntimeIntact(program));
        // The hook saw the staged program, never the published one.
        QCOMPARE(verified.size(), 1);
        // Only the folder name differs between staging and publishing: a program now at X/yt-dlp
        // was shown to the hook as X.pending/yt-dlp.
        QCOMPARE(verified.front(), QFileInfo(program).dir().path() + QStringLiteral(".pending/yt-dlp"));
        QVERIFY(QDir(m_bin).entryList({QStringLiteral("*.download"), QStringLiteral("*.tmp")}).isEmpty());
        QVERIFY(QDir(bundlesPath(m_bin, BinaryType::ytDlp)).entryList({QStringLiteral("*.pending")}, QDir::Dirs).isEmpty());
    }

    // An empty `hookRefusal` means the row runs without a hook, so the refusal must come from the
    // archive's own layout.
    void refusedOneDirBuildsLeaveNothingBehind_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("hookRefusal");
        const QString unexpected = QStringLiteral("The yt-dlp archive holds an unexpected entry beside yt-dlp.");
        const QString noProgram = QStringLiteral("The yt-dlp archive has no yt-dlp beside its runtime folder.");
        QTest::newRow("extra file") << makeOneDirBuild(QStringLiteral("1"), {{QStringLiteral("notes.txt"), "x"}}) << unexpected
                                    << QString();
        QTest::newRow("extra folder") << makeOneDirBuild(QStringLiteral("1"), {{QStringLiteral("lib/x.so"), "x"}}) << unexpected
                                      << QString();
        QTest::newRow("no runtime") << makeArchive({{QStringLiteral("yt-dlp"), fakeToolFor(BinaryType::ytDlp, QStringLiteral("1"))}}, true)
                                    << noProgram << QString();
        // Program and runtime folder are both present but one level down, under "build/", which
        // counts as having no program.
        QTest::newRow("program in a sub-folder")
            << makeArchive({{QStringLiteral("build/yt-dlp"), "x"}, {QStringLiteral("build/_internal/base_library.zip"), "x"}}, true)
            << noProgram << QString();
        QTest::newRow("climbs out") << makeOneDirBuild(QStringLiteral("1"), {{QStringLiteral("../evil"), "x"}})
                                    << QStringLiteral("The archive names a path outside its folder.") << QString();
        // The build itself is good; the hook's text must come back unchanged as the error message.
        QTest::newRow("hook refuses") << makeOneDirBuild(QStringLiteral("1")) << QStringLiteral("does not run")
                                      << QStringLiteral("does not run");
    }

    void refusedOneDirBuildsLeaveNothingBehind()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, refusal);
        QFETCH(QString, hookRefusal);
        const QString pointer = bundlePointerPath(m_bin, BinaryType::ytDlp);
        // The planted pointer names a folder "1" that is never created, so the bundles folder must
        // be wholly empty afterwards, while the pointer must keep its exact bytes.
        writeExecutable(pointer, R"({"folder":"1","executable":"yt-dlp"})");
        VerifyHook hook;
        if (!hookRefusal.isEmpty())
            hook = [hookRefusal](QString) -> QCoro::Task<std::optional<QString>> { co_return hookRefusal; };
        const Run run = download(oneDirEntry(archive), hook);
        QCOMPARE(toString(run.last().status), toString(BinaryDownloadStatus::error));
        QCOMPARE(run.message(), refusal);
        QCOMPARE(readFile(pointer), QByteArray(R"({"folder":"1","executable":"yt-dlp"})"));
        // Lists every kind of entry rather than just "*.pending", so a half-published folder would
        // be caught too. A bundles folder that doesn't exist also gives an empty list.
        QVERIFY(QDir(bundlesPath(m_bin, BinaryType::ytDlp)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        // From a staging folder inside the bundles folder, "../evil" would land here; the next
        // check covers unpacking in a folder directly under m_bin.
        QVERIFY(!QFileInfo::exists(QDir(m_bin).filePath(QStringLiteral("yt-dlp.bundles/evil"))));
        QVERIFY(!QFileInfo::exists(QDir(m_bin).filePath(QStringLiteral("evil"))));
        QVERIFY(QDir(m_bin).entryList({QStringLiteral("*.download")}).isEmpty());
    }

    void cancellingStopsTheTransferAndKeepsTheTool()
    {
        const QString live = ToolFiles::program(m_bin, BinaryType::ytDlp);
        writeExecutable(live, "installed");
        // At least 8 << 20 = 8,388,608 bytes, far more than the 65,536 the server will release.
        const QByteArray large = fakeTool(QStringLiteral("new"), 8 << 20);
        BinaryInfo info = entry(BinaryType::ytDlp, QStringLiteral("/slow/yt-dlp"), large);
        // Serves the same bytes at the same path, so `info` still matches, but holds back all
        // after the first 64 KiB. The transfer can't complete by itself, so only the cancel can
        // end it.
        m_server->putHeld(QStringLiteral("/slow/yt-dlp"), large, 64 * 1024);

        auto cancellation = ProcessCancellation::create();
        Run run;
        // -1 means not cancelled yet, which keeps the callback from cancelling twice.
        qsizetype eventsAtCancel = -1;
        auto loader = downloader();
        waitTask(loader.download(
            info, m_bin, {},
            [&](const BinaryDownloadProgress& event) {
                run.events.push_back(event);
                if (event.status == BinaryDownloadStatus::downloading && eventsAtCancel < 0) {
                    // Taken after the push, so it counts the event that triggers the cancel. If
                    // that is the second event, the value is 2 and the list must still hold 2 at
                    // the end: no later event, not even an error, is reported.
                    eventsAtCancel = qsizetype(run.events.size());
                    cancellation->cancel();
                }
            },
            cancellation));
        // The download ends at the next event after the cancel, long before the body is sent.
        QCOMPARE(qsizetype(run.events.size()), eventsAtCancel);
        QCOMPARE(readFile(live), QByteArray("installed"));
        QVERIFY(QDir(m_bin).entryList({QStringLiteral("*.pending")}).isEmpty());
        // The connection is closed, so the server stops sending.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->clientWentAway(QStringLiteral("/slow/yt-dlp")), 30000);
        // Read only after the server has seen the client leave, when the count can no longer grow:
        // 65,536 bytes, the released part and nothing more.
        QCOMPARE(m_server->bytesSent(QStringLiteral("/slow/yt-dlp")), qint64(64 * 1024));
    }

    void wrongSizeOrDigestIsRefused()
    {
        const QByteArray tool = fakeToolFor(BinaryType::galleryDl, QStringLiteral("1.0"));
        BinaryInfo sized = entry(BinaryType::galleryDl, QStringLiteral("/t/gallery-dl"), tool);
        // One byte more than the server sends, while the digest stays right, so the size check
        // alone must refuse it.
        sized.size = tool.size() + 1;
        Run run = download(sized);
        QCOMPARE(run.message(),
                 QStringLiteral("Size verification failed for gallery-dl. Manifest expected %1 bytes, downloaded %2 bytes.")
                     .arg(tool.size() + 1)
                     .arg(tool.size()));

        BinaryInfo hashed = entry(BinaryType::galleryDl, QStringLiteral("/t/gallery-dl"), tool);
        // The size is right this time, so the check gets as far as the digest. 64 characters is
        // the length of a SHA-256 in hex.
        hashed.sha256AfterSigning = QString(64, QLatin1Char('a'));
        run = download(hashed);
        QVERIFY(run.message().startsWith(
            QStringLiteral("Integrity verification failed for gallery-dl. Pinned SHA-256 expected %1, downloaded file hashed to %2.")
                .arg(QString(64, QLatin1Char('a')), sha256Of(tool))));
        QVERIFY(!QFileInfo::exists(ToolFiles::program(m_bin, BinaryType::galleryDl)));
        QVERIFY(QDir(m_bin).entryList({QStringLiteral("*.download")}).isEmpty());
    }

    void statusErrorsRetryOnlyWhenTransient()
    {
        const QByteArray tool = fakeToolFor(BinaryType::ytDlp, QStringLiteral("1"));
        const BinaryInfo missing = entry(BinaryType::ytDlp, QStringLiteral("/t/missing"), tool);
        m_server->failNext(QStringLiteral("/t/missing"), {404});
        Run run = download(missing);
        QCOMPARE(run.message(), QStringLiteral("Request failed for yt-dlp: HTTP 404."));
        // One request proves there was no retry: the list held a single 404, so a second request
        // would have received the tool.
        QCOMPARE(m_server->requestCount(QStringLiteral("/t/missing")), 1);

        const BinaryInfo busy = entry(BinaryType::ytDlp, QStringLiteral("/t/busy"), tool);
        // One status for each attempt: three requests with two waits between them, 2 s and then 5
        // s, after which the last status is reported.
        m_server->failNext(QStringLiteral("/t/busy"), {503, 503, 503});
        // Drops delays noted earlier, since the comparison below is with the whole list.
        m_timers->delays.clear();
        run = download(busy);
        QCOMPARE(run.message(), QStringLiteral("Request failed for yt-dlp: HTTP 503."));
        QCOMPARE(m_server->requestCount(QStringLiteral("/t/busy")), 3);
        QCOMPARE(m_timers->delays, (std::vector<Microseconds>{std::chrono::seconds(2), std::chrono::seconds(5)}));

        // With a single 503 queued, the second attempt gets the content and the download
        // completes.
        m_server->failNext(QStringLiteral("/t/busy"), {503});
        run = download(busy);
        QCOMPARE(toString(run.last().status), toString(BinaryDownloadStatus::completed));
    }

    void mirrorsAreTriedInOrderAndAllReasonsReported()
    {
        const QByteArray tool = fakeToolFor(BinaryType::deno, QStringLiteral("deno 2"));
        BinaryInfo info = entry(BinaryType::deno, QStringLiteral("/t/a"), tool);
        // A single 500, after which this path would serve the tool. The error expected below
        // therefore also shows that a failed address is left for the next mirror without another
        // try.
        m_server->failNext(QStringLiteral("/t/a"), {500});
        info.mirrorUrls = {m_server->url(QStringLiteral("/t/b")), m_server->url(QStringLiteral("/t/c"))};
        m_server->failNext(QStringLiteral("/t/b"), {502});
        m_server->failNext(QStringLiteral("/t/c"), {403});
        Run run = download(info);
        // Reasons are numbered in the order tried, the main address first. Each keeps its own full
        // stop, hence ".;" between them and ".." after the last.
        QCOMPARE(run.message(),
                 QStringLiteral("All 3 mirror(s) failed for Deno: 1) 127.0.0.1: Request failed for Deno: HTTP 500.; "
                                "2) 127.0.0.1: Request failed for Deno: HTTP 502.; 3) 127.0.0.1: Request failed for Deno: "
                                "HTTP 403.. Check your connection or retry when the providers are reachable."));

        m_server->failNext(QStringLiteral("/t/a"), {500});
        // The mirror is the main address again: the first request uses up the 500 and the second
        // gets the tool.
        info.mirrorUrls = {m_server->url(QStringLiteral("/t/a"))};
        m_server->put(QStringLiteral("/t/a"), tool);
        run = download(info);
        QCOMPARE(toString(run.last().status), toString(BinaryDownloadStatus::completed));
    }

    void resumesAPartialFileWithRange()
    {
        const QByteArray tool = fakeToolFor(BinaryType::ytDlp, QStringLiteral("1"));
        const BinaryInfo info = entry(BinaryType::ytDlp, QStringLiteral("/t/yt"), tool);
        QDir().mkpath(m_bin);
        const QString partial = QDir(m_bin).filePath(BinaryDownloader::partialFileName(info, info.url));
        // The partial's name carries the first 12 characters of the digest, so bytes left from a
        // build with another digest aren't taken up for this one.
        QVERIFY(partial.endsWith(QLatin1Char('.') + info.sha256AfterSigning.left(12) + QStringLiteral(".download")));
        QFile file(partial);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A true prefix of the tool, so the joined file still matches the pinned size and digest.
        file.write(tool.left(100));
        file.close();
        const Run run = download(info);
        QCOMPARE(toString(run.last().status), toString(BinaryDownloadStatus::completed));
        const auto first = std::find_if(run.events.begin(), run.events.end(), [](const auto& event) {
            return event.status == BinaryDownloadStatus::downloading;
        });
        QVERIFY(first != run.events.end());
        // The total is that of the whole tool, not of the remainder: tool.size(), not tool.size()
        // - 100.
        QCOMPARE(first->total, tool.size());
        QVERIFY(first->downloaded > 100);
        QCOMPARE(readFile(ToolFiles::program(m_bin, BinaryType::ytDlp)), tool);
    }

    void verifyRefusalDeletesTheDownload()
    {
        const QByteArray tool = fakeToolFor(BinaryType::ytDlp, QStringLiteral("1"));
        const Run run = download(entry(BinaryType::ytDlp, QStringLiteral("/t/yt"), tool),
                                 [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("refused"); });
        QCOMPARE(run.message(), QStringLiteral("refused"));
        // No name filter, and hidden files are included: after a refusal by the hook no file of
        // any name may remain.
        QVERIFY(QDir(m_bin).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void untrustedCertificateIsReportedAsTls()
    {
        const QByteArray tool = fakeToolFor(BinaryType::ytDlp, QStringLiteral("1"));
        const BinaryInfo info = entry(BinaryType::ytDlp, QStringLiteral("/t/yt"), tool);
        ToolsHttp http = m_server->http();
        // Clears the TLS settings in this copy only. The downloader is built by hand because
        // download() would take the server's full settings.
        http.tls.reset();
        BinaryDownloader untrusting({http, m_timers});
        Run run;
        QCoro::waitFor(untrusting.download(info, m_bin, {}, [&run](const auto& event) { run.events.push_back(event); }));
        QVERIFY2(run.message().startsWith(QStringLiteral("Request failed for yt-dlp: HandshakeException")), qPrintable(run.message()));
    }

    void githubMirrorChain()
    {
        const QString url = QStringLiteral("https://github.com/o/r/releases/download/v1/x.zip");
        // The qualifier is needed: inside this method the plain name finds the test slot, which
        // hides the function under test.
        const QStringList chain = korvel::githubMirrorChain(url);
        QCOMPARE(chain.size(), 2);
        // Each mirror puts something in front of the complete original address, and the original
        // itself isn't part of the chain.
        for (const QString& mirror : chain)
            QVERIFY(mirror.endsWith(url) && mirror != url);
        // Plain http and other hosts get no mirrors.
        QVERIFY(korvel::githubMirrorChain(QStringLiteral("http://github.com/o/r")).isEmpty());
        QVERIFY(korvel::githubMirrorChain(QStringLiteral("https://example.com/o/r")).isEmpty());
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is declared in a .cpp file,
// and it must follow the class definition.
KORVEL_TEST_CLASS(BinaryDownloaderTest);
#include "tst_binary_downloader.moc"
