/*
 * Runs the extraction use case on the real yt-dlp engine against a local HTTP server, so the
 * answers come from real media instead of recorded JSON. initTestCase renders a short clip, cuts
 * it into an HLS playlist, serves both and wires one use case that the tests share. Test doubles
 * take the place of gallery-dl, the breaker and the article metadata, while a counting wrapper and
 * a recording sink show process starts and failure reports. Both keep their contents from test to
 * test, so a test that counts clears the sink or takes a difference.
 */
#include "bridge/real_engine.h"
#include "extraction_fakes.h"
#include "extraction_fixtures.h"
#include "real_ytdlp_support.h"
#include "core/platform/timer_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/extraction/data/runtime_policies/app_extraction_runtime_policies.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/ytdlp/data/ytdlp/ytdlp_required_parts.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using korvel::test::CountingYtDlp;
using korvel::test::InstalledTools;
using korvel::test::readAll;
using korvel::test::runFfmpeg;
using korvel::test::waitTask;

class YtDlpRealExtractionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed before it: the mount point serves files
    // straight from that folder.
    std::unique_ptr<test::LocalHttpServer> m_server;
    std::shared_ptr<YtDlpDataSource> m_engine;
    // The use case is given this wrapper and not m_engine itself, which is what lets a test count
    // the runs.
    std::shared_ptr<CountingYtDlp> m_ytdlp;
    std::shared_ptr<ExtractVideoInfoUseCase> m_useCase;
    std::shared_ptr<test::RecordingFailureReports> m_failureReports = std::make_shared<test::RecordingFailureReports>();
    // Refers into the object above, so it has to stay declared after m_failureReports: members are
    // initialised in declaration order.
    QList<ports::ExtractionFailureReport>& m_reports = m_failureReports->reports;

    // The path is appended to the base URL as it stands, so it brings its own leading slash.
    // Blocks until the use case has answered.
    Result<VideoInfo> extract(const QString& path)
    {
        ExtractionRequest request;
        request.url = m_server->baseUrl() + path;
        return waitTask(m_useCase->call(request));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString clip = m_dir.filePath("clip.mp4");
        // A two second test pattern at 320x240 and a sine tone, so the clip has both a video and
        // an audio track.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25", "-f", "lavfi", "-i",
                           "sine=duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                           clip}));
        // ffmpeg does not create the folder of its output, so it must exist before the playlist is
        // written.
        QVERIFY(QDir(m_dir.path()).mkpath("hls"));
        // Streams are copied, not encoded again, so segments can be cut only at keyframes and the
        // one second length is a target. The vod type gives a finished playlist, not a live one.
        QVERIFY(runFfmpeg({"-i", clip, "-c", "copy", "-f", "hls", "-hls_time", "1", "-hls_playlist_type", "vod",
                           m_dir.filePath("hls/index.m3u8")}));

        m_server = std::make_unique<test::LocalHttpServer>();
        // The handler captures its own copy of the bytes, because it runs on the server's threads
        // and outlives this function.
        const std::string content = readAll(clip);
        m_server->server().Get("/media/clip.mp4", [content](const httplib::Request&, httplib::Response& res) {
            res.set_content(content, "video/mp4");
        });
        // The relative src resolves against the page's address, so yt-dlp has to find the clip at
        // /media/clip.mp4, the route above.
        m_server->server().Get("/article.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>A page with a clip</title></head><body>"
                            "<video src=\"media/clip.mp4\"></video></body></html>",
                            "text/html");
        });
        QVERIFY(m_server->server().set_mount_point("/hls", m_dir.filePath("hls").toStdString()));
        // Started after the routes and the mount are in place, so no request can meet a
        // half-filled table.
        m_server->start();

        YtDlpDataSource::Dependencies engineDeps;
        engineDeps.tools = std::make_shared<InstalledTools>();
        engineDeps.engine = test::realEngineSource();
        const auto timers = std::make_shared<QtTimerSource>();
        engineDeps.timers = timers;
        engineDeps.clock = std::make_shared<SystemClock>();
        engineDeps.tempFolder = m_dir.filePath("tmp");
        QVERIFY(QDir().mkpath(engineDeps.tempFolder));
        test::bindRequiredParts(engineDeps);
        m_engine = std::make_shared<YtDlpDataSource>(std::move(engineDeps));
        m_ytdlp = std::make_shared<CountingYtDlp>(m_engine);
        // With gallery-dl marked unavailable, a success in these tests has to come from yt-dlp.
        auto gallery = std::make_shared<test::FakeGalleryDl>(nullptr);
        gallery->available = false;
        ExtractVideoInfoUseCase::Dependencies deps;
        deps.ytdlp = m_ytdlp;
        deps.galleryDl = gallery;
        deps.circuitBreaker = std::make_shared<test::RecordingBreaker>();
        deps.policies = std::make_shared<AppExtractionRuntimePolicies>(std::make_shared<DownloadRefererHolder>());
        // The same object that m_reports refers into, which is how a report made by the use case
        // reaches the tests.
        deps.failureReports = m_failureReports;
        deps.articleMetadata = std::make_shared<test::ScriptedArticleMetadata>();
        deps.cookieSources = std::make_shared<ExtractionCookieBrowsers>(std::make_shared<SystemClock>());
        deps.timers = timers;
        m_useCase = ExtractVideoInfoUseCase::create(deps);
    }

    void directMediaFile()
    {
        const auto result = extract("/media/clip.mp4");
        QVERIFY2(result.isSuccess(), qPrintable(result.toString()));
        const VideoInfo info = result.dataOrThrow();
        QCOMPARE(info.downloadMethod, QStringLiteral("ytdlp"));
        QCOMPARE(info.platform, std::optional<QString>("generic"));
        QVERIFY(!info.availableQualities.isEmpty());
        QCOMPARE(info.availableQualities.first().encryptedUrl, QStringLiteral("ytdlp:best:mp4"));
        // A direct file has no probed dimensions: its one format is offered as it is.
        QVERIFY(test::countWhere(info.availableQualities,
                                 [](const Quality& q) { return q.encryptedUrl.startsWith("ytdlp:raw:"); }) == 1);
    }

    void pageWithVideoElement()
    {
        const auto result = extract("/article.html");
        QVERIFY2(result.isSuccess(), qPrintable(result.toString()));
        QVERIFY(result.dataOrThrow().availableQualities.first().encryptedUrl.startsWith("ytdlp:best:mp4"));
    }

    void hlsManifestKeepsTheBestEntry()
    {
        const auto result = extract("/hls/index.m3u8");
        QVERIFY2(result.isSuccess(), qPrintable(result.toString()));
        const auto& qualities = result.dataOrThrow().availableQualities;
        QCOMPARE(qualities.first().encryptedUrl, QStringLiteral("ytdlp:best:mp4"));
        QCOMPARE(test::countWhere(qualities, [](const Quality& q) { return q.mediaType == MediaType::video; }), 1);
    }

    // The failure report carries the code and the HTTP status the
    // application's rules read from yt-dlp's own error text.
    void missingPageIsAClassifiedFailure()
    {
        // The sink is shared by the whole class; emptied here, the count of one below covers this
        // request alone.
        m_reports.clear();
        // No route serves this name, so the server answers 404 by itself.
        const auto result = extract("/media/missing.mp4");
        QVERIFY(result.isFailure());
        QVERIFY_THROWS_EXCEPTION(YtDlpException, result.dataOrThrow());
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(toString(m_reports.first().errorCode), toString(DownloadErrorCode::videoNotFound));
        // The fallback 0 makes a report without a status fail the comparison.
        QCOMPARE(m_reports.first().metadata.value("http_status_code", 0), 404);
    }

    // Both calls are made before either is waited on, so the second arrives while the first is
    // still running and has to join it. Exactly one new run also rules out an answer kept from
    // directMediaFile, which asked for the same address.
    void identicalConcurrentRequestsStartOneProcess()
    {
        // Earlier tests have already raised the counter, so only the difference says anything
        // about this one.
        const int before = m_ytdlp->runs;
        ExtractionRequest request;
        request.url = m_server->baseUrl() + "/media/clip.mp4";
        auto first = m_useCase->call(request);
        auto second = m_useCase->call(request);
        const auto a = waitTask(std::move(first));
        const auto b = waitTask(std::move(second));
        QVERIFY(a.isSuccess());
        QCOMPARE(a, b);
        QCOMPARE(m_ytdlp->runs - before, 1);
    }
};

KORVEL_TEST_CLASS(YtDlpRealExtractionTest);
#include "tst_ytdlp_real_extraction.moc"
