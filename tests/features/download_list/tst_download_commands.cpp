/*
 * Runs the row commands, the note editor and the delayed deletion against a fake command target
 * and checks two things: the calls that reach the target and the toast the user would see. The
 * snack bar is the real one on a manual clock, so time passes only when a test advances it. init()
 * builds all the shared objects anew before each test. Toasts are compared by translation key,
 * except in the test that installs the English texts. Results of work nobody awaits, such as a
 * deletion started by a timer, are polled for.
 */
#include "support/english_translations.h"
#include "fake_command_target.h"
#include "fake_desktop_links.h"
#include "fake_file_check.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_row_dialogs.h"
#include "features/download_runtime/domain/runtime/download_creation_records.h"
#include "features/downloads/domain/state/schedule_choice.h"
#include "list_fixtures.h"
#include "snack_bar_feedback.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
using namespace korvel::test;

namespace {

// Answers the delete questions as told and counts them.
class FakeDialogs final : public DownloadDeleteDialogs {
public:
    // The one answer to all three questions. The clean-up question knows only yes or no, so there
    // anything but cancel means yes.
    Choice choice = Choice::recordOnly;
    // Counts all three questions together, so a test can tell that none was asked or that one
    // served many rows.
    int asked = 0;
    QCoro::Task<Choice> askOne(QPointer<QObject>, QString) override
    {
        ++asked;
        co_return choice;
    }
    QCoro::Task<Choice> askMany(QPointer<QObject>, int) override
    {
        ++asked;
        co_return choice;
    }
    QCoro::Task<bool> confirmCleanMissing(QPointer<QObject>, int) override
    {
        ++asked;
        co_return choice != Choice::cancel;
    }
};

// The note editor answering in turn and keeping the text it opened on;
// the other questions are dismissed.
class NoteAnswers final : public DownloadRowQuestions {
public:
    // Used up from the front, one for each time the editor opens, so there must be at least as
    // many as the test opens it. An empty optional is a dismissed editor, which is not the same as
    // an empty text.
    QList<std::optional<QString>> answers;
    QStringList asked;
    QCoro::Task<std::optional<QString>> askNote(View, QString initial) override
    {
        asked << initial;
        co_return answers.takeFirst();
    }
    QCoro::Task<std::optional<UserPlaylistAddition>> askPlaylist(View, QList<qint64>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<ScheduleChoice>> askSchedule(View) override { co_return std::nullopt; }
};

} // namespace

class DownloadCommandsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    // Runs on m_clock and is shared by the snack bar and the deletion service, so one advance()
    // moves both the toast and the delayed deletion.
    std::shared_ptr<ManualTimerSource> m_timers;
    std::unique_ptr<AppSnackBar> m_bar;
    std::shared_ptr<FakeCommandTarget> m_target;
    std::shared_ptr<FakeDialogs> m_dialogs;
    // A plain object in place of the view a command was started from. Resetting it is what closing
    // that view looks like to the command.
    std::unique_ptr<QObject> m_view;
    // Files reported as being on disk. None are at the start, so deletions take the path for
    // missing files until a test fills `present`.
    std::shared_ptr<PresentFiles> m_files;
    QSet<qint64> m_deselected;

