/*
 * Checks what the batch bar's actions do to the selection and which toast they leave behind.
 * BatchFixture joins HomeBatchActions to a fake downloads table, a selection, a snack bar and
 * prepared answers for the questions and the folder dialog. A test fills the selection, waits for
 * one action on a list of ids and then reads the selection and the snack bar. Several tests pass
 * fewer ids than are selected, so that the id left over shows that an action removes nothing it
 * was not asked to handle.
 */
#include "../../download_list/snack_bar_feedback.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "core/l10n/app_localizations.h"
#include "core/ui/app_file_picker.h"
#include "core/ui/app_snack_bar.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/home_batch_actions.h"
#include "support/fake_file_dialogs.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The bar's questions, answered as the test set them.
struct BatchAnswers final : BatchBarQuestions {
    // Without a value the question counts as cancelled; the same holds for the playlist below.
    std::optional<QString> pattern;
    std::optional<UserPlaylistAddition> playlist;
    // The ids the action passed on with its question, kept so that a test can compare them with
    // the ids it gave.
    QList<qint64> askedToAdd;

    // Answers at once without suspending, so an action runs through its question with no dialog
    // and no click.
    QCoro::Task<std::optional<QString>> askPattern(QPointer<QObject>) override { co_return pattern; }
    QCoro::Task<std::optional<UserPlaylistAddition>> addToPlaylist(QPointer<QObject>, QList<qint64> ids) override
    {
        askedToAdd = ids;
        co_return playlist;
    }
};

// The bar's actions over the downloads state on a fake table.
struct BatchFixture {
    // Declared first and so destroyed last: the notifier, clock and timers used by the other
    // members belong to it.
    NotifierFixture downloads;
    std::shared_ptr<BatchSelectionNotifier> selection = std::make_shared<BatchSelectionNotifier>();
    std::shared_ptr<AppSnackBar> snackBar;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<BatchAnswers> answers = std::make_shared<BatchAnswers>();
    std::unique_ptr<HomeBatchActions> actions;
    // A plain object is enough as the context of an action, since no window is opened for the
    // questions.
    QObject view;

    explicit BatchFixture(QList<DownloadEntity> rows)
        : downloads(std::move(rows))
    {
        downloads.create();
        downloads.settle();
        snackBar = std::make_shared<AppSnackBar>(downloads.clock, downloads.timers);
        // Does not own the notifier, which stays with the NotifierFixture; hence the empty
        // deleter.
        const auto notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        // The feedback gets a raw pointer, so the snack bar has to exist by now and is kept alive
        // by the fixture.
        HomeBatchActions::Deps deps{notifier, selection, nullptr, feedbackOn(snackBar.get())};
        deps.questions = answers;
        deps.files = std::make_shared<AppFilePicker>(dialogs);
        actions = std::make_unique<HomeBatchActions>(deps);
    }
};

} // namespace

class HomeBatchActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Refused ids stay selected and the toast counts both sides.
    void pauseTakesOnlyAcceptedIdsOutOfTheSelection()
    {
        BatchFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::downloading),
                        makeRow(3, DownloadStatus::paused)});
        // Makes the command for id 2 fail while id 1 goes through, which gives one accepted and
        // one refused id.
        f.downloads.commands->throwsFor.insert(2);
        f.selection->set({1, 2, 3});
        waitTask(f.actions->pauseOrResume(&f.view, {1, 2}, false));
        f.downloads.settle();
        QVERIFY(f.downloads.statusOf(1) == DownloadStatus::paused);
        // Id 2 stays because it was refused, id 3 because it was never part of the request.
        QCOMPARE(f.selection->state(), (QList<qint64>{2, 3}));
        QVERIFY(f.snackBar->showing());
        QCOMPARE(f.snackBar->current().kind, int(AppSnackBar::Warning));
    }

    // The last argument of pauseOrResume picks the direction, true for resume. When all ids are
    // accepted, the emptied selection is the only sign of success.
    void resumeOfEveryIdShowsNoToast()
    {
        BatchFixture f({makeRow(1, DownloadStatus::paused), makeRow(2, DownloadStatus::paused)});
        f.selection->set({1, 2});
        waitTask(f.actions->pauseOrResume(&f.view, {1, 2}, true));
        f.downloads.settle();
        QVERIFY(f.selection->state().isEmpty());
        QVERIFY(!f.snackBar->showing());
    }

    // Nothing eligible to retry: no toast and the selection stays.
    void retryOfNothingSaysNothing()
    {
        BatchFixture f({makeRow(1, DownloadStatus::completed)});
        f.selection->set({1});
        // The row is completed, so the list of ids to retry is empty while the selection is not.
        waitTask(f.actions->retry(&f.view, {}));
        QCOMPARE(f.selection->state(), (QList<qint64>{1}));
        QVERIFY(!f.snackBar->showing());
    }

    // Every file id leaves the selection only when no file failed; a
    // cancelled question changes nothing.
    void renameReportsItsOutcome_data()
    {
        QTest::addColumn<std::optional<QString>>("pattern");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QList<qint64>>("selectedAfter");
        // The kind of toast expected, or -1 when none may show.
        QTest::addColumn<int>("toast");
        // Spaces around the pattern do not prevent the rename. Id 3 was selected but not asked for
        // and stays.
        QTest::newRow("renamed") << std::optional<QString>("  {index} - {title} ") << QList<qint64>{1, 2}
                                 << QList<qint64>{3} << int(AppSnackBar::Success);
        // Id 99 has no row, so one of the two renames cannot succeed. Id 1 then stays selected as
        // well, and the toast is a warning.
        QTest::newRow("one missing") << std::optional<QString>("{title}") << QList<qint64>{1, 99}
                                     << QList<qint64>{1, 2, 3} << int(AppSnackBar::Warning);
        QTest::newRow("cancelled") << std::optional<QString>() << QList<qint64>{1, 2} << QList<qint64>{1, 2, 3} << -1;
        // A pattern of nothing but spaces has the same outcome as a cancelled question.
        QTest::newRow("blank") << std::optional<QString>("   ") << QList<qint64>{1, 2} << QList<qint64>{1, 2, 3} << -1;
    }
    void renameReportsItsOutcome()
    {
        QFETCH(std::optional<QString>, pattern);
        QFETCH(QList<qint64>, ids);
        QFETCH(QList<qint64>, selectedAfter);
        QFETCH(int, toast);
        BatchFixture f({makeRow(1, DownloadStatus::completed), makeRow(2, DownloadStatus::completed),
                        makeRow(3, DownloadStatus::completed)});
        f.answers->pattern = pattern;
        f.selection->set({1, 2, 3});
        waitTask(f.actions->rename(&f.view, ids));
        QCOMPARE(f.selection->state(), selectedAfter);
        // The current toast is read only while one is showing; otherwise -1 takes its place and
        // matches the rows without a toast.
        QCOMPARE(f.snackBar->showing() ? f.snackBar->current().kind : -1, toast);
    }

    // Added: every asked id leaves the selection and the toast names the
    // playlist; dismissed: nothing changes.
    void addToPlaylistTakesTheAskedIdsOutWhenAdded_data()
    {
        QTest::addColumn<std::optional<UserPlaylistAddition>>("answer");
        QTest::addColumn<QList<qint64>>("selectedAfter");
        // The toast is expected to report 1 added although two ids were asked for, so its count
        // cannot come from the length of the request.
        QTest::newRow("added") << std::optional(UserPlaylistAddition{1, QStringLiteral("user_1"), QStringLiteral("Mix")})
                               << QList<qint64>{3};
        QTest::newRow("dismissed") << std::optional<UserPlaylistAddition>() << QList<qint64>{1, 2, 3};
    }
    void addToPlaylistTakesTheAskedIdsOutWhenAdded()
    {
        QFETCH(std::optional<UserPlaylistAddition>, answer);
        QFETCH(QList<qint64>, selectedAfter);
        // Row 2 is still downloading: an unfinished download is passed on to the playlist question
        // like a finished one.
        BatchFixture f({makeRow(1, DownloadStatus::completed), makeRow(2, DownloadStatus::downloading),
                        makeRow(3, DownloadStatus::completed)});
        f.answers->playlist = answer;
        f.selection->set({1, 2, 3});
        waitTask(f.actions->addToPlaylist(&f.view, {1, 2}));
        // Holds for the dismissed row too, since the ids are handed over before the answer is
        // known.
        QCOMPARE(f.answers->askedToAdd, (QList<qint64>{1, 2}));
        QCOMPARE(f.selection->state(), selectedAfter);
        QCOMPARE(f.snackBar->showing(), answer.has_value());
        if (answer)
            QCOMPARE(f.snackBar->current().message, AppLocalizations::tr(QStringLiteral("playlist.addSuccess"), {},
                                                                          {{QStringLiteral("count"), QStringLiteral("1")},
                                                                           {QStringLiteral("name"), QStringLiteral("Mix")}}));
    }

    // The folder comes from the application's folder dialog, asked once with
    // the move title; a cancelled dialog moves nothing.
    void moveAsksTheFolderDialog_data()
    {
        QTest::addColumn<std::optional<QString>>("folder");
        QTest::addColumn<QList<qint64>>("selectedAfter");
        QTest::addColumn<int>("toast");
        QTest::newRow("moved") << std::optional<QString>("/srv/media") << QList<qint64>{3} << int(AppSnackBar::Success);
        QTest::newRow("cancelled") << std::optional<QString>() << QList<qint64>{1, 2, 3} << -1;
    }
    void moveAsksTheFolderDialog()
    {
        QFETCH(std::optional<QString>, folder);
        QFETCH(QList<qint64>, selectedAfter);
        QFETCH(int, toast);
        BatchFixture f({makeRow(1, DownloadStatus::completed), makeRow(2, DownloadStatus::completed),
                        makeRow(3, DownloadStatus::completed)});
        // No value makes the fake dialog behave as cancelled.
        f.dialogs->path = folder;
        f.selection->set({1, 2, 3});
        waitTask(f.actions->move(&f.view, {1, 2}));
        // QCOMPARE wants the same type on both sides, hence the explicit size type.
        QCOMPARE(f.dialogs->requests.size(), std::size_t(1));
        // No English translations are loaded in this class, and the title is compared with the
        // translation key itself.
        QCOMPARE(f.dialogs->requests.front().title, QStringLiteral("batchOps.moveDialogTitle"));
        // The request suggests no folder to start in.
        QVERIFY(!f.dialogs->requests.front().startFolder);
        QCOMPARE(f.selection->state(), selectedAfter);
        QCOMPARE(f.snackBar->showing() ? f.snackBar->current().kind : -1, toast);
    }
};

KORVEL_TEST_CLASS(HomeBatchActionsTest);
#include "tst_home_batch_actions.moc"
