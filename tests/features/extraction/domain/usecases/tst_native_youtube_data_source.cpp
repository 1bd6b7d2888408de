/*
 * Builds a data source over the real engine, starts no download on it, and checks that cancel,
 * pause and resume for an id it does not own all answer false, that nothing counts as active, and
 * that shutdown still succeeds.
 */
#include "bridge/real_engine.h"
#include "features/ytdlp/data/native_youtube/native_youtube_data_source.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using korvel::test::waitTask;

class NativeYouTubeDataSourceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutAttemptsEveryCommandFallsBackToTheEngine()
    {
        NativeYouTubeDataSource source(test::realEngineSource());
        QVERIFY(!waitTask(source.cancelByDownloadId(7)));
        QVERIFY(!waitTask(source.pauseByDownloadId(7)));
        QVERIFY(!waitTask(source.resumeByDownloadId(7)));
        QVERIFY(!source.ownsAttempt(7));
        QCOMPARE(waitTask(source.activeCount()), 0);
        QVERIFY(waitTask(source.shutdown()));
    }
};

KORVEL_TEST_CLASS(NativeYouTubeDataSourceTest);
#include "tst_native_youtube_data_source.moc"
