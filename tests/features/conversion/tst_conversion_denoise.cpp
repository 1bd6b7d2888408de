/*
 * Exercises the download of a pinned denoise engine and the denoise runs that use it, with shell
 * scripts playing the engine and a loopback server playing its sources. A rig serves a script,
 * pins its SHA-256, has the service install it and builds a repository over that service. The
 * engine has to be installed before a run starts, and the config has to name the installed file,
 * or the run ends in a failure. Runs are judged from outside: by their recorded events, the
 * streams of the output, the children still alive and the workspaces left on disk.
 */
#include "conversion_run_fixture.h"
#include "features/conversion/data/deep_filter_service.h"
#include "features/conversion/data/pinned_download.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QTest>
#include <atomic>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;

namespace {

// A stand-in engine of the accepted size: the shell body, then padding
// after its exit that the shell never reads.
QByteArray fakeEngine(const QByteArray& body) {
    QByteArray script = "#!/bin/sh\n" + body + "\nexit 0\n#";
    // The padding alone is kMinBytes long, so the script passes the minimum whatever its body: the
    // first line, the exit line with its '#' and the last newline add 20 bytes, plus the body. The
    // '#' before the padding makes it one long shell comment.
    script += QByteArray(int(DeepFilterService::kMinBytes), 'x');
    return script + '\n';
}

// Copies the file named by the engine's fourth argument into the folder named by its third, so the
// "cleaned" sound equals the extracted one. The name in.wav matters: the mux step reads its sound
// from out/in.wav.
const QByteArray kCopying = "cp \"$4\" \"$3/in.wav\"";

QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Serves named bodies on loopback and counts the requests of each path.
struct EngineServer {
    LocalHttpServer http;
    // httplib calls the handler on its own threads while the test reads counts on its thread, so
    // both take this lock. Tests fill bodies without it and so have to do that before the first
    // request.
    std::mutex mutex;
    // Keyed by the path with its leading slash. A path without an entry answers 404, which is what
    // the "/gone" row of the first test relies on.
    QHash<QString, QByteArray> bodies;
    QHash<QString, int> hits;

    EngineServer() {
        http.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const QString path = QString::fromStdString(request.path);
            std::lock_guard lock(mutex);
            // Counted before the path is examined, so requests that end in a 404, a redirect or a
            // cut connection count as well.
            ++hits[path];
            if (path == u"/endless"_qs) {
                // A body without a length that never ends.
                response.set_chunked_content_provider("application/octet-stream",
                                                      [](size_t, httplib::DataSink& sink) {
                                                          // The provider runs after the handler has returned,
                                                          // again and again, so the chunk is static and not a
                                                          // local of the handler. It never reports the body as
                                                          // done; the response ends when write returns false
                                                          // because the client has hung up.
                                                          static const std::string chunk(64 * 1024, 'e');
                                                          return sink.write(chunk.data(), chunk.size());
                                                      });
                return;
            }
            if (path == u"/loop"_qs) {
                response.status = 302;
                // The target is the same path, so a client that follows redirects gets out of here
                // by its own limit alone.
                response.set_header("Location", "/loop");
                return;
            }
            if (!bodies.contains(path)) {
                response.status = 404;
                return;
            }
            response.set_content(bodies.value(path).toStdString(), "application/octet-stream");
        });
        // Started last, so that the handler is in place before the first request can arrive.
        http.start();
    }
    QString url(const QString& path) const { return http.baseUrl() + path; }
    int hitsOf(const QString& path) {
        std::lock_guard lock(mutex);
        return hits.value(path);
    }
};

// Member order matters. The fixture's datasource ends up holding a service that was given a
// pointer to network, and reverse destruction lets the fixture go before network and server.
struct DenoiseRig {
    EngineServer server;
    QNetworkAccessManager network;
    ConversionRunFixture fixture{std::nullopt};
    QString binDir = fixture.path(u"support/bin"_qs);
    QByteArray engine = fakeEngine(kCopying);

