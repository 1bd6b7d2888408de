/*
 * Runs the speech-to-text service from engine download to finished subtitle file, with a shell
 * script in place of the engine and a local HTTP server in place of the download hosts. A rig owns
 * the temporary directory, the server and the network manager, and builds services over that one
 * directory, so a later service finds what an earlier one installed. Tests then watch what
 * listeners hear, which files remain and whether child processes are gone.
 */
#include "conversion_run_fixture.h"
#include "features/conversion/data/whisper_service.h"
#include "support/app_log_capture.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTest>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;

namespace {

// A stand-in engine of the accepted size.
QByteArray fakeWhisper(const QByteArray& body) {
    // The padding brings the script up to the minimum engine size. It sits in a comment after
    // `exit 0`, so the shell never runs it.
    QByteArray script = "#!/bin/sh\n" + body + "\nexit 0\n#";
    script += QByteArray(int(WhisperService::kMinEngineBytes), 'x');
    return script + '\n';
}

// Arguments: -m model -f wav -osrt -of out -l language ...
const QByteArray kTranscribing = "echo 'progress =  40%' >&2\n"
                                 "printf '1\\n00:00:00,000 --> 00:00:01,000\\nHello\\n' > \"$7.srt\"";

// A zip of the named entries, made by Python's zip module so that any name
// can be written; `more` adds entries through the open archive `z`.
QByteArray zipOf(const QString& folder, const QList<std::pair<QString, QByteArray>>& entries,
                 const QStringList& more = {}) {
    QStringList script{u"import sys, zipfile"_qs, u"z = zipfile.ZipFile(sys.argv[1], 'w')"_qs};
    // Entries from `more` are written ahead of the listed ones, so a bad entry comes before a good
    // program in the archive.
    script << more;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString content = QDir(folder).filePath(u"entry%1"_qs.arg(i));
        writeFile(content, entries[i].second);
        // Path and name go between single quotes unescaped, so neither may hold a quote or a
        // backslash.
        script << u"z.write(%1, %2)"_qs.arg(u"'"_qs + content + u"'"_qs, u"'"_qs + entries[i].first + u"'"_qs);
    }
    script << u"z.close()"_qs;
    const QString zip = QDir(folder).filePath(u"engine.zip"_qs);
    // After -c and the script, the next argument is sys.argv[1], the path the script opens for
    // writing. A later call in the same folder replaces that zip, which is why the bytes are
    // returned and not the path.
    runTool(u"python3"_qs, {u"-c"_qs, script.join(QLatin1Char('\n')), zip});
    return readFile(zip);
}

// Keeps what a download's listener heard.
struct FetchRecorder final : WhisperFetchListener {
    QList<double> heard;
    void fetched(double fraction) override { heard << fraction; }
};

struct WhisperRig {
    QTemporaryDir dir;
    LocalHttpServer server;
    std::mutex mutex;
    QHash<QString, QByteArray> bodies;
    QNetworkAccessManager network;

