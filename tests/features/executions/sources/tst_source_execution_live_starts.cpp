#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "execution_tables.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/executions/data/source_execution_live_starts.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The download runs' live-start records as the process binds them, over
// execution tables in a real database file.
struct LiveStartsProcess {
    ExecutionTables tables;
    ProviderContainer container{{databaseProvider.overrideWithShared(tables.db),
                                 clockProvider.overrideWithShared(tables.clock)}};
    std::shared_ptr<LiveStartRecords> records = container.readShared(liveStartRecordsProvider);

    // A playlist item of execution e1 whose download is `download`, its stream `liveStatus`.
    qint64 liveItem(const QString& liveStatus) {
        tables.addSession(QStringLiteral("e1"));
        const qint64 download = tables.addDownload(QStringLiteral("downloading"), 4096);
        tables.addItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, QStringLiteral("downloading"),
                       {{QStringLiteral("download_id"), download}, {QStringLiteral("live_status"), liveStatus},
                        {QStringLiteral("canonical_media_id"), QStringLiteral("media-1")}});
        return download;
    }
};

} // namespace

class SourceExecutionLiveStartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The process's runs reach the executions' rows: a start queues the
    // execution's notice once, stamped with the process's clock.
    void theProcessRecordsALiveStartOnItsExecution() {
        LiveStartsProcess p;
        QVERIFY(std::dynamic_pointer_cast<SourceExecutionLiveStarts>(p.records));
        const qint64 download = p.liveItem(QStringLiteral("is_live"));
        QVERIFY(!waitTask(p.records->markStarted(download + 1)));
        QVERIFY(waitTask(p.records->markStarted(download)));
        QVERIFY(p.tables.session(QStringLiteral("notification_state_json"))
                    .contains(QStringLiteral("\"liveStartedPending\":true")));
        QCOMPARE(p.tables.sessionValue(QStringLiteral("updated_at")).toDateTime(), p.tables.now());
        QVERIFY(!waitTask(p.records->markStarted(download)));
    }

    // A stream that had not begun goes back under the live watch and its
    // row waits paused; one that was live already is not taken back.
    void aDeferredStartReturnsItsItemToTheLiveWatch_data() {
        QTest::addColumn<QString>("liveStatus");
        QTest::addColumn<bool>("requeued");
        QTest::newRow("live") << "is_live" << true;
        QTest::newRow("was live") << "was_live" << false;
    }
    void aDeferredStartReturnsItsItemToTheLiveWatch() {
        QFETCH(QString, liveStatus);
        QFETCH(bool, requeued);
        LiveStartsProcess p;
        const qint64 download = p.liveItem(liveStatus);
        QCOMPARE(waitTask(p.records->requeueDeferred(download)), requeued);
        QCOMPARE(p.tables.item(QStringLiteral("state"), QStringLiteral("s1")),
                 requeued ? QStringLiteral("skeleton") : QStringLiteral("downloading"));
        QCOMPARE(p.tables.scalar(QStringLiteral("SELECT status FROM downloads")).toText(),
                 requeued ? QStringLiteral("paused") : QStringLiteral("downloading"));
    }

    // A return that cannot be written is answered as not made, so the run
    // fails its row instead of leaving it to nobody.
    void aReturnThatCannotBeWrittenIsNotMade() {
        LiveStartsProcess p;
        const qint64 download = p.liveItem(QStringLiteral("is_live"));
        p.tables.sql(QStringLiteral("DROP TABLE playlist_execution_items"));
        QVERIFY(!waitTask(p.records->requeueDeferred(download)));
    }
};

KORVEL_TEST_CLASS(SourceExecutionLiveStartsTest);
#include "tst_source_execution_live_starts.moc"
