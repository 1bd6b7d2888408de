/*
 * Sends calls through the bridge into the real engine library and checks the answers, covering
 * files, downloads, daemon jobs, contained processes and yt-dlp extraction. The tests share the
 * engine that realEngine() returns, so ids differ between them and whatever is started under an id
 * is cleaned up or cancelled where the test needs it. Content comes from files in m_dir and from
 * HTTP servers started inside the tests. Failures are mostly compared as text through errorOf,
 * while one test goes below the typed calls and hands over raw argument bytes.
 */
#include "bridge/engine_call_handler.h"
#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib_wire.h"
#include "bridge/native_bridge_abi.h"
#include "core/config/build_info.h"
#include "core/crypto/sha256.h"
#include "engine/wire/byte_writer.h"
#include "real_engine.h"
#include "support/local_http_server.h"
#include "support/test_files.h"
#include "support/test_latch.h"
#include "support/task_wait.h"
#include <nlohmann/json.hpp>
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <httplib.h>
#include <thread>

using namespace korvel;
using namespace korvel::bridge;
using korvel::test::writeFile;
using korvel::test::realEngine;
using korvel::test::waitTask;

namespace {

// Success gives an empty string, so a check with startsWith or contains also fails when the
// expected exception never came.
template <class T> QString errorOf(QCoro::Task<T> task) {
    try {
        waitTask(std::move(task));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// Polls until the download has ended one way or another. A failed status carries its reason behind
// the word, hence the prefix test; lower-casing serves this comparison alone, and the caller gets
// the status as reported. After 20 seconds a default DTO is returned, so the caller's status check
// fails instead of the test hanging.
DownloadProgressDto waitForFinalStatus(const QString& id) {
    DownloadProgressDto progress;
    const bool ended = QTest::qWaitFor(
        [&] {
            progress = waitTask(realEngine().downloadGetProgress(id));
            const QString status = progress.status.toLower();
            return status == "completed" || status == "cancelled" || status.startsWith("failed");
        },
        20000);
    return ended ? progress : DownloadProgressDto{};
}
} // namespace

class EngineBridgeRealTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void abiMatchesThisBuild() {
        waitTask(verifyNativeBridgeAbi(realEngine(), BuildInfo::buildId()));
        QCOMPARE(waitTask(realEngine().nativeBridgeAbi()), BuildInfo::buildId());
    }

    // The manager is already running once realEngine() has returned, so this single call is the
    // second start and must be refused.
    void managerStartsOnce() {
        QVERIFY_THROWS_EXCEPTION(AlreadyInitializedException, waitTask(realEngine().downloadManagerInit(10)));
    }

    void fileDigestAndIdentity() {
        const QString path = m_dir.filePath("digest.bin");
        // An empty file is valid input: it has a digest like any other and must not be reported as
        // an error.
        writeFile(path, QByteArray());
        QCOMPARE(waitTask(realEngine().fileSha256(path)),
                 QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        const auto first = waitTask(realEngine().fileIdentity(path));
        QVERIFY(first.has_value());
        // Two reads of an untouched file must agree, or the difference after the write below would
        // prove nothing.
        QCOMPARE(waitTask(realEngine().fileIdentity(path)), first);
        writeFile(path, "changed");
        QVERIFY(waitTask(realEngine().fileIdentity(path)) != first);
        // A directory has no identity and gives an empty optional, whereas hashing a missing path
        // is an error.
        QCOMPARE(waitTask(realEngine().fileIdentity(m_dir.path())), std::nullopt);

        const QString missing = errorOf(realEngine().fileSha256(m_dir.filePath("missing")));
        QVERIFY2(missing.startsWith("EngineException(Failed to hash file"), qPrintable(missing));
    }

    void authenticodeIsAnErrorOnLinux() {
        QVERIFY(errorOf(realEngine().windowsAuthenticodeIdentity("/bin/sh")).startsWith("EngineException("));
        // Unlike the call above, this one answers with a plain false for an attempt that was never
        // started, not with an exception.
        QCOMPARE(waitTask(realEngine().nativeYoutubeCommandAttempt("a", "pause")), false);
    }

    // 500 of 1000 bytes gives the 50 percent checked below. The field holding NA does not keep the
    // rest of the line from being parsed. A line without the progress prefix is no error but an
    // empty result.
    void progressLines() {
        const auto line =
            waitTask(realEngine().ytdlpParseProgress("[korvel-progress]downloading|500|1000|NA|250.5|2"));
        QVERIFY(line.has_value());
        QCOMPARE(line->percent, 50.0);
        QCOMPARE(line->downloadedBytes, std::optional<uint64_t>(500));
        QCOMPARE(line->speed, std::optional<double>(250.5));
        QCOMPARE(line->etaSeconds, std::optional<uint64_t>(2));
        QCOMPARE(line->status, QStringLiteral("downloading"));
        QCOMPARE(waitTask(realEngine().ytdlpParseProgress("[info] Downloading 1 format(s)")), std::nullopt);
    }

    void directDownloadThroughTheBridge() {
        // 3 MiB plus 17 makes 3145745 bytes, so the body does not end on a round block boundary
        // and a lost tail would show in the size.
        QByteArray body(3 * 1024 * 1024 + 17, '\0');
        for (int i = 0; i < body.size(); ++i) {
            // The product is cut to its low eight bits: at i = 9, 279 becomes 23. Neighbouring
            // bytes differ, so content shifted by one byte would not compare equal.
            body[i] = static_cast<char>(i * 31);
        }
        test::LocalHttpServer server;
        const std::string content = body.toStdString();
        server.server().Get("/file.bin", [&content](const httplib::Request&, httplib::Response& res) {
            res.set_content(content, "application/octet-stream");
        });
        server.start();
        const QString out = m_dir.filePath("direct.bin");
        waitTask(realEngine().downloadStart({"direct-1", server.baseUrl() + "/file.bin", out, std::nullopt,
                                             std::nullopt, 1u, QString("KorvelTest"), std::nullopt}));
        const auto done = waitForFinalStatus("direct-1");
        QCOMPARE(done.status, QStringLiteral("completed"));
        QCOMPARE(done.downloadedBytes, uint64_t(body.size()));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == body);
        // Cleanup makes the engine forget the id, so asking for its progress turns from an answer
        // into an error.
        waitTask(realEngine().downloadCleanup("direct-1"));
        QVERIFY(errorOf(realEngine().downloadGetProgress("direct-1")).contains("not found"));

        // The server has no route for this path and answers 404. Starting still succeeds; the
        // failure appears later, in the status.
        waitTask(realEngine().downloadStartWithHeaders(
            {"direct-404", server.baseUrl() + "/none", m_dir.filePath("none.bin"), std::nullopt, std::nullopt,
             std::nullopt, std::nullopt, std::nullopt},
            {QString("{}"), QString("a=b"), std::nullopt, std::nullopt}));
        const auto failed = waitForFinalStatus("direct-404");
        QVERIFY2(failed.status.startsWith("failed(\"HTTP_404_NOT_FOUND:"), qPrintable(failed.status));
    }

    void daemonRevisionsAndFeed() {
        auto& api = realEngine();
        // A source that sends its first bytes and then holds the transfer
        // open, so the job is still transferring when cancelled.
        test::TestLatch released;
        test::LocalHttpServer server;
        // Declared after the server, so it is destroyed first: the latch opens before the server
        // shuts down, and a handler still waiting on it can return. The latch itself is declared
        // before the server because the handler refers to it.
        const auto release = qScopeGuard([&] { released.open(); });
        server.server().Get("/slow", [&released](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [&released](size_t offset, httplib::DataSink& sink) {
                                                 // The first call has offset 0 and sends 1024 bytes.
                                                 // The next one blocks on the latch and then returns
                                                 // false, which ends the transfer without completing
                                                 // it.
                                                 if (offset == 0)
                                                     return sink.write(std::string(1024, 'x').data(), 1024);
                                                 released.wait();
                                                 return false;
                                             });
        });
        server.start();
        // Taken before the job exists, so its lastSequence marks the point from which the creation
        // has to show up as new events.
        const auto before = waitTask(api.downloadDaemonWatchSnapshot(0, 0));
        const auto created = waitTask(api.downloadDaemonCreateJob(
            "qzd-create-1", QString("intent-1"), server.baseUrl() + "/slow", m_dir.filePath("job.bin")));
        QCOMPARE(created.job.browserIntentId, std::optional<QString>("intent-1"));
        QVERIFY(created.job.revision > 0);
        const auto after = waitTask(api.downloadDaemonWatchSnapshot(before.lastSequence, 25000));
        QVERIFY(!after.events.isEmpty());
        QVERIFY(after.lastSequence > before.lastSequence);

        // A stale revision is refused with the phrase callers look for.
        const QString stale =
            errorOf(api.downloadDaemonSetPriority("qzd-priority-90-x", created.job.jobId, 0, 90));
        QVERIFY2(stale.contains("revisionConflict"), qPrintable(stale));

        // Read the current revision and cancel with it.
        int64_t revision = 0;
        for (const auto& job : waitTask(api.downloadDaemonWatchSnapshot(0, 0)).jobs) {
            if (job.jobId == created.job.jobId) {
                revision = job.revision;
            }
        }
        const auto cancelled = waitTask(api.downloadDaemonCancelJob(
            QStringLiteral("qzd-cancel-%1-r%2").arg(created.job.jobId).arg(revision), created.job.jobId,
            revision));
        QVERIFY(cancelled.revision > revision);

        // Caught up once the cancel has landed: nothing new, the same
        // sequence to continue from.
        DownloadDaemonSnapshotDto latest;
        // Each round continues from the sequence the last one returned, starting at the default of
        // the empty DTO. The flag is only ever set, so the jobs after the matching one cannot
        // clear it.
        for (bool cancelledState = false; !cancelledState;) {
            latest = waitTask(api.downloadDaemonWatchSnapshot(latest.lastSequence, 1000));
            for (const auto& job : latest.jobs) {
                cancelledState |= job.jobId == created.job.jobId && job.state == "cancelled";
            }
        }
        const auto idle = waitTask(api.downloadDaemonWatchSnapshot(latest.lastSequence, 50));
        QVERIFY(idle.events.isEmpty());
        QCOMPARE(idle.lastSequence, latest.lastSequence);
    }