    // The order of paths is the order in which the sources are tried. The digest is passed
    // separately, so a test can pin bytes that some of the paths do not serve.
    std::shared_ptr<DeepFilterService> service(const QStringList& paths, const QString& sha256) {
        QStringList urls;
        for (const QString& path : paths)
            urls << server.url(path);
        ToolsHttp http;
        http.network = &network;
        http.userAgent = u"test"_qs;
        return std::make_shared<DeepFilterService>(binDir, DeepFilterRelease{urls, sha256}, http);
    }
    // An engine over this rig's service, installed from loopback.
    std::shared_ptr<ConversionRepositoryImpl> withEngine(const QByteArray& body) {
        // Steps build on each other: the script is served, then pinned, then installed, and then
        // the datasource is rebuilt around the service. fixture.ffmpeg is read here, so a test
        // that swaps in another ffmpeg has to do it before this call.
        engine = fakeEngine(body);
        server.bodies.insert(u"/engine"_qs, engine);
        auto deepFilter = service({u"/engine"_qs}, sha256Of(engine));
        // QVERIFY leaves its function with a plain return, which does not compile in one that
        // returns a value, so it stands in a void lambda. On failure the test is marked failed,
        // but this method goes on.
        [&] { QVERIFY(waitTask(deepFilter->ensure({}))); }();
        ConversionDatasourceServices services =
            conversionEngineServices(fixture.dir.path(), fixture.ffmpeg, fixture.gate, fixture.verdicts);
        services.deepFilter = deepFilter;
        fixture.datasource = std::make_shared<ConversionDatasource>(std::move(services));
        return std::make_shared<ConversionRepositoryImpl>(fixture.datasource);
    }
    QString enginePath() const { return QDir(binDir).filePath(u"deep-filter"_qs); }
};

// The sink shares ownership of the recorded events, so an event may arrive before the run is
// stored or after the caller has let go. The job id is fixed because the cancel tests name it. An
// empty length means that the caller does not know the clip's duration.
std::shared_ptr<RecordedEvents> startDenoise(ConversionRepositoryImpl& repo, const ConversionConfig& config,
                                             const QString& input, const QString& output,
                                             ConversionRepository::Duration length = {}) {
    auto recorded = std::make_shared<RecordedEvents>();
    recorded->run = repo.denoiseWithDeepFilter(config, length, input, u"job-denoise"_qs, output,
                                               [recorded](const ConversionProgress& e) { recorded->events.append(e); });
    return recorded;
}

