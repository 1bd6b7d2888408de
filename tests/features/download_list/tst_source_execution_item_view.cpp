/*
 * Checks what a history row shows for a playlist execution: its status label, title, address and
 * thumbnail, and where opening it leads. The view combines the execution session with an optional
 * summary of item counts, and many cases turn on which of the two wins. The label cases are table
 * rows; the other two tests change one object step by step, so their checks depend on the order of
 * the assignments.
 */
#include "features/download_list/domain/history/source_execution_item_view.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
using Summary = std::optional<PlaylistExecutionHistorySummary>;

// Takes the numbers in the order items, completed, failed, missed, active, waiting live. The last
// three default to 0, so short calls describe runs without such items.
PlaylistExecutionHistorySummary counts(qint64 items, qint64 completed, qint64 failed, qint64 missed = 0, qint64 active = 0,
                                       qint64 waitingLive = 0)
{
    PlaylistExecutionHistorySummary s;
    s.itemCount = items;
    s.completedCount = completed;
    s.failedCount = failed;
    s.missedCount = missed;
    s.activeCount = active;
    s.waitingLiveCount = waitingLive;
    return s;
}
} // namespace

class SourceExecutionItemViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusLabel_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("intent");
        QTest::addColumn<Summary>("summary");
        QTest::addColumn<QString>("label");
        // The enums travel through the table as int and are cast back in statusLabel.
        const int run = int(PlaylistExecutionControlIntent::run);
        const int pause = int(PlaylistExecutionControlIntent::pause);
        // Both of the 2 items failed, so the counts override the completed state.
        QTest::newRow("completed, only failures") << int(PlaylistExecutionState::completed) << run << Summary(counts(2, 0, 2))
                                                  << "downloadStatus.failed";
        // Without a summary the label follows the state alone.
        QTest::newRow("completed, no summary") << int(PlaylistExecutionState::completed) << run << Summary() << "downloadStatus.completed";
        QTest::newRow("failed, nothing counted") << int(PlaylistExecutionState::failed) << run << Summary(counts(0, 0, 0))
                                                 << "downloadStatus.failed";
        // The reverse override: the single item completed and none failed, so a failed state still
        // reads as completed.
        QTest::newRow("failed, one completed") << int(PlaylistExecutionState::failed) << run << Summary(counts(1, 1, 0))
                                               << "downloadStatus.completed";
        // 2 completed and 3 missed account for all 5 items, so nothing is left to run.
        QTest::newRow("missed") << int(PlaylistExecutionState::active) << run << Summary(counts(5, 2, 0, 3)) << "playlistExecution.missed";
        // 2 completed and 2 missed leave 1 of 5 items open, so the run still reads as active.
        QTest::newRow("missed with one pending") << int(PlaylistExecutionState::active) << run << Summary(counts(5, 2, 0, 2))
                                                 << "downloadStatus.active";
        // One active item outweighs the two that wait for a live stream; the next row drops it and
        // the waiting label appears.
        QTest::newRow("waiting live with active") << int(PlaylistExecutionState::active) << run << Summary(counts(3, 0, 0, 0, 1, 2))
                                                  << "downloadStatus.active";
        QTest::newRow("waiting live") << int(PlaylistExecutionState::active) << run << Summary(counts(3, 0, 0, 0, 0, 2))
                                      << "playlistExecution.waitingForLive";
        // A pause intent does not hide a finished state: cancelled stays cancelled, while the
        // queueing run in the next row reads as paused.
        QTest::newRow("terminal paused") << int(PlaylistExecutionState::cancelled) << pause << Summary() << "downloadStatus.cancelled";
        QTest::newRow("running paused") << int(PlaylistExecutionState::queueing) << pause << Summary() << "downloadStatus.paused";
        QTest::newRow("enumerating") << int(PlaylistExecutionState::enumerating) << run << Summary() << "home.extractionFetching";
    }
    void statusLabel()
    {
        QFETCH(int, state);
        QFETCH(int, intent);
        QFETCH(Summary, summary);
        QFETCH(QString, label);
        SourceExecutionItemView view;
        view.execution.state = PlaylistExecutionState(state);
        view.execution.controlIntent = PlaylistExecutionControlIntent(intent);
        view.summary = summary;
        QCOMPARE(view.statusLabel().key, label);
    }

    void derivedTexts()
    {
        SourceExecutionItemView view;
        view.execution.title = QStringLiteral("Session");
        view.execution.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=1");
        view.execution.canonicalSourceUrl = QStringLiteral("  ");
        view.execution.sourcePlatform = QStringLiteral(" Unknown ");
        view.execution.thumbnail = QStringLiteral("thumb.jpg");
        QCOMPARE(view.title(), QStringLiteral("Session"));
        // The canonical address is only spaces and counts as absent, so the plain source address
        // is used.
        QCOMPARE(view.sourceUrl(), view.execution.sourceUrl);
        // The session's own thumbnail is set but not used; with no summary there is no thumbnail.
        QVERIFY(!view.thumbnail());
        PlaylistExecutionHistorySummary s;
        s.firstTitle = QStringLiteral("  First  ");
        s.firstThumbnail = QStringLiteral(" t ");
        view.summary = s;
        // The summary's first title now wins over the session's and is trimmed.
        QCOMPARE(view.title(), QStringLiteral("First"));
        // Unlike the title, the thumbnail keeps its surrounding spaces.
        QCOMPARE(view.thumbnail(), std::optional(QStringLiteral(" t ")));
    }

    void openTargets()
    {
        PlaylistExecutionSession s;
        QCOMPARE(sourceExecutionOpenTarget(s), SourceExecutionOpenTarget::executionDialog);
        s.historyProjection = QStringLiteral("item");
        QCOMPARE(sourceExecutionOpenTarget(s), SourceExecutionOpenTarget::rightPanel);
        s.state = PlaylistExecutionState::awaitingChoice;
        // The projection is still "item" here, so this shows that a pending choice takes
        // precedence over the right panel.
        QCOMPARE(sourceExecutionOpenTarget(s), SourceExecutionOpenTarget::chooseOptions);
    }
};

KORVEL_TEST_CLASS(SourceExecutionItemViewTest);
#include "tst_source_execution_item_view.moc"