    // A contained program runs under the supervisor beside the library: its
    // output and environment come through, and pause and cancel reach a
    // grandchild that left its session.
    void containedTreeThroughTheEngine() {
        auto& engine = realEngine();
        const QString pidFile = m_dir.filePath("tree.pid");
        const QString ticks = m_dir.filePath("tree.ticks");
        // setsid puts the ticking shell into a session of its own, and the subshell that launched
        // it ends at once. Its pid is written before the first tick. The outer shell prints the
        // greeting and then sleeps, so the tree stays alive until it is cancelled.
        const QString script =
            QStringLiteral("(setsid sh -c 'echo $$ > %1; while :; do echo t >> %2; sleep 0.05; done' &); "
                           "echo \"$GREETING\"; sleep 60")
                .arg(pidFile, ticks);
        waitTask(
            engine.containedProcessStart("real-tree", "/bin/sh", {"-c", script}, {{"GREETING", "hello"}}));
        QList<ContainedProcessLineDto> lines;
        // Collects the lines across polls and also returns the poll itself, so that the wait for
        // the end can look at finished.
        auto pollLines = [&] {
            const auto poll = waitTask(engine.containedProcessPoll("real-tree", 256));
            lines += poll.lines;
            return poll;
        };
        // The comma operator polls first and then tests, and the macro repeats both on each try.
        // Once the tick file has content, the pid file is complete too, as it is written earlier.
        QTRY_VERIFY_WITH_TIMEOUT((pollLines(), !lines.isEmpty() && QFile(ticks).size() > 0), 10000);
        QCOMPARE(lines.first().stream, QStringLiteral("stdout"));
        QCOMPARE(lines.first().text, QStringLiteral("hello"));
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const QString grandchild = QStringLiteral("/proc/%1").arg(pid.readAll().trimmed().toInt());
        // Field 3 of /proc/<pid>/stat: "T" while the process is stopped.
        const auto stopped = [&grandchild] {
            QFile stat(grandchild + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = stat.readAll();
            const int close = text.lastIndexOf(')');
            return close > 0 && close + 2 < text.size() && text[close + 2] == 'T';
        };

        QVERIFY(waitTask(engine.containedProcessPause("real-tree")));
        // The writer of the ticks is stopped, so the file no longer grows.
        QTRY_VERIFY_WITH_TIMEOUT(stopped(), 10000);
        // Measured only after the stop is confirmed, since a tick written between the pause call
        // and the stop would spoil the baseline.
        const qint64 pausedAt = QFile(ticks).size();
        QVERIFY(waitTask(engine.containedProcessResume("real-tree")));
        // Both conditions are needed: the process has left the stopped state, and it is really
        // writing again.
        QTRY_VERIFY_WITH_TIMEOUT(!stopped() && QFile(ticks).size() > pausedAt, 10000);

        QVERIFY(waitTask(engine.containedProcessCancel("real-tree")));
        ContainedProcessPollDto last;
        // The cancel call returning true is not the end; that is reported by a later poll, which
        // may still bring lines along.
        QTRY_VERIFY_WITH_TIMEOUT((last = pollLines()).finished, 10000);
        QCOMPARE(last.exitCode, std::nullopt);
        // Stricter than waiting for the process to die: when finished is reported, the /proc entry
        // must already be gone, so a zombie would fail here too.
        QVERIFY(!QFile::exists(grandchild));
        QVERIFY(waitTask(engine.containedProcessCleanup("real-tree")));

        // A program that does not exist is refused by the start call itself, so there is no
        // attempt to poll. The text must hold both the error code and the readable cause.
        const QString failed =
            errorOf(engine.containedProcessStart("real-missing", m_dir.filePath("none"), {}, {}));
        QVERIFY2(failed.contains("contained_process_spawn_failed") &&
                     failed.contains("Failed to spawn contained process: SpawnFailed"),
                 qPrintable(failed));
    }

    // Argument buffers the bridge would never write reach the engine raw.
    void hostileArgumentsAreRefused_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<int>("status");
        // Read as a little-endian length, the first four bytes say 10, but only one byte follows.
        QTest::newRow("truncated text") << 26 << QByteArray::fromHex("0a00000061") << 1;
        QTest::newRow("four billion arguments")
            << 6 << QByteArray::fromHex("01000000610100000078ffffffff") << 1;
        QTest::newRow("nothing at all") << 4 << QByteArray() << 1;
        QTest::newRow("unknown operation") << 11 << QByteArray() << 1;
        // An operation without an error type answers a panic instead.
        QTest::newRow("no-error operation") << 2 << QByteArray::fromHex("05") << 3;
    }

