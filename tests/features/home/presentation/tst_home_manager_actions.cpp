/*
 * Tests the home toolbar's actions and batch menu on top of a downloads notifier with a fake
 * table. Changes are made in the table or through the notifier, and the tests then look at what
 * the toolbar shows, how often it signalled, which rows are left and which toast is up. The facts
 * behind the buttons are also checked on their own, from hand-built states. The clear question is
 * replaced by a callback in the fixture, so a test sets the answer first and reads afterwards what
 * was asked.
 */
#include "../../download_list/fake_desktop_links.h"
#include "../../download_list/fake_file_check.h"
#include "../../download_list/snack_bar_feedback.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "core/ui/app_snack_bar.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/notifier_command_target.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/home_manager_actions.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The toolbar's actions over the downloads state on a fake table; the clear
// question answers what the test sets and notes what it was asked.
struct ActionsFixture {
    // Declared first so that it is destroyed last: the objects below use its clock, its timers and
    // the notifier it owns.
    NotifierFixture downloads;
    std::shared_ptr<AppSnackBar> snackBar;
    std::unique_ptr<HomeManagerActions> actions;
    // Empty stands for a cancelled question, and false for clearing the rows while keeping their
    // files.
    std::optional<bool> answer;
    // One pair for each question asked, so its size also tells whether the user was asked at all.
    QList<std::pair<ClearDownloadsKind, int>> asked;
    QObject view;

    explicit ActionsFixture(QList<DownloadEntity> rows)
        : downloads(std::move(rows))
    {
        downloads.create();
        // The first rows have to arrive before the actions are built, or their arrival could count
        // as a change in the tests.
        downloads.settle();
        snackBar = std::make_shared<AppSnackBar>(downloads.clock, downloads.timers);
        // The fixture keeps ownership of the notifier. The empty deleter lets the shared pointer
        // be passed around without deleting it a second time.
        const auto notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        const DownloadFeedback feedback = feedbackOn(snackBar.get());
        // Commands and deletion work on the same target, so both reach the same notifier and
        // table.
        const std::shared_ptr<DownloadCommandTarget> target = std::make_shared<NotifierCommandTarget>(notifier);
        DownloadDeletionService::Deps deletion{.target = target, .feedback = feedback};
        deletion.timers = downloads.timers;
        deletion.files = std::make_shared<PresentFiles>();
        HomeManagerActions::Deps deps{notifier,
                                      std::make_shared<DownloadCommands>(DownloadCommands::Deps{target, feedback, std::make_shared<RecordedLinks>()}),
                                      std::make_shared<DownloadDeletionService>(deletion), feedback};
        // The callback keeps a pointer to this fixture, so the fixture must not be moved or copied
        // after construction. The answer is read when the question is asked, which lets a test set
        // it after building the fixture.
        deps.askClear = [this](QPointer<QObject>, ClearDownloadsKind kind, int count) -> QCoro::Task<std::optional<bool>> {
            asked.append({kind, count});
            co_return answer;
        };
        actions = std::make_unique<HomeManagerActions>(deps);
    }

    // Reads the table and not the notifier's state, so it shows which rows were really removed.
    QList<qint64> ids() const
    {
        QList<qint64> result;
        for (const DownloadEntity& row : downloads.store->rows)
            result << row.id;
        return result;
    }
};

// Rows get the ids 1, 2, 3 in the order of the statuses, and the two sets refer to those ids. With
// the statuses failed and completed, a waiting set of {2} means the completed row.
DownloadsState downloadsStateOf(QList<DownloadStatus> statuses, QSet<qint64> waiting = {}, QSet<qint64> missing = {})
{
    DownloadsState state;
    QList<DownloadEntity> rows;
    qint64 id = 1;
    for (const DownloadStatus status : statuses)
        rows << makeRow(id++, status);
    state.downloads = rows;
    state.waitingForSlotIds = waiting;
    state.fileMissingIds = missing;
    return state;
}

QStringList actionsOf(const QList<HomeMenuEntry>& entries)
{
    QStringList names;
    for (const HomeMenuEntry& entry : entries)
        names << entry.action;
    return names;
}

} // namespace

class HomeManagerActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toolbarFactsFollowTheRows_data()
    {
        QTest::addColumn<DownloadsState>("state");
        QTest::addColumn<bool>("pauseAll");
        QTest::addColumn<bool>("resumeAll");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("missing");
        using S = DownloadStatus;
        QTest::newRow("nothing") << downloadsStateOf({}) << false << false << false << false << false;
        // The last fact stays false because no id is in the missing set; a failed status alone
        // does not mean that a file is gone.
        QTest::newRow("one of each") << downloadsStateOf({S::downloading, S::paused, S::completed, S::failed})
                                     << true << true << true << true << false;
        // A failed download waiting for its slot is not cleared from here.
        QTest::newRow("failed waiting for a slot") << downloadsStateOf({S::failed}, {1}) << false << false << false << false
                                                   << false;
        // Row 1 waits for its slot and row 2 does not, so one failed download is left to clear and
        // the fact holds.
        QTest::newRow("two failed, one waiting for a slot")
            << downloadsStateOf({S::failed, S::failed}, {1}) << false << false << false << true << false;
        // One failed row and one waiting id, but they are different rows. Comparing the two counts
        // would give zero to clear, so the ids have to be matched.
        QTest::newRow("the one waiting for a slot is not the failed one")
            << downloadsStateOf({S::failed, S::completed}, {2}) << false << false << true << true << false;
        // A completed row whose file is gone still counts as completed, so both facts hold for it.
        QTest::newRow("a file gone") << downloadsStateOf({S::completed}, {}, {1}) << false << false << true << false << true;
    }
    void toolbarFactsFollowTheRows()
    {
        QFETCH(DownloadsState, state);
        const auto facts = HomeManagerActions::Facts::of(state);
        QFETCH(bool, pauseAll);
        QFETCH(bool, resumeAll);
        QFETCH(bool, completed);
        QFETCH(bool, failed);
        QFETCH(bool, missing);
        QCOMPARE(facts.anyDownloading, pauseAll);
        QCOMPARE(facts.anyPaused, resumeAll);
        QCOMPARE(facts.anyCompleted, completed);
        QCOMPARE(facts.anyClearableFailed, failed);
        QCOMPARE(facts.anyFileMissing, missing);
    }

    // The menu lists its entries in order, and a change that leaves every
    // fact as it was (a progress write) tells the view nothing.
    void menuEntriesAndChangesOnlyWhenAFactMoves()
    {
        ActionsFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::failed),
                          makeRow(3, DownloadStatus::completed)});
        // No file is missing, so the entry for missing files is left out of the list and not shown
        // disabled.
        QCOMPARE(actionsOf(f.actions->batchEntries()), (QStringList{"clearCompleted", "clearFailed"}));
        QVERIFY(f.actions->showPauseAll());
        QVERIFY(!f.actions->showResumeAll());
        QSignalSpy changed(f.actions.get(), &HomeManagerActions::changed);
        // Changes the byte count alone, as a progress write does. The rows are sent again, but no
        // fact depends on that number.
        f.downloads.store->find(1)->downloadedBytes += 1000;
        f.downloads.store->emitRows();
        f.downloads.settle();
        QCOMPARE(changed.count(), 0);
        // Two facts move at once here, downloading to false and paused to true, and the view is
        // still told a single time.
        f.downloads.store->setStatus(1, DownloadStatus::paused);
        f.downloads.settle();
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.actions->showResumeAll());
        QVERIFY(!f.actions->showPauseAll());
    }

    // After any change the toolbar shows what the state read afresh gives,
    // and it tells the view exactly when that moved.
    void followsAChangeAsAFreshRead_data()
    {
        QTest::addColumn<QString>("change");
        // These names select the branch in the test body. The last one is handled by the final
        // else, so a new name needs a branch of its own or it would run as a move.
        for (const char* change : {"same list", "file found missing", "status change", "status change no fact sees",
                                   "row added", "row removed", "rows moved"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void followsAChangeAsAFreshRead()
    {
        QFETCH(QString, change);
        ActionsFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::completed),
                          makeRow(3, DownloadStatus::queued)});
        // Taken before the change, since it decides at the end whether a signal was due.
        const HomeManagerActions::Facts before = HomeManagerActions::Facts::of(f.downloads.notifier->state());
        QSignalSpy changed(f.actions.get(), &HomeManagerActions::changed);
        QList<DownloadEntity>& rows = f.downloads.store->rows;
        if (change == "same list") {
            f.downloads.store->emitRows();
        } else if (change == "file found missing") {
            f.downloads.notifier->revalidateFile(2, QStringLiteral("/nonexistent"), QStringLiteral("gone.mp4"));
        } else if (change == "status change") {
            f.downloads.store->setStatus(1, DownloadStatus::paused);
        } else if (change == "status change no fact sees") {
            // Neither queued nor pending is behind a fact, so the state changes while the toolbar
            // stays silent.
            f.downloads.store->setStatus(3, DownloadStatus::pending);
        } else if (change == "row added") {
            // The list is edited in place, so the store has to send its rows before the notifier
            // can see the new one.
            rows << makeRow(4, DownloadStatus::failed);
            f.downloads.store->emitRows();
        } else if (change == "row removed") {
            // Row 1 is the only one downloading, so removing it turns the pause button off.
            rows.removeAt(0);
            f.downloads.store->emitRows();
        } else {
            // Puts the downloading row at the end. The facts ask whether some row matches, so the
            // order makes no difference and no signal is due.
            rows.move(0, 2);
            f.downloads.store->emitRows();
        }
        f.downloads.settle();
        const HomeManagerActions::Facts fresh = HomeManagerActions::Facts::of(f.downloads.notifier->state());
        QCOMPARE(f.actions->showPauseAll(), fresh.anyDownloading);
        QCOMPARE(f.actions->showResumeAll(), fresh.anyPaused);
        // The expected menu is built in the menu's own order, because the comparison covers order
        // as well as content.
        QStringList entries;
        if (fresh.anyCompleted)
            entries << "clearCompleted";
        if (fresh.anyClearableFailed)
            entries << "clearFailed";
        if (fresh.anyFileMissing)
            entries << "cleanMissing";
        QCOMPARE(actionsOf(f.actions->batchEntries()), entries);
        // Exactly one signal if the facts differ from before and none if they are equal, so a
        // signal without a visible change fails too.
        QCOMPARE(changed.count(), fresh == before ? 0 : 1);
    }

    // With nothing to clear only the info toast shows; no question is asked.
    void clearingNothingOnlyToasts()
    {
        ActionsFixture f({makeRow(1, DownloadStatus::downloading)});
        // The one row is still downloading, so the count of completed rows is zero and the
        // question is skipped.
        waitTask(f.actions->showClearCompletedDialog(&f.view));
        QVERIFY(f.asked.isEmpty());
        QVERIFY(f.snackBar->showing());
        QCOMPARE(f.snackBar->current().kind, int(AppSnackBar::Info));
        QCOMPARE(f.snackBar->current().message, QStringLiteral("home.noCompletedDownloads"));
    }

    // Keeping the files removes the counted rows only; the result names the
    // count asked about.
    void clearCompletedKeepsTheOtherRows()
    {
        ActionsFixture f({makeRow(1, DownloadStatus::completed), makeRow(2, DownloadStatus::completed),
                          makeRow(3, DownloadStatus::failed)});
        f.answer = false;
        waitTask(f.actions->showClearCompletedDialog(&f.view));
        f.downloads.settle();
        QCOMPARE(f.asked.size(), 1);
        // Two completed rows are counted; the failed row 3 is neither counted nor removed.
        QCOMPARE(f.asked.first().second, 2);
        QCOMPARE(f.ids(), QList<qint64>{3});
        QCOMPARE(f.snackBar->current().kind, int(AppSnackBar::Success));
    }

    void cancellingClearsNothing()
    {
        // The row has to be clearable, otherwise the question would not come up and there would be
        // nothing to cancel.
        ActionsFixture f({makeRow(1, DownloadStatus::failed)});
        f.answer = std::nullopt;
        waitTask(f.actions->showClearFailedDialog(&f.view));
        f.downloads.settle();
        QCOMPARE(f.asked.size(), 1);
        QVERIFY(f.asked.first().first == ClearDownloadsKind::failed);
        QCOMPARE(f.ids(), QList<qint64>{1});
        // A cancelled question leaves no toast, neither a success nor a notice.
        QVERIFY(!f.snackBar->showing());
    }
};

KORVEL_TEST_CLASS(HomeManagerActionsTest);
#include "tst_home_manager_actions.moc"
