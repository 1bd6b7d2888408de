/*
 * Checks which entries the playlist group menu and the execution menu offer, in what order and
 * under which label key. menuShape() flattens a menu into strings, so one list comparison covers
 * names, labels, order and dividers. The data rows vary the failed count, session, state and pause
 * intent, and the last test checks separately the retry rule that feeds the execution menu's
 * facts.
 */
#include "features/download_list/domain/group_grid_menus.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// "name:label" per entry, "-" for a divider; untranslated labels are their keys.
QStringList menuShape(const QList<DownloadMenuEntry>& entries) {
    // Dividers are kept in the result, so a stray or missing one fails the comparison just as a
    // wrong entry does.
    QStringList out;
    for (const DownloadMenuEntry& e : entries)
        out << (e.kind == DownloadMenuEntry::Kind::divider ? QStringLiteral("-")
                                                           : e.name + QLatin1Char(':') + e.label);
    return out;
}

} // namespace

class GroupGridMenusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each condition governs its own entry: a failed count above 0 adds retryFailed, an active
    // session adds cancel, and existing downloads add deleteAll together with its divider.
    void groupMenu_data() {
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("activeSession");
        QTest::addColumn<bool>("hasDownloads");
        QTest::addColumn<QStringList>("expected");
        const QString open = QStringLiteral("open:playlistExecution.open");
        QTest::newRow("everything") << 2 << true << true
                                    << QStringList{open, "retryFailed:common.retry",
                                                   "cancel:downloads.cancel", "-", "deleteAll:common.delete"};
        QTest::newRow("nothing failed, no session")
            << 0 << false << true << QStringList{open, "-", "deleteAll:common.delete"};
        // The divider goes away with deleteAll, so the menu does not end in a bare line. Retry
        // stays, as it depends on the count and not on hasDownloads.
        QTest::newRow("no downloads") << 1 << false << false << QStringList{open, "retryFailed:common.retry"};
    }
    // The group has a session in every row; only its isActive flag changes. An inactive session
    // must therefore act like none as far as cancel is concerned.
    void groupMenu() {
        QFETCH(int, failed);
        QFETCH(bool, activeSession);
        QFETCH(bool, hasDownloads);
        QFETCH(QStringList, expected);
        GroupedItem group;
        PlaylistSession session;
        session.isActive = activeSession;
        group.session = session;
        const auto menu = GroupGridMenus::groupMenu(group, failed, hasDownloads);
        QCOMPARE(menuShape(menu), expected);
        // The last entry is the delete entry only when there are downloads. Without them it is
        // open or retryFailed, so the check is skipped.
        QVERIFY(!hasDownloads || menu.last().destructive);
    }

    void executionMenu_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QStringList>("expected");
        using S = PlaylistExecutionState;
        // The stretch shared by every row. What precedes it depends on state and pause, what
        // follows on state and on single: a single video uses the contextMenu labels for cancel
        // and removeRecord and has no deleteFilesAndRecord.
        const QStringList tail{"copyUrl:contextMenu.copyUrl", "openInBrowser:home.openBrowser", "-"};
        QTest::newRow("running playlist")
            << int(S::active) << false << false
            << (QStringList{"pause:downloads.pause", "play:player.play",
                            "openFolder:contextMenu.showInFolder"} +
                tail +
                QStringList{"cancel:playlistExecution.cancelDownloads",
                            "removeRecord:playlistExecution.removeRecord",
                            "deleteFilesAndRecord:playlistExecution.deleteFilesAndRecord"});
        // Resume, not pause, also while a partial failure of the pause is stored.
        QTest::newRow("paused single video")
            << int(S::active) << true << true
            << (QStringList{"resume:downloads.resume", "play:player.play",
                            "openFolder:contextMenu.showInFolder"} +
                tail + QStringList{"cancel:contextMenu.cancel", "removeRecord:contextMenu.delete"});
        // Once the execution has finished, retryFailed takes the place of pause or resume, and
        // cancel disappears.
        QTest::newRow("finished with failures")
            << int(S::completedWithErrors) << false << false
            << (QStringList{"retryFailed:common.retry", "play:player.play",
                            "openFolder:contextMenu.showInFolder"} +
                tail +
                QStringList{"removeRecord:playlistExecution.removeRecord",
                            "deleteFilesAndRecord:playlistExecution.deleteFilesAndRecord"});
    }
    void executionMenu() {
        QFETCH(int, state);
        QFETCH(bool, paused);
        QFETCH(bool, single);
        QFETCH(QStringList, expected);
        PlaylistExecutionSession execution;
        execution.state = PlaylistExecutionState(state);
        // A paused execution keeps the state active; the stored intent is what turns pause into
        // resume. The summary adds a recorded failure, which must not bring up retryFailed while
        // the execution is active.
        if (paused) {
            execution.controlIntent = PlaylistExecutionControlIntent::pause;
            execution.errorSummary =
                QStringLiteral(R"({"localizationKey":"batchOps.partialFailure","succeeded":1,"failed":1})");
        }
        GroupGridMenus::ExecutionMenuFacts facts;
        // The failed count is 0 and there is no summary, so the state alone decides:
        // completedWithErrors allows a retry, active does not.
        facts.canRetry = GroupGridMenus::canRetryExecution(execution, 0, std::nullopt);
        facts.canPlay = true;
        facts.hasFolder = true;
        facts.single = single;
        QCOMPARE(menuShape(GroupGridMenus::executionMenu(execution, facts)), expected);
    }

    // A completed execution offers a retry only with a reason, and either one is enough: one
    // failed download, or one missed item in the history summary.
    void retryForcedByFailedOrMissedItems() {
        PlaylistExecutionSession execution;
        execution.state = PlaylistExecutionState::completed;
        QVERIFY(!GroupGridMenus::canRetryExecution(execution, 0, std::nullopt));
        QVERIFY(GroupGridMenus::canRetryExecution(execution, 1, std::nullopt));
        PlaylistExecutionHistorySummary summary;
        summary.missedCount = 1;
        QVERIFY(GroupGridMenus::canRetryExecution(execution, 0, summary));
        execution.state = PlaylistExecutionState::active; // never while it runs
        // Both reasons are present, 3 failed and 1 missed, yet the active state overrules them.
        QVERIFY(!GroupGridMenus::canRetryExecution(execution, 3, summary));
    }
};

KORVEL_TEST_CLASS(GroupGridMenusTest);
#include "tst_group_grid_menus.moc"
