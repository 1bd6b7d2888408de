/*
 * Encodes a one-second clip with ffmpeg, serves it from a local HTTP server and lets the probe
 * examine it through the real engine. initTestCase builds server, engine and probe once, and the
 * tests then share them, each sending a claim with a different media id or path. What they check
 * is how real extraction results and failures are turned into observations.
 */
#include "bridge/real_engine.h"
#include "core/platform/timer_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/extraction/domain/usecases/real_ytdlp_support.h"
#include "features/source_execution/data/ytdlp_live_metadata_probe.h"
#include "features/ytdlp/data/ytdlp/ytdlp_required_parts.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

// The live probe over the real yt-dlp engine, against a clip on a loopback server.
class LiveProbeRealYtDlpTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the probe and engine go before the server, and
    // the temporary directory that holds their files goes last.
    std::unique_ptr<LocalHttpServer> m_server;
    std::shared_ptr<YtDlpDataSource> m_engine;
    std::unique_ptr<YtDlpLiveMetadataProbe> m_probe;

    // Media id and path are independent, so a test can claim an id that does not match the file at
    // the address.
    SourceLiveProbeClaim claimFor(const QString& mediaId, const QString& path) const
    {
        SourceLiveProbeClaim claim;
        claim.executionId = QStringLiteral("e1");
        claim.platform = VideoPlatform::youtube;
        claim.mediaId = mediaId;
        claim.canonicalUrl = m_server->baseUrl() + path;
        return claim;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The base name matters: the tests show that a claim for "stream" matches this file, while
        // "abc" at the same address does not.
        const QString clip = m_dir.filePath(QStringLiteral("stream.mp4"));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25", "-c:v", "libx264",
                           "-pix_fmt", "yuv420p", clip}));
        m_server = std::make_unique<LocalHttpServer>();
        // The handler captures its own copy of the bytes, so it needs neither this local nor the
        // file when a request arrives.
        const std::string content = readAll(clip);
        m_server->server().Get("/media/stream.mp4", [content](const httplib::Request&, httplib::Response& res) {
            res.set_content(content, "video/mp4");
        });
        m_server->start();

        YtDlpDataSource::Dependencies deps;
        deps.tools = std::make_shared<InstalledTools>();
        deps.engine = realEngineSource();
        deps.timers = std::make_shared<QtTimerSource>();
        deps.clock = std::make_shared<SystemClock>();
        deps.tempFolder = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(deps.tempFolder));
        test::bindRequiredParts(deps);
        m_engine = std::make_shared<YtDlpDataSource>(std::move(deps));
        // The lambda captures a shared pointer, not this, and so keeps the engine alive for as
        // long as the probe holds the function.
        const std::shared_ptr<YtDlpDataSource> engine = m_engine;
        m_probe = std::make_unique<YtDlpLiveMetadataProbe>([engine](QString url, int timeoutSecs) {
            YtDlpExtractOptions options;
            options.timeoutSecs = timeoutSecs;
            return engine->extractInfo(std::move(url), std::move(options));
        });
    }

    void aFileThatIsNoStreamIsNotLive()
    {
        const LiveProbeObservation seen = waitTask(m_probe->probe(claimFor(QStringLiteral("stream"), QStringLiteral("/media/stream.mp4"))));
        QCOMPARE(wireValue(seen.kind), QStringLiteral("not_live"));
    }

    // The clip itself is reachable, so the mismatch between claimed and extracted id alone makes
    // it unavailable.
    void anotherMediaAtTheAddressIsUnavailable()
    {
        const LiveProbeObservation seen = waitTask(m_probe->probe(claimFor(QStringLiteral("abc"), QStringLiteral("/media/stream.mp4"))));
        QCOMPARE(wireValue(seen.kind), QStringLiteral("unavailable"));
    }

    // No route serves this path, so the server answers 404. The extraction error must come back as
    // an observation and not escape from the awaited task.
    void aMissingPageIsAnObservationNotAFailure()
    {
        const LiveProbeObservation seen = waitTask(m_probe->probe(claimFor(QStringLiteral("gone"), QStringLiteral("/media/gone.mp4"))));
        QCOMPARE(wireValue(seen.kind), QStringLiteral("unavailable"));
    }
};

KORVEL_TEST_CLASS(LiveProbeRealYtDlpTest);
#include "tst_live_probe_real_ytdlp.moc"