// The list is also empty when cache/tmp does not exist, so callers can check a run that never made
// a workspace in the same way.
QStringList workspacesUnder(const QString& root) {
    return QDir(QDir(root).filePath(u"cache/tmp"_qs)).entryList({u"kvl_job_*"_qs}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class ConversionDenoiseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The engine comes from the first source that serves the pinned bytes.
    void ensureTakesTheFirstPinnedSource_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("installed");
        QTest::newRow("short primary, then a mirror") << QStringList{u"/short"_qs, u"/engine"_qs} << true;
        QTest::newRow("missing primary, then a mirror") << QStringList{u"/gone"_qs, u"/engine"_qs} << true;
        // The mirror is reached only if the download gives up on the loop by itself.
        QTest::newRow("redirect loop, then a mirror") << QStringList{u"/loop"_qs, u"/engine"_qs} << true;
        // "/other" is a complete script above the minimum size, so it is the digest that rules it
        // out.
        QTest::newRow("only wrong digests") << QStringList{u"/other"_qs, u"/short"_qs} << false;
    }
    void ensureTakesTheFirstPinnedSource() {
        QFETCH(QStringList, paths);
        QFETCH(bool, installed);
        DenoiseRig rig;
        rig.server.bodies.insert(u"/engine"_qs, rig.engine);
        rig.server.bodies.insert(u"/short"_qs, QByteArray(1024 * 1024, 'a'));
        rig.server.bodies.insert(u"/other"_qs, fakeEngine("echo other"));
        const auto service = rig.service(paths, sha256Of(rig.engine));
        std::optional<QString> path = waitTask(service->ensure({}));
        QCOMPARE(path.has_value(), installed);
        // Holds for success and failure alike: the part file is either moved into place or
        // removed.
        QVERIFY(!QFileInfo::exists(rig.enginePath() + u".part"_qs));
        if (!installed) {
            QVERIFY(!QFileInfo::exists(rig.enginePath()));
            return;
        }
        QCOMPARE(readFile(*path), rig.engine);
        QVERIFY(QFileInfo(*path).isExecutable());
        // Installed: found again without a download.
        const int hits = rig.server.hitsOf(u"/engine"_qs);
        // The hit count was taken just before, so an equal count afterwards shows that the
        // installed file was found on disk.
        QCOMPARE(waitTask(service->ensure({})), path);
        QCOMPARE(rig.server.hitsOf(u"/engine"_qs), hits);
        // A changed engine is no longer trusted.
        writeFile(*path, fakeEngine("echo changed"));
        // The replacement is still above the minimum size and sits at the same path, so a check of
        // existence or minimum size would accept it. The bytes themselves have to be compared with
        // the pin.
        QCOMPARE(waitTask(service->existingPath()), std::nullopt);
    }

    void concurrentEnsuresShareOneDownload() {
        DenoiseRig rig;
        rig.server.bodies.insert(u"/engine"_qs, rig.engine);
        const auto service = rig.service({u"/engine"_qs}, sha256Of(rig.engine));
        // Both calls are made before either result is awaited. One hit then shows that the second
        // caller was served by the first one's download, and the two QVERIFYs that both still got
        // a path.
        auto first = service->ensure({});
        auto second = service->ensure({});
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        QCOMPARE(rig.server.hitsOf(u"/engine"_qs), 1);
    }

    // A body that never ends is cut at the bound and its part file goes;
    // the next source is tried.
    void endlessBodyIsCutAtTheBound() {
        DenoiseRig rig;
        rig.server.bodies.insert(u"/engine"_qs, rig.engine);
        ToolsHttp http;
        http.network = &rig.network;
        http.userAgent = u"test"_qs;
        const QString part = rig.fixture.path(u"engine.part"_qs);
        // The last two fields bound the body's size, from 1 byte to 8 MiB. The endless path sends
        // 64 KiB chunks, so the upper bound is met after 128 of them.
        PinnedDownload download{{rig.server.url(u"/endless"_qs)}, sha256Of(rig.engine), 1, 8 * 1024 * 1024};
        QVERIFY(!waitTask(fetchPinned(http, download, part, {})));
        QVERIFY(!QFileInfo::exists(part));
        // Appended behind the endless source, which is therefore tried and cut a second time
        // before the mirror. That makes the two hits expected below, one for each fetch.
        download.urls << rig.server.url(u"/engine"_qs);
        QVERIFY(waitTask(fetchPinned(http, download, part, {})));
        // On success the verified bytes stay in the part file; moving them to a final name is left
        // to the caller of fetchPinned.
        QCOMPARE(readFile(part), rig.engine);
        QCOMPARE(rig.server.hitsOf(u"/endless"_qs), 2);
    }

    // A run extracts the sound, cleans it with the engine and muxes it with
    // the encoder the container takes, the bar going through each step.
    void denoiseRuns_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("lengthMs");
        QTest::newRow("mp4 keeps its video") << u"mp4"_qs << u"d.mp4"_qs << u"aac"_qs << true << 0;
        // The probe then runs beside the extraction.
        QTest::newRow("mp4 of a known length") << u"mp4"_qs << u"d.mp4"_qs << u"aac"_qs << true
                                               << 2000;
        // The input clip has a picture too, so the audio formats also check that the video stream
        // is dropped.
        QTest::newRow("mp3") << u"mp3"_qs << u"d.mp3"_qs << u"mp3"_qs << false << 0;
        QTest::newRow("ogg") << u"ogg"_qs << u"d.ogg"_qs << u"opus"_qs << false << 0;
        QTest::newRow("flac") << u"flac"_qs << u"d.flac"_qs << u"flac"_qs << false << 0;
    }
    void denoiseRuns() {
        QFETCH(QString, format);
        QFETCH(QString, output);
        QFETCH(QString, codec);
        QFETCH(bool, video);
        QFETCH(int, lengthMs);
        DenoiseRig rig;
        const auto repo = rig.withEngine(kCopying);
        // A mix below one takes the blending path of the mux, here 85% engine sound and 15%
        // original.
        ConversionConfig config = ConversionConfig::fromJsonString(
            u"{\"outputFormat\":\"%1\",\"deepFilterMix\":0.85}"_qs.arg(format));
        config.deepFilterPath = rig.enginePath();
        const QString input = h264Aac(rig.fixture.dir.path());
        const auto run = startDenoise(*repo, config, input, rig.fixture.path(output),
                                      lengthMs ? ConversionRepository::Duration(std::chrono::milliseconds(lengthMs))
                                               : std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(run->run->hasEnded(), 120'000);
        QCOMPARE(run->ending(), u"completed"_qs);
        QList<double> steps;
        for (const ConversionProgress& event : run->events)
            steps << event.progress;
        // contains compares doubles exactly, so the run has to report these very values at its
        // step changes.
        QVERIFY(steps.contains(0.32));
        QVERIFY(steps.contains(0.65));
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        // The bar jumps from 0.25 to 0.32 at the earliest: both ends are allowed, while a value
        // such as 0.3 fails.
        QVERIFY(std::none_of(steps.begin(), steps.end(), [](double p) { return p > 0.25 && p < 0.32; }));
        const Json streams = Json::parse(probeJson(rig.fixture.path(output)).toStdString())["streams"];
        QString audio;
        bool hasVideo = false;
        for (const Json& stream : streams) {
            // The defaults keep a stream without these keys from throwing.
            if (stream.value("codec_type", std::string()) == "audio")
                audio = QString::fromStdString(stream.value("codec_name", std::string()));
            hasVideo |= stream.value("codec_type", std::string()) == "video";
        }
        QCOMPARE(audio, codec);
        QCOMPARE(hasVideo, video);
        QVERIFY(workspacesUnder(rig.fixture.dir.path()).isEmpty());
    }

    // A job runs only the engine the service installed and still trusts.
    void untrustedEnginesDoNotRun() {
        DenoiseRig rig;
        const auto repo = rig.withEngine(kCopying);
        const QString input = h264Aac(rig.fixture.dir.path());
        ConversionConfig config;
        config.deepFilterPath = rig.fixture.path(u"missing"_qs);
        auto run = startDenoise(*repo, config, input, rig.fixture.path(u"a.mp4"_qs));
        QTRY_VERIFY(run->run->hasEnded());
        QCOMPARE(run->failures(), QStringList{u"AI engine is not installed"_qs});
        // The refusal is the sole event, so no start was reported before it.
        QCOMPARE(run->events.size(), 1);
        config.deepFilterPath = rig.enginePath();
        // The path is right again but the bytes changed after the install, so trust has to be
        // checked when the job starts, not just when the engine is installed.
        writeFile(rig.enginePath(), fakeEngine("touch \"$TMPDIR/ran\""));
        run = startDenoise(*repo, config, input, rig.fixture.path(u"b.mp4"_qs));
        QTRY_VERIFY(run->run->hasEnded());
        QCOMPARE(run->failures(), QStringList{u"AI engine is not installed"_qs});
    }

    void engineFailures_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        // The script exits 0 without writing in.wav, so a zero exit code alone does not count as
        // success.
        QTest::newRow("no result") << QByteArray("true") << u"AI denoise failed (engine exit 0)"_qs;
        QTest::newRow("exit 3") << QByteArray("exit 3") << u"AI denoise failed (engine exit 3)"_qs;
    }
    void engineFailures() {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        DenoiseRig rig;
        const auto repo = rig.withEngine(body);
        ConversionConfig config;
        config.deepFilterPath = rig.enginePath();
        const auto run = startDenoise(*repo, config, h264Aac(rig.fixture.dir.path()), rig.fixture.path(u"a.mp4"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(run->run->hasEnded(), 60'000);
        QCOMPARE(run->failures(), QStringList{failure});
        QVERIFY(workspacesUnder(rig.fixture.dir.path()).isEmpty());
    }

    // A cancel while the engine works stops it and says "Cancelled".
    void cancelStopsTheEngine() {
        DenoiseRig rig;
        // exec replaces the shell, so the sleep is the engine process itself and a signal reaches
        // it directly, with no shell in between.
        const auto repo = rig.withEngine("exec sleep 37");
        ConversionConfig config;
        config.deepFilterPath = rig.enginePath();
        const auto run = startDenoise(*repo, config, h264Aac(rig.fixture.dir.path()), rig.fixture.path(u"a.mp4"_qs));
        // Without this wait the cancel could land in the extraction and test another step.
        QTRY_VERIFY_WITH_TIMEOUT(runningChildrenOf(u"sleep 37"_qs) == 1, 30'000);
        repo->cancelConversion(u"job-denoise"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(run->run->hasEnded(), 10'000);
        QCOMPARE(run->ending(), u"Cancelled"_qs);
        QCOMPARE(runningChildrenOf(u"sleep 37"_qs), 0);
        QVERIFY(workspacesUnder(rig.fixture.dir.path()).isEmpty());
    }

    // A cancel while ffmpeg extracts or muxes ends the run the same way; the
    // slowed ffmpeg is the real one reading at a quarter of the clip's pace,
    // for the step the row cancels in alone: the steps before it run at full
    // speed.
    void cancelInAnFfmpegStep_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("lengthMs");
        // The step is a piece of text from that step's command line. It picks the ffmpeg call to
        // slow down and later finds the running child.
        QTest::newRow("extraction") << u"pcm_s16le"_qs << 0;
        QTest::newRow("extraction, probe beside it") << u"pcm_s16le"_qs << 2000;
        QTest::newRow("mux") << u"out/in.wav"_qs << 0;
    }
    void cancelInAnFfmpegStep() {
        QFETCH(QString, step);
        QFETCH(int, lengthMs);
        DenoiseRig rig;
        rig.fixture.ffmpeg = standInFfmpeg(
            rig.fixture.path(u"slow"_qs),
            u"case \"$*\" in *'%2'*) exec '%1' -readrate 0.25 \"$@\";; esac\nexec '%1' \"$@\""_qs.arg(
                installedFfmpeg(), step));
        const auto repo = rig.withEngine(kCopying);
        ConversionConfig config;
        config.deepFilterPath = rig.enginePath();
        const QString output = rig.fixture.path(u"a.mp4"_qs);
        const auto run = startDenoise(*repo, config, h264Aac(rig.fixture.dir.path()), output,
                                      lengthMs ? ConversionRepository::Duration(std::chrono::milliseconds(lengthMs))
                                               : std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(runningChildrenOf(step) == 1, 30'000);
        repo->cancelConversion(u"job-denoise"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(run->run->hasEnded(), 10'000);
        QCOMPARE(run->failures(), QStringList{u"Cancelled"_qs});
        QCOMPARE(runningChildrenOf(u"readrate"_qs) + runningChildrenOf(u"ffprobe"_qs), 0);
        QVERIFY(workspacesUnder(rig.fixture.dir.path()).isEmpty());
        // A run cancelled in the extraction has not reached the step that writes the output. For
        // the mux row nothing is claimed about the file.
        if (step == u"pcm_s16le"_qs)
            QVERIFY(!QFileInfo::exists(output));
    }

    void muxArguments_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("light mix") << u"{\"deepFilterMix\":0.6}"_qs << u"volume=0.600[ew];[o]volume=0.400"_qs;
        QTest::newRow("medium mix") << u"{\"deepFilterMix\":0.85}"_qs << u"volume=0.850[ew];[o]volume=0.150"_qs;
        // From 0.995 the mix counts as full: the sound of input 1, the engine's file, is mapped
        // directly with no volume filter. The 1.7 of the next row ends up the same way.
        QTest::newRow("full") << u"{\"deepFilterMix\":0.995}"_qs << u"-map 1:a -map 0:v -c:v copy -c:a aac"_qs;
        QTest::newRow("above one") << u"{\"deepFilterMix\":1.7}"_qs << u"-map 1:a"_qs;
        QTest::newRow("m4a") << u"{\"outputFormat\":\"m4a\"}"_qs << u"-movflags +faststart"_qs;
        QTest::newRow("wav") << u"{\"outputFormat\":\"wav\"}"_qs << u"-c:a pcm_s16le /o"_qs;
    }
    void muxArguments() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        // Joined with spaces so that a row can name any run of neighbouring arguments, and needs
        // to spell out just the part it is about.
        const QString args = ConversionDatasource::buildDenoiseMuxArgs(ConversionConfig::fromJsonString(json), u"/i"_qs,
                                                                       u"/e.wav"_qs, true, u"/o"_qs)
                                 .join(QLatin1Char(' '));
        QVERIFY2(args.contains(expected), qPrintable(args));
    }
};

// Q_OBJECT in a .cpp file needs the generated moc file included after the class, as done below;
// without it the meta-object code is missing at link time.
KORVEL_TEST_CLASS(ConversionDenoiseTest);
#include "tst_conversion_denoise.moc"