    void hostileArgumentsAreRefused() {
        QFETCH(int, operation);
        QFETCH(QByteArray, arguments);
        QFETCH(int, status);
        realEngine();
        const QString path = QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath("libkorvel_native.so");
        // A call handler built directly on the library file, which lets the test choose the
        // operation number and the argument bytes freely.
        EngineCallHandler handler(EngineLibWire::fromExternalLibrary(ExternalLibrary::open(path)));
        const QByteArray reply = waitTask(handler.call(operation, [&arguments](wire::ByteWriter& w) {
            // The bytes go out one at a time with u8, so no length is put in front of them and the
            // engine sees exactly the row's buffer.
            for (char c : arguments) {
                w.u8(static_cast<uint8_t>(c));
            }
        }));
        // A status byte, then the reason as a length-prefixed text that fills the rest.
        QVERIFY2(reply.size() > 5, reply.toHex().constData());
        QCOMPARE(int(reply[0]), status);
        const auto textLength = qFromLittleEndian<quint32>(reply.constData() + 1);
        QCOMPARE(qsizetype(textLength), reply.size() - 5);
        // A panic must also leave a JSON report on disk, with a message that is not empty and a
        // timestamp.
        if (status == 3) {
            const auto reports =
                QDir(test::realEnginePanicDir()).entryList({"engine-panic-*.json"}, QDir::Files);
            QVERIFY(!reports.isEmpty());
            QFile report(QDir(test::realEnginePanicDir()).filePath(reports.first()));
            QVERIFY(report.open(QIODevice::ReadOnly));
            const auto panic = nlohmann::json::parse(report.readAll().toStdString());
            QVERIFY(!panic.at("message").get<std::string>().empty());
            QVERIFY(panic.contains("timestamp"));
        }
        // The engine still answers afterwards.
        QCOMPARE(waitTask(realEngine().nativeBridgeAbi()), BuildInfo::buildId());
    }