    DownloadFeedback feedback()
    {
        return feedbackOn(m_bar.get());
    }
    // A new object on every call, all over the same target and snack bar. Its record of opened
    // links is out of the test's reach, so a test about links builds its own.
    DownloadCommands commands()
    {
        return DownloadCommands({m_target, feedback(), std::make_shared<RecordedLinks>()});
    }
    std::unique_ptr<DownloadDeletionService> deletion()
    {
        DownloadDeletionService::Deps deps{.target = m_target, .feedback = feedback()};
        deps.timers = m_timers;
        deps.dialogs = m_dialogs;
        deps.files = m_files;
        // Adds to what was deselected before, so after several deletions the set holds all their
        // ids.
        deps.deselect = [this](const QSet<qint64>& ids) { m_deselected += ids; };
        return std::make_unique<DownloadDeletionService>(deps);
    }
    // Empty when no toast is on screen, which no expected message is.
    QString toast() const { return m_bar->showing() ? m_bar->current().message : QString(); }
    // Reads the current toast without asking whether one is showing, so it means something only
    // after a command that raised one.
    int kind() const { return m_bar->current().kind; }

private Q_SLOTS:
    // The order matters: the timers are built on the clock, and the snack bar on both.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_timers = std::make_shared<ManualTimerSource>(m_clock);
        m_bar = std::make_unique<AppSnackBar>(m_clock, m_timers);
        m_target = std::make_shared<FakeCommandTarget>();
        m_dialogs = std::make_shared<FakeDialogs>();
        m_view = std::make_unique<QObject>();
        m_files = std::make_shared<PresentFiles>();
        m_deselected.clear();
    }

    // Toasts without a window to ask for the snack bar would vanish unseen:
    // building one without its host fails there, naming what is missing.
    void feedbackRequiresItsSnackBarHost()
    {
        try {
            DownloadFeedback feedback(nullptr);
            QFAIL("a feedback without a snack bar host was built");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("SnackBarHost")), error.what());
        }
    }

    // The row's note action: the editor's answer is stored as typed; a failed
    // save offers Retry, which opens the editor again on the rejected text.
    void noteEditingRetriesWithTheDraft()
    {
        const auto editor = std::make_shared<NoteAnswers>();
        // In turn: the first edit, whose save fails; the retry, with two trailing spaces; a blank
        // note; and an editor that is dismissed.
        editor->answers = {QStringLiteral("draft"), QStringLiteral("draft  "), QStringLiteral("   "), std::nullopt};
        const QStringList& asked = editor->asked;
        const DownloadRowDialogs dialogs(editor, std::make_shared<DownloadCommands>(commands()));
        m_target->answer = false;
        waitTask(DownloadRowDialogs::editNote(dialogs, m_view.get(), 7, QStringLiteral("old")));
        QCOMPARE(kind(), int(AppSnackBar::Error));
        QCOMPARE(m_bar->current().actionLabel, QStringLiteral("common.retry"));
        m_target->answer = true;
        // Retry starts its work from the toast and leaves no task to await, so its result is
        // polled for.
        m_bar->triggerAction();
        QTRY_COMPARE(toast(), QStringLiteral("notes.noteSaved"));
        waitTask(DownloadRowDialogs::editNote(dialogs, m_view.get(), 7, QStringLiteral("draft")));
        // The blank text is sent to the target as typed, three spaces, yet the toast treats it as
        // no note at all.
        QCOMPARE(toast(), QStringLiteral("notes.noteCleared"));
        waitTask(DownloadRowDialogs::editNote(dialogs, m_view.get(), 7, QString()));
        // The second "draft" is the rejected text that Retry opened on, where the row's own note
        // was still "old".
        QCOMPARE(asked, (QStringList{QStringLiteral("old"), QStringLiteral("draft"), QStringLiteral("draft"), QString()}));
        // Three saves for four openings: the dismissed editor stores nothing.
        QCOMPARE(m_target->calls, (QStringList{QStringLiteral("note 7 draft"), QStringLiteral("note 7 draft  "),
                                               QStringLiteral("note 7    ")}));
    }

    void pauseFeedback()
    {
        m_target->answer = false;
        // A refusal that comes with its own reason shows that reason, as a warning.
        m_target->errorOnFailure = UserText{QStringLiteral("downloads.pauseProcessing"), {}, {}};
        waitTask(commands().pause(m_view.get(), 1));
        QCOMPARE(toast(), QStringLiteral("downloads.pauseProcessing"));
        QCOMPARE(kind(), int(AppSnackBar::Warning));
        // With no reason left in the fake or in its state, the same refusal falls back to the
        // general message, as an error.
        m_target->errorOnFailure.reset();
        m_target->current.error.reset();
        waitTask(commands().pause(m_view.get(), 1));
        QCOMPARE(toast(), QStringLiteral("downloads.pauseFailed"));
        QCOMPARE(kind(), int(AppSnackBar::Error));
    }

    void resumeAnnouncesAWaitForASlot()
    {
        waitTask(commands().resume(m_view.get(), 1));
        QVERIFY(!m_bar->showing()); // started at once: silent
        // The resume itself succeeds both times. Finding the id among those waiting for a slot is
        // what brings up the toast.
        m_target->current.waitingForSlotIds = {1};
        waitTask(commands().resume(m_view.get(), 1));
        QCOMPARE(toast(), QStringLiteral("downloads.startWaitingForSlot"));
        QCOMPARE(kind(), int(AppSnackBar::Info));
    }

    void startNowOutcomes()
    {
        m_target->startOutcome = StartNowOutcome::waitingForSlot;
        waitTask(commands().startNow(m_view.get(), 1));
        QCOMPARE(kind(), int(AppSnackBar::Info));
        m_target->startOutcome = StartNowOutcome::refused;
        // This reason has no translation key, only finished text, which is shown as it stands.
        m_target->errorOnFailure = UserText{{}, QStringLiteral("No slot today"), {}};
        waitTask(commands().startNow(m_view.get(), 1));
        QCOMPARE(toast(), QStringLiteral("No slot today"));
        QCOMPARE(kind(), int(AppSnackBar::Warning));
    }

    void cancelWithdrawsAWaitingResume()
    {
        m_target->current.downloads = {download(1, DownloadStatus::paused)};
        // The row is paused and its resume still waits for a slot, so cancel takes that resume
        // back and the download itself is not cancelled.
        m_target->current.waitingForSlotIds = {1};
        waitTask(commands().cancel(m_view.get(), 1));
        QCOMPARE(m_target->calls, QStringList{QStringLiteral("withdraw 1")});
        QVERIFY(!m_bar->showing());
    }

    void closedViewShowsNothingButWorkRuns()
    {
        // A refused pause would normally raise a toast, so an empty snack bar at the end shows
        // that the closed view held it back.
        m_target->answer = false;
        // Makes the target suspend, so the pause is still under way when the view is destroyed.
        m_target->yields = true;
        // The commands object is a temporary and gone by the next line. The task outlives it and
        // must not depend on it.
        auto task = commands().pause(m_view.get(), 1);
        m_view.reset();
        waitTask(std::move(task));
        QCOMPARE(m_target->calls, QStringList{QStringLiteral("pause 1")});
        QVERIFY(!m_bar->showing());
    }

    void pauseAll_data()
    {
        QTest::addColumn<QList<qint64>>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        // The kind follows from how many of the three were accepted: all gives Info, some give
        // Warning and none gives Error. The last two share one message.
        QTest::newRow("all") << QList<qint64>{1, 2, 3} << "home.pausedAll" << int(AppSnackBar::Info);
        QTest::newRow("two of three") << QList<qint64>{1, 2} << "batchOps.partialFailure" << int(AppSnackBar::Warning);
        QTest::newRow("none") << QList<qint64>{} << "batchOps.partialFailure" << int(AppSnackBar::Error);
    }

    void pauseAll()
    {
        QFETCH(QList<qint64>, accepted);
        QFETCH(QString, message);
        QFETCH(int, kind);
        DownloadEntity post = download(4, DownloadStatus::downloading);
        post.downloadMethod = DownloadMethod::ytdlpPostOnce;
        m_target->current.downloads = {download(1, DownloadStatus::downloading), download(2, DownloadStatus::downloading),
                                       download(3, DownloadStatus::downloading), post, download(5)};
        // The target accepts these ids and refuses the rest.
        m_target->acceptOnly = QSet<qint64>(accepted.cbegin(), accepted.cend());
        waitTask(commands().pauseAll(m_view.get()));
        QCOMPARE(m_target->calls, QStringList{QStringLiteral("bulkPause 1,2,3")}); // never the one-shot post
        QCOMPARE(toast(), message);
        // The column fetched above hides the member function of the same name, hence the explicit
        // object.
        QCOMPARE(this->kind(), kind);
    }

    void pauseAllWithNothingRunningDoesNothing()
    {
        m_target->current.downloads = {download(1)};
        waitTask(commands().pauseAll(m_view.get()));
        QVERIFY(m_target->calls.isEmpty());
        QVERIFY(!m_bar->showing());
    }

    void retryManyReportsAThrowingNotifier()
    {
        // With no ids, nothing is sent to the target.
        waitTask(commands().retryMany(m_view.get(), {}));
        QVERIFY(m_target->calls.isEmpty());
        // The exception must not get past the command: it counts as a failure of the whole batch
        // and ends in an error toast.
        m_target->bulkThrows = true;
        waitTask(commands().retryMany(m_view.get(), {1, 2}));
        QCOMPARE(kind(), int(AppSnackBar::Error));
        QCOMPARE(toast(), QStringLiteral("batchOps.partialFailure"));
    }

    void oneShotRecoveryNeedsAWebAddress()
    {
        DownloadEntity post = download(1);
        post.downloadMethod = DownloadMethod::directPostOnce;
        // An address is present, but its scheme is ftp and not a web one, so it counts as
        // unavailable.
        post.url = QStringLiteral("ftp://host/file");
        waitTask(commands().recoverMissingFile(m_view.get(), post));
        QCOMPARE(toast(), QStringLiteral("downloads.sourceUrlUnavailable"));
    }

    // A failed YouTube row goes back to its page through the browser's
    // recovery; any other row opens its page in the browser.
    void openInBrowserRecoversFailedYouTubeRows_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("recovered");
        QTest::newRow("failed on YouTube") << u"https://www.youtube.com/watch?v=a"_s << int(DownloadStatus::failed) << true;
        QTest::newRow("done on YouTube") << u"https://www.youtube.com/watch?v=a"_s << int(DownloadStatus::completed) << false;
        QTest::newRow("failed elsewhere") << u"https://site.test/v"_s << int(DownloadStatus::failed) << false;
    }
    void openInBrowserRecoversFailedYouTubeRows()
    {
        QFETCH(QString, url);
        QFETCH(int, status);
        QFETCH(bool, recovered);
        // Kept here so the test can see which way the row went.
        auto links = std::make_shared<RecordedLinks>();
        DownloadCommands commands({m_target, feedback(), links});
        DownloadEntity row = download(1);
        row.url = url;
        row.status = DownloadStatus(status);
        waitTask(commands.openInBrowser(m_view.get(), row, false));
        // Each row goes exactly one way: the link is either recovered or browsed, never both.
        QCOMPARE(links->recovered.size(), recovered ? 1 : 0);
        QCOMPARE(links->browsed.size(), recovered ? 0 : 1);
    }

    void missingFileIsStagedAndDeletedAfterSixSeconds()
    {
        auto service = deletion();
        bool started = false;
        // The file is missing, so there is nothing to ask: the row is staged at once and the last
        // callback reports the start.
        waitTask(service->deleteOne(m_view.get(), download(7), {}, [&] { started = true; }));
        QVERIFY(started);
        QCOMPARE(m_dialogs->asked, 0);
        QCOMPARE(service->pendingIds(), QSet<qint64>{7});
        QCOMPARE(toast(), QStringLiteral("downloads.historyRemovalPending"));
        // One millisecond short of the six seconds nothing has been sent. The next millisecond
        // makes it 6000 and the timer fires.
        m_timers->advance(std::chrono::milliseconds(5999));
        QVERIFY(m_target->calls.isEmpty());
        m_timers->advance(std::chrono::milliseconds(1));
        // The timer only starts the deletion, so both the call and the release of the pending id
        // are polled for.
        QTRY_COMPARE_WITH_TIMEOUT(m_target->calls, QStringList{QStringLiteral("bulkDelete 7")}, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(service->pendingIds().isEmpty(), 5000);
        QVERIFY(!m_bar->showing()); // the toast closed with the timer
        QCOMPARE(m_deselected, QSet<qint64>{7});
    }

    void stagingToastIsTranslated()
    {
        // Has to be in place before stage(), which writes the toast's text.
        const EnglishTranslations english;
        auto service = deletion();
        service->stage(m_view.get(), {download(7)});
        QCOMPARE(toast(), QStringLiteral("Removing from history\u2026"));
        QCOMPARE(m_bar->current().actionLabel, AppLocalizations::tr(QStringLiteral("common.undo")));
        // A missing translation could give the key back on both sides of the comparison above, so
        // the key itself is ruled out here.
        QVERIFY(m_bar->current().actionLabel != QLatin1String("common.undo"));
    }

    void undoBringsTheRowBack()
    {
        auto service = deletion();
        bool undone = false;
        service->stage(m_view.get(), {download(7)}, {}, [&] { undone = true; });
        // Half of the six seconds, so the deletion is still waiting when undo is pressed.
        m_timers->advance(std::chrono::seconds(3));
        m_bar->triggerAction();
        QVERIFY(undone);
        QVERIFY(service->pendingIds().isEmpty());
        // Goes well past the six-second mark: undo has to stop the timer, not merely bring the row
        // back.
        m_timers->advance(std::chrono::seconds(10));
        QVERIFY(m_target->calls.isEmpty());
    }

    void undoAfterTheTimerFiredDoesNothing()
    {
        auto service = deletion();
        bool undone = false;
        service->stage(m_view.get(), {download(7)}, {}, [&] { undone = true; });
        // Identifies this very toast, so that another one shown after the deletion is not mistaken
        // for it.
        const int generation = m_bar->current().generation;
        m_timers->advance(std::chrono::seconds(6));
        QVERIFY(!m_bar->showing() || m_bar->current().generation != generation);
        m_bar->triggerAction(); // nothing on screen to trigger
        QVERIFY(!undone);
        // The late press has not held the deletion back.
        QTRY_COMPARE_WITH_TIMEOUT(m_target->calls, QStringList{QStringLiteral("bulkDelete 7")}, 5000);
    }

    // Row 2 is in both stagings. The first is made at 0 s and fires at 6 s, the second is made at
    // 3 s and fires at 9 s.
    void overlappingStagingsKeepEachOthersRowsHidden()
    {
        auto service = deletion();
        service->stage(m_view.get(), {download(1), download(2)});
        m_timers->advance(std::chrono::seconds(3));
        service->stage(m_view.get(), {download(2), download(3)});
        // An empty set refuses every id, while the reset further down lifts the limit and accepts
        // them all.
        m_target->acceptOnly = QSet<qint64>{}; // the first deletion fails: its rows show again
        m_timers->advance(std::chrono::seconds(3));
        QTRY_VERIFY_WITH_TIMEOUT(!m_target->calls.isEmpty(), 5000);
        // At 6 s the refused deletion lets go of row 1. Row 2 stays hidden because the second
        // staging still holds it, along with 3.
        QTRY_COMPARE_WITH_TIMEOUT(service->pendingIds(), (QSet<qint64>{2, 3}), 5000);
        m_target->acceptOnly.reset();
        m_timers->advance(std::chrono::seconds(3));
        QTRY_VERIFY_WITH_TIMEOUT(service->pendingIds().isEmpty(), 5000);
    }

    void fileOnDiskAsksOnceForAll()
    {
        auto service = deletion();
        // One file on disk among the five is enough to ask, and a single answer covers them all.
        // The deletion then runs without the six-second wait.
        m_files->present = {2};
        m_target->acceptOnly = QSet<qint64>{1, 2, 3};
        const bool done = waitTask(service->deleteMany(m_view.get(), {download(1), download(2), download(3), download(4), download(5)}));
        QVERIFY(done);
        QCOMPARE(m_dialogs->asked, 1);
        QCOMPARE(m_target->calls, QStringList{QStringLiteral("bulkDelete 1,2,3,4,5")});
        QCOMPARE(toast(), QStringLiteral("batchOps.partialFailure"));
        QCOMPARE(kind(), int(AppSnackBar::Warning));
        // Only the three rows that were really deleted leave the selection. The refused 4 and 5
        // stay picked.
        QCOMPARE(m_deselected, (QSet<qint64>{1, 2, 3}));
        m_dialogs->choice = DownloadDeleteDialogs::Choice::cancel;
        QVERIFY(!waitTask(service->deleteMany(m_view.get(), {download(2)})));
        // An empty list reports false, just as a cancelled question does.
        QVERIFY(!waitTask(service->deleteMany(m_view.get(), {})));
    }
};

KORVEL_TEST_CLASS(DownloadCommandsTest);
#include "tst_download_commands.moc"