    WhisperRig() {
        server.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            // Requests are handled on the server's threads while serve() runs on the test's, so
            // both lock around `bodies`.
            std::lock_guard lock(mutex);
            const QString path = QString::fromStdString(request.path);
            // A path that was not served answers 404, like a download that does not exist.
            if (!bodies.contains(path)) {
                response.status = 404;
                return;
            }
            response.set_content(bodies.value(path).toStdString(), "application/octet-stream");
        });
        server.start();
    }
    // Serving a path again replaces its body, which lets a test offer a bad file first and a good
    // one next.
    void serve(const QString& path, const QByteArray& body) {
        std::lock_guard lock(mutex);
        bodies.insert(path, body);
    }
    // Services from one rig share the support and cache directories and differ in engine address
    // and checksum only. They are handed a pointer to the rig's network manager, so the rig has to
    // outlive them.
    std::shared_ptr<WhisperService> service(const QString& engineUrl, const QString& sha256) {
        ToolsHttp http;
        http.network = &network;
        http.userAgent = u"test"_qs;
        return std::make_shared<WhisperService>(
            dir.filePath(u"support"_qs), WhisperSources{engineUrl, sha256, server.baseUrl() + u"/models/"_qs},
            http, std::make_shared<FixedPathService>(dir.filePath(u"support"_qs), dir.filePath(u"cache"_qs)));
    }
    // A service whose engine and model are in place.
    std::shared_ptr<WhisperService> installed(const QByteArray& body) {
        const QByteArray zip = zipOf(dir.path(), {{u"build/bin/whisper-cli"_qs, fakeWhisper(body)}});
        serve(u"/engine.zip"_qs, zip);
        auto whisper = service(server.baseUrl() + u"/engine.zip"_qs, sha256Of(zip));
        // QVERIFY fails with a bare `return`, which does not compile in a function that returns a
        // value, hence the lambda. A failure is recorded, but installed() still carries on.
        [&] { QVERIFY(waitTask(whisper->ensureEngine(std::make_shared<FetchRecorder>()))); }();
        // The model is written straight to its path, bypassing the download and its size check.
        // Five bytes will do, as none of the script bodies here opens it.
        writeFile(waitTask(whisper->modelPath(WhisperQuality::balanced)), "model");
        return whisper;
    }
    static QString sha256Of(const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    // A run works in a kvl_job_ directory below the cache, so an empty list means that finished
    // runs have cleaned up.
    QStringList workspaces() const {
        return QDir(QDir(dir.path()).filePath(u"cache/tmp"_qs))
            .entryList({u"kvl_job_*"_qs}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

struct Heard final : WhisperListener {
    QList<WhisperProgress> events;
    // Keeps the run alive: letting go of this pointer is one of the ways to stop a transcription.
    std::shared_ptr<WhisperRun> run;
    // The last event decides: its error if it has one, else its stage, and an empty string when
    // nothing was heard.
    QString ending() const { return events.isEmpty() ? QString() : events.last().error.value_or(events.last().stage); }
    void heard(const WhisperProgress& event) override { events.append(event); }
};

std::shared_ptr<Heard> transcribe(WhisperService& whisper, const QString& input) {
    // The listener exists before the run does, so events sent during the call are recorded even
    // though `run` is not set yet.
    auto heard = std::make_shared<Heard>();
    heard->run = whisper.transcribe(installedFfmpeg(), u"auto"_qs, input, WhisperQuality::balanced, false, heard);
    return heard;
}

} // namespace

class WhisperServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fit half the processors, held between 2 and 8: 3 halves to 1 and is raised to 2, 32
    // halves to 16 and is cut to 8.
    void threads_data() {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("threads");
        QTest::newRow("12") << 12 << 6;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3") << 3 << 2;
        QTest::newRow("32") << 32 << 8;
    }
    void threads() {
        QFETCH(int, processors);
        QFETCH(int, threads);
        QCOMPARE(WhisperService::threadCount(processors), threads);
    }

    void progressLines() {
        // The fraction is not the engine's bare percentage. The two values here lie on 0.05 + 0.95
        // × share: 40% gives 0.05 + 0.38 = 0.43, and 100% gives 1.
        QCOMPARE(WhisperService::listeningFraction(u"whisper_print_progress_callback: progress =  40%"_qs), 0.43);
        QCOMPARE(WhisperService::listeningFraction(u"progress = 100%"_qs), 1.0);
        QVERIFY(!WhisperService::listeningFraction(u"whisper_init_from_file"_qs));
        const QString line = u"whisper_print_progress_callback: progress =  40%"_qs;
        QElapsedTimer timer;
        timer.start();
        // The sum is used after the loop, so the compiler cannot drop the measured calls.
        double sum = 0;
        for (int i = 0; i < 100'000; ++i)
            sum += WhisperService::listeningFraction(line).value_or(0);
        qInfo("one engine progress line: %.3f us", double(timer.nsecsElapsed()) / 100'000 / 1000);
        QVERIFY(sum > 0);
    }

    // The engine archive is unpacked flat, program and libraries only; an
    // archive that is refused leaves the installed engine as it was.
    void engineArchives() {
        WhisperRig rig;
        // With no address and no checksum there is nothing to fetch, and the call reports failure.
        QVERIFY(!waitTask(rig.service(QString(), QString())->ensureEngine(std::make_shared<FetchRecorder>())));
        const QByteArray good = zipOf(rig.dir.path(), {{u"release/bin/whisper-cli"_qs, fakeWhisper("true")},
                                                       {u"release/lib/libwhisper.so.1"_qs, "lib"},
                                                       {u"release/README.md"_qs, "readme"}});
        rig.serve(u"/good.zip"_qs, good);
        const auto whisper = rig.service(rig.server.baseUrl() + u"/good.zip"_qs, WhisperRig::sha256Of(good));
        QVERIFY(waitTask(whisper->ensureEngine(std::make_shared<FetchRecorder>())));
        const QDir bin(QFileInfo(whisper->enginePath()).absolutePath());
        // Folders inside the archive are flattened away and the readme is left out.
        QCOMPARE(bin.entryList(QDir::Files, QDir::Name), (QStringList{u"libwhisper.so.1"_qs, u"whisper-cli"_qs}));
        QVERIFY(QFileInfo(whisper->enginePath()).isExecutable());
        QVERIFY(!QFileInfo::exists(whisper->root() + u"/whisper-bin-x64.zip"_qs));

        // With the program deleted and the library holding other bytes than the archive's, an
        // install that touched either file would show in the checks below.
        QFile::remove(whisper->enginePath());
        writeFile(bin.filePath(u"libwhisper.so.1"_qs), "kept");
        const QByteArray climbing = zipOf(rig.dir.path(), {{u"whisper-cli"_qs, fakeWhisper("true")},
                                                           {u"../../evil.so"_qs, "evil"}});
        rig.serve(u"/climbing.zip"_qs, climbing);
        // The checksum matches this archive, so the refusal must come from the climbing entry. The
        // whisper-cli beside it is acceptable by itself and still must not be installed.
        const auto refused = rig.service(rig.server.baseUrl() + u"/climbing.zip"_qs, WhisperRig::sha256Of(climbing));
        QVERIFY(!waitTask(refused->ensureEngine(std::make_shared<FetchRecorder>())));
        QCOMPARE(readFile(bin.filePath(u"libwhisper.so.1"_qs)), QByteArray("kept"));
        QVERIFY(!QFileInfo::exists(rig.dir.filePath(u"support/evil.so"_qs)));
        // Here the archive is the good one and the checksum is of other bytes, so the mismatch
        // alone has to stop it.
        const auto wrong = rig.service(rig.server.baseUrl() + u"/good.zip"_qs, WhisperRig::sha256Of("other"));
        QVERIFY(!waitTask(wrong->ensureEngine(std::make_shared<FetchRecorder>())));
        QVERIFY(!QFileInfo::exists(wrong->enginePath()));
    }

    // An archive that would write outside the engine's files or fill the
    // disk is refused whole: nothing is installed or replaced, no staging
    // is left.
    void hostileArchivesAreRefused_data() {
        // `entries` are lines of Python that zipOf() runs with the open archive `z`; `reason` is
        // text the log must contain. The inflating row writes 1126 blocks of 1 MiB, 102 MiB more
        // than 1 GiB.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("reason");
        // System 3 is Unix, which puts the file mode in the upper 16 bits of the attributes. Mode
        // 0o120777 is a symbolic link, and the entry's content is its target.
        QTest::newRow("link to a system file")
            << QStringList{u"i = zipfile.ZipInfo('libwhisper.so.1')"_qs, u"i.create_system = 3"_qs,
                           u"i.external_attr = 0o120777 << 16"_qs, u"z.writestr(i, '/etc/passwd')"_qs}
            << u"link entry"_qs;
        // 1.1 GiB of zeros deflate to about a megabyte.
        QTest::newRow("inflates past 1 GiB")
            << QStringList{u"i = zipfile.ZipInfo('libggml.so')"_qs, u"i.compress_type = zipfile.ZIP_DEFLATED"_qs,
                           u"f = z.open(i, 'w', force_zip64=True)"_qs, u"block = bytes(1 << 20)"_qs,
                           u"for _ in range(1126): f.write(block)"_qs, u"f.close()"_qs}
            << u"inflates to more than an engine holds"_qs;
    }
    void hostileArchivesAreRefused() {
        QFETCH(QStringList, entries);
        QFETCH(QString, reason);
        AppLogCapture log;
        WhisperRig rig;
        const auto whisper = rig.installed("true");
        const QDir bin(QFileInfo(whisper->enginePath()).absolutePath());
        writeFile(bin.filePath(u"libwhisper.so.1"_qs), "kept");
        QFile::remove(whisper->enginePath());
        const QByteArray zip = zipOf(rig.dir.path(), {{u"whisper-cli"_qs, fakeWhisper("echo hostile")}}, entries);
        rig.serve(u"/hostile.zip"_qs, zip);
        const auto hostile = rig.service(rig.server.baseUrl() + u"/hostile.zip"_qs, WhisperRig::sha256Of(zip));
        QVERIFY(!waitTask(hostile->ensureEngine(std::make_shared<FetchRecorder>())));
        // A failed install is not enough: the log must name the expected reason, or an unrelated
        // failure would pass as a refusal.
        QVERIFY2(log.text().contains(u"[Whisper] Could not unpack the engine"_qs) && log.text().contains(reason),
                 qPrintable(log.text()));
        QCOMPARE(readFile(bin.filePath(u"libwhisper.so.1"_qs)), QByteArray("kept"));
        // Hidden entries are listed too, so staging left under a dotted name would be seen.
        QCOMPARE(bin.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"libwhisper.so.1"_qs});
    }

    void modelsAreTakenBySize() {
        WhisperRig rig;
        const auto whisper = rig.service(QString(), QString());
        // A body of 1024 bytes is under the minimum and is refused even though the download itself
        // succeeds.
        rig.serve(u"/models/ggml-base-q5_1.bin"_qs, QByteArray(1024, 'm'));
        QVERIFY(!waitTask(whisper->ensureModel(WhisperQuality::fast, std::make_shared<FetchRecorder>())));
        // Exactly the minimum size is accepted. The same path is served again, so this also shows
        // that the refused file does not block a second try.
        rig.serve(u"/models/ggml-base-q5_1.bin"_qs, QByteArray(int(WhisperService::kMinModelBytes), 'm'));
        const auto recorder = std::make_shared<FetchRecorder>();
        QVERIFY(waitTask(whisper->ensureModel(WhisperQuality::fast, recorder)));
        // The listener follows the download to its end.
        QVERIFY(!recorder->heard.isEmpty());
        QCOMPARE(recorder->heard.last(), 1.0);
        QVERIFY(waitTask(whisper->hasModel(WhisperQuality::fast)));
    }

    void transcribes() {
        WhisperRig rig;
        // The script writes its cue to $7.srt, the seventh argument being the one after -of, and
        // reports 40% on stderr.
        const auto whisper = rig.installed(kTranscribing);
        const auto heard = transcribe(*whisper, h264Aac(rig.dir.path()));
        QTRY_VERIFY_WITH_TIMEOUT(heard->run->hasEnded(), 60'000);
        QCOMPARE(heard->ending(), u"Done"_qs);
        QStringList stages;
        for (const WhisperProgress& p : heard->events)
            stages << p.stage + u" "_qs + QString::number(p.fraction);
        // The whole list is compared, so an extra or repeated event fails too. The engine's 40%
        // arrives as 0.43.
        QCOMPARE(stages, (QStringList{u"Preparing audio 0.02"_qs, u"Listening 0.43"_qs, u"Done 1"_qs}));
        // The result lies outside the job's workspace, so it is still there once the workspace is
        // removed.
        QCOMPARE(*heard->events.last().srtPath, whisper->root() + u"/last.srt"_qs);
        QVERIFY(readFile(*heard->events.last().srtPath).contains("Hello"));
        QVERIFY(rig.workspaces().isEmpty());
    }

    // A stop, a cancel or a dropped hold ends the engine; one run at a time.
    void stops_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << u"cancel"_qs;
        QTest::newRow("dropped hold") << u"drop"_qs;
    }
    void stops() {
        QFETCH(QString, how);
        WhisperRig rig;
        // `exec` replaces the shell with sleep, so the engine process is the sleep itself and
        // ending it leaves no child behind. The odd duration makes it easy to find among the
        // running processes.
        const auto whisper = rig.installed("exec sleep 41");
        auto heard = transcribe(*whisper, h264Aac(rig.dir.path()));
        // Audio is prepared before the engine starts, so wait until the engine really runs;
        // otherwise the stop would hit the earlier stage.
        QTRY_VERIFY_WITH_TIMEOUT(runningChildrenOf(u"sleep 41"_qs) == 1, 30'000);
        const auto second = transcribe(*whisper, h264Aac(rig.dir.path()));
        // Read without waiting: the refusal has to be heard before transcribe() returns.
        QCOMPARE(second->ending(), u"A transcription is already running"_qs);
        if (how == u"cancel"_qs) {
            whisper->cancel();
            QTRY_VERIFY_WITH_TIMEOUT(heard->run->hasEnded(), 10'000);
            QCOMPARE(heard->ending(), u"Cancelled"_qs);
        } else {
            heard->run.reset();
            // The run can no longer be asked once its pointer is dropped, so the service is polled
            // instead.
            QTRY_VERIFY_WITH_TIMEOUT(!whisper->isRunning(), 10'000);
        }
        // Checked once and not polled: by the time a run counts as ended, its process must be
        // gone.
        QCOMPARE(runningChildrenOf(u"sleep 41"_qs), 0);
        QVERIFY(rig.workspaces().isEmpty());
    }

    void missingEngine() {
        WhisperRig rig;
        // The service pointer is a temporary released at the end of this statement; `heard` keeps
        // the run so that it can still be polled.
        const auto heard = transcribe(*rig.service(QString(), QString()), h264Aac(rig.dir.path()));
        QTRY_VERIFY(heard->run->hasEnded());
        QCOMPARE(heard->ending(), u"The speech engine is not installed yet"_qs);
    }
};

KORVEL_TEST_CLASS(WhisperServiceTest);
#include "tst_whisper_service.moc"
