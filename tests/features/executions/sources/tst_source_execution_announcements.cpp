#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "execution_tables.h"
#include "features/downloads/domain/source_execution_announcements.h"
#include "support/app_log_capture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// What the downloads' notices ask, built as a process linking the executions builds it.
const Provider<SourceExecutionAnnouncements> linkedAnnouncementsProvider(
    QStringLiteral("linkedAnnouncementsProvider"), [](ProviderRef& ref) -> std::shared_ptr<SourceExecutionAnnouncements> {
        const auto* part = LinkedPart<SourceExecutionAnnouncements>::linked();
        return part ? part->build(ref) : nullptr;
    });

// Execution tables in a real database file: a grouped execution with a
// download of its own and one only listed, and a one-item execution.
struct AnnouncingProcess {
    ExecutionTables tables;
    ProviderContainer container{{databaseProvider.overrideWithShared(tables.db),
                                 clockProvider.overrideWithShared(tables.clock)}};
    qint64 grouped = 0;
    qint64 listed = 0;
    qint64 single = 0;

    AnnouncingProcess() {
        tables.addSession(QStringLiteral("group"));
        tables.addSession(QStringLiteral("item"), QStringLiteral("active"),
                          {{QStringLiteral("history_projection"), QStringLiteral("item")}});
        grouped = tables.addDownload(QStringLiteral("completed"));
        listed = tables.addDownload(QStringLiteral("completed"));
        single = tables.addDownload(QStringLiteral("completed"));
        tables.addItem(QStringLiteral("group"), QStringLiteral("g"), 0, QStringLiteral("completed"),
                       {{QStringLiteral("download_id"), grouped},
                        {QStringLiteral("download_ids_json"), QStringLiteral("[%1]").arg(listed)}});
        tables.addItem(QStringLiteral("item"), QStringLiteral("i"), 0, QStringLiteral("completed"),
                       {{QStringLiteral("download_id"), single}});
    }

    std::shared_ptr<SourceExecutionAnnouncements> announcements() {
        return container.readShared(linkedAnnouncementsProvider);
    }
};

} // namespace

class SourceExecutionAnnouncementsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A process with the executions leaves a grouped execution's downloads
    // to the execution's own notices and announces every other download.
    void theProcessLeavesOnlyGroupedDownloadsToTheirExecution() {
        AnnouncingProcess p;
        const std::shared_ptr<SourceExecutionAnnouncements> announcements = p.announcements();
        QVERIFY(announcements);
        QVERIFY(waitTask(announcements->announcesItself(p.grouped)));
        QVERIFY(!waitTask(announcements->announcesItself(p.listed)));
        QVERIFY(!waitTask(announcements->announcesItself(p.single)));
        QVERIFY(!waitTask(announcements->announcesItself(p.single + 100)));
    }

    // A lookup that fails is logged with the download and answered as not
    // owned, so the download is announced rather than lost.
    void aFailedLookupIsLoggedAndTheDownloadAnnounced() {
        AppLogCapture log;
        AnnouncingProcess p;
        p.tables.sql(QStringLiteral("DROP TABLE playlist_execution_items"));
        QVERIFY(!waitTask(p.announcements()->announcesItself(p.grouped)));
        QVERIFY2(log.text().contains(QStringLiteral("Source execution notification ownership lookup failed for download ") +
                                     QString::number(p.grouped) + QStringLiteral(": ")),
                 qPrintable(log.text()));
    }
};

KORVEL_TEST_CLASS(SourceExecutionAnnouncementsTest);
#include "tst_source_execution_announcements.moc"
