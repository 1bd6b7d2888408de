// The quality fallback switch as the YouTube HLS retry meets it: the isolated
// HLS attempt may take a lower quality only while the switch is on.

#include "fake_run_engine.h"
#include "run_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class HlsFallbackQualityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theHlsAttemptTakesTheSwitch_data() {
        QTest::addColumn<bool>("fallback");
        QTest::newRow("on: a lower quality may do") << true;
        QTest::newRow("off: only the same quality") << false;
    }
    void theHlsAttemptTakesTheSwitch() {
        QFETCH(bool, fallback);
        auto engine = std::make_shared<FakeRunEngine>();
        RunFixture run(engine, std::make_shared<SystemClock>(), std::make_shared<QtTimerSource>());
        run.services.fileIntegrity = passingIntegrityChecks();
        run.settings->qualityFallback = fallback;
        const QString output = QDir(run.saveFolder).filePath(QStringLiteral("Title [720p].mp4"));
        QFile file(output);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(10, 'x')) == 10);
        file.close();
        engine->scripts << youtubeHlsFallbackScripts(QDir(run.dir.path()).filePath(QStringLiteral("ws")),
                                                     output);

        StartDownloadUseCase::Dependencies deps = run.dependencies();
        deps.run = run.services;
        const auto started = waitTask(std::make_shared<StartDownloadUseCase>(deps)->start(
            clipRequest(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"), run.saveFolder)));
        QVERIFY(started.isSuccess());
        QTRY_VERIFY(run.row(started.dataOrThrow().id).status == DownloadStatus::completed);

        QCOMPARE(engine->requests.size(), 3);
        const std::optional<YouTubeAttempt> hls = engine->requests[2].options.youtubeAttempt;
        QVERIFY(hls && hls->transport == YouTubeTransport::hls);
        QCOMPARE(hls->allowLowerHlsQuality, fallback);
    }
};

KORVEL_TEST_CLASS(HlsFallbackQualityTest);
#include "tst_hls_fallback_quality.moc"