    void extractionOfAServedClip() {
        const QString clip = m_dir.filePath("clip.mp4");
        QProcess ffmpeg;
        // Renders a test pattern of 2 seconds at 10 frames per second, 20 frames in all. The
        // program is looked up on the PATH and has to be installed, as does yt-dlp under /usr/bin.
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc=duration=2:size=160x120:rate=10", "-pix_fmt", "yuv420p", clip});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Declared before the server, so it outlives the handler that holds a reference to it.
        const std::string content = file.readAll().toStdString();
        test::LocalHttpServer server;
        server.server().Get("/media/clip.mp4", [&content](const httplib::Request&, httplib::Response& res) {
            res.set_content(content, "video/mp4");
        });
        server.server().Get("/media/page.html", [](const httplib::Request&, httplib::Response& res) {
            // The two sources differ only in the query, which makes them two entries of the list
            // although both lead to the same path on the server.
            res.set_content("<html><head><title>My list</title></head><body><video src=\"clip.mp4\"></video>"
                            "<video src=\"clip.mp4?b\"></video></body></html>",
                            "text/html");
        });
        server.start();

        YtdlpToolArgs tool{"/usr/bin/yt-dlp", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        const auto [playlist, entries] =
            waitTask(realEngine().ytdlpGetPlaylistInfo(tool, server.baseUrl() + "/media/page.html", 1, 2));
        QCOMPARE(playlist.title, QStringLiteral("My list"));
        QCOMPARE(entries.size(), 2);

        // Reused for the three extractions below, each changing only what its case needs: first
        // the clip, then a URL without a route, then a program that does not exist.
        YtdlpExtractArgs args;
        args.tool.binaryPath = "/usr/bin/yt-dlp";
        args.url = server.baseUrl() + "/media/clip.mp4";
        args.timeoutSecs = 60;
        args.infoJsonPath = m_dir.filePath("kept.info.json");
        const auto info = waitTask(realEngine().ytdlpExtractInfo(args));
        // The id is the served file's name without its extension.
        QCOMPARE(info.id, QStringLiteral("clip"));
        QCOMPARE(info.extractor, std::optional<QString>("generic"));
        QVERIFY(!info.formats.isEmpty());
        QCOMPARE(info.formats.first().ext, QStringLiteral("mp4"));
        QVERIFY(QFile::exists(*args.infoJsonPath));

        // Here yt-dlp runs and fails by itself, so the message starts with its own error. In the
        // last case it never starts, and the text speaks of executing it instead.
        args.url = server.baseUrl() + "/media/missing.mp4";
        const QString missing = errorOf(realEngine().ytdlpExtractInfo(args));
        QVERIFY2(missing.startsWith("EngineException(yt-dlp error: "), qPrintable(missing));

        args.tool.binaryPath = m_dir.filePath("no-yt-dlp");
        const QString spawn = errorOf(realEngine().ytdlpExtractInfo(args));
        // Compared in full, so the chain of causes with its line breaks and indentation is fixed
        // as well.
        QCOMPARE(spawn,
                 QStringLiteral("EngineException(Failed to execute yt-dlp\n\nCaused by:\n    Failed to spawn "
                                "contained process: SpawnFailed)"));
    }
};

KORVEL_TEST_CLASS(EngineBridgeRealTest);
#include "tst_engine_bridge_real.moc"
