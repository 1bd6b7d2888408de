/*
 * Runs the actions of a playlist execution and checks what reaches the fakes around it.
 * actionDeps() wires the command classes to recording fakes, and execution() builds the item and
 * also publishes its downloads as the fake target's current state. Commands on single downloads
 * and the execution's own intents are written to one list, m_f.target->calls, so their order can
 * be checked. init() renews the fixture, the links and the flags before each run, while the
 * temporary folder and the desktop fake last for the whole class.
 */
#include "command_fixture.h"
#include "recording_studio_launcher.h"
#include "fake_desktop_links.h"
#include "core/platform/desktop/desktop_files.h"
#include "features/download_list/presentation/download_files.h"
#include "features/download_list/presentation/execution_actions.h"
#include "features/download_list/presentation/group_commands.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "list_fixtures.h"
#include "list_view_fixture.h"
#include "support/english_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// Needed for the action column of the data tables; the macro must stand at global scope, outside
// the test's namespaces.
Q_DECLARE_METATYPE(korvel::PlaylistExecutionAction)

// An execution's actions over fake downloads state, clipboard, browser and
// record store.
class ExecutionActionsTest : public QObject {
    Q_OBJECT

    CommandFixture m_f;
    // A pointer, so that the texts can be loaded once in initTestCase and released in
    // cleanupTestCase.
    std::unique_ptr<EnglishTranslations> m_english;
    std::shared_ptr<RecordedLinks> m_links;
    QStringList m_removed;
    // What the fake record store answers; false means that the removal failed.
    bool m_removeAnswers = true;
    int m_contextClears = 0;
    // What the user answers to the cancel question; true unless a test declines.
    bool m_cancelConfirmed = true;

    // Builds a new object each time over the same fakes. As a temporary it lives until the end of
    // the full expression, so waitTask has to finish its task within that same statement.
    ExecutionActions actions() { return ExecutionActions(actionDeps()); }

    ExecutionActions::Deps actionDeps()
    {
        // Commands, opener and groups share this one target, so whichever path an action takes,
        // its calls land in the same list.
        const std::shared_ptr<DownloadCommandTarget> target = m_f.target;
        const DownloadFeedback feedback = feedbackOn(m_f.bar.get());
        auto commands = std::make_shared<DownloadCommands>(DownloadCommands::Deps{target, feedback, m_links});
        DownloadOpener::Deps opening{.target = target, .feedback = feedback};
        opening.queue = m_f.queue;
        // This check looks at the real disk, which is why playableSong() writes an actual file.
        opening.files = std::make_shared<DiskDownloadFileCheck>();
        opening.studio = std::make_shared<korvel::test::RecordingStudioLauncher>();
        opening.desktop = m_desktop;
        auto opener = std::make_shared<DownloadOpener>(opening);
        GroupCommands::Deps groups{.target = target, .feedback = feedback};
        groups.commands = commands;
        groups.opener = opener;
        ExecutionActions::Deps deps{.feedback = feedback};
        deps.groups = std::make_shared<GroupCommands>(groups);
        deps.commands = commands;
        deps.opener = opener;
        deps.removeRecord = [this](QString id) -> QCoro::Task<bool> {
            m_removed << id;
            co_return m_removeAnswers;
        };
        // Makes a hook that writes its name and the execution's id into the target's call list,
        // between the download commands. The name is kept as a plain pointer, which is fine for
        // the string literals passed here.
        const auto intent = [this](const char* name) {
            return [this, name](QString id) -> QCoro::Task<bool> {
                m_f.target->calls << QLatin1String(name) + QLatin1Char(' ') + id;
                co_return true;
            };
        };
        deps.steering.pause = intent("intent pause");
        deps.steering.resume = intent("intent run");
        // Pause and resume answer with a bool, but cancel returns nothing, so this awaits the same
        // recorder and drops its result.
        deps.steering.cancel = [recordCancel = intent("intent cancel")](QString id) -> QCoro::Task<> {
            co_await recordCancel(std::move(id));
        };
        deps.steering.confirmCancel = [this](ExecutionActions::View, QString) -> QCoro::Task<bool> { co_return m_cancelConfirmed; };
        deps.clearPlaylistContext = [this] { ++m_contextClears; };
        return deps;
    }

    // The desktop that opens a played file, recording what it was given.
    struct OpenedFiles final : DesktopFiles {
        QStringList opened;
        QCoro::Task<DesktopLaunchResult> reveal(QString path) override
        {
            // Revealed paths share the list with opened ones, so an unwanted reveal would also
            // break the comparison in the play test.
            opened << path;
            co_return DesktopLaunchResult{true};
        }
        QCoro::Task<DesktopLaunchResult> open(QString target) override
        {
            opened << target;
            co_return DesktopLaunchResult{true};
        }
    };

    // The finished song of the playlist, on disk: the queue skips missing files.
    DownloadEntity playableSong()
    {
        DownloadEntity song = download(5, DownloadStatus::completed, QStringLiteral("song.mp3"));
        // The folder and the filename are kept apart in the entity; the file created below is the
        // two joined.
        song.savePath = m_media.path();
        QFile file(m_media.filePath(song.filename));
        // One byte will do: what matters is that the file exists.
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return song;
    }

    // An execution of a playlist selection; another selection of the same
    // playlist runs beside it and must be left alone.
    PlaylistExecutionListItem execution()
    {
        PlaylistExecutionSession session;
        session.id = QStringLiteral("0123456789abcdef-run");
        session.sourcePlaylistId = QStringLiteral("PL1");
        session.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
        session.canonicalSourceUrl = QStringLiteral("https://youtube.com/playlist?list=PL1");
        PlaylistExecutionListItem item;
        item.session = session;
        // The session works out its own group id, so the downloads below belong to it by
        // construction.
        const QString group = session.downloadGroupId();
        // The statuses are spread so that each action has one natural target: pause finds 1,
        // resume 2, retry 3 and play 5. Download 4 is finished too, but as a pdf it is nothing to
        // play.
        item.downloads = {inPlaylist(download(1, DownloadStatus::downloading), group, 1),
                          inPlaylist(download(2, DownloadStatus::paused), group, 2),
                          inPlaylist(download(3, DownloadStatus::failed), group, 3),
                          inPlaylist(download(4, DownloadStatus::completed, QStringLiteral("talk.pdf")), group, 4),
                          inPlaylist(playableSong(), group, 5)};
        // Appends to a copy, so download 9 of the other selection is in the target's state but not
        // in the item. As this sets the current state, each call to execution() also resets it.
        m_f.target->current.downloads = QList<DownloadEntity>(item.downloads)
                                        << inPlaylist(download(9, DownloadStatus::downloading),
                                                      QStringLiteral("PL1__sel_fedcba9876543210"), 1);
        return item;
    }

    QTemporaryDir m_media;
    // Not renewed by init(), so what it records lasts for the whole class; the play test is the
    // one that reads it.
    std::shared_ptr<OpenedFiles> m_desktop = std::make_shared<OpenedFiles>();

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }
    // QTest calls this before each slot and before each row of a data table, so no recorded call
    // leaks from one row into the next.
    void init()
    {
        m_f = CommandFixture{};
        m_links = std::make_shared<RecordedLinks>();
        m_removed.clear();
        m_removeAnswers = true;
        m_contextClears = 0;
        m_cancelConfirmed = true;
    }

    void memberCommandsReachOnlyTheExecutionsDownloads_data()
    {
        QTest::addColumn<PlaylistExecutionAction>("action");
        QTest::addColumn<QStringList>("calls");
        // The fake hooks write this shape, with the hook's name filled in for %1.
        const QString intent = QStringLiteral("intent %1 0123456789abcdef-run");
        QTest::newRow("pause") << PlaylistExecutionAction::pause << QStringList{intent.arg(QStringLiteral("pause")), "pause 1"};
        // The other way round from pause: download 2 resumes first and the intent follows.
        QTest::newRow("resume") << PlaylistExecutionAction::resume << QStringList{"resume 2", intent.arg(QStringLiteral("run"))};
        QTest::newRow("retry failed") << PlaylistExecutionAction::retryFailed << QStringList{"bulkRetry 3"};
        // Cancelling first records a pause, then cancels the running download, and writes the
        // cancel intent last.
        QTest::newRow("cancel") << PlaylistExecutionAction::cancel
                                << QStringList{intent.arg(QStringLiteral("pause")), "cancel 1", intent.arg(QStringLiteral("cancel"))};
    }
    void memberCommandsReachOnlyTheExecutionsDownloads()
    {
        QFETCH(PlaylistExecutionAction, action);
        QFETCH(QStringList, calls);
        waitTask(actions().run(m_f.view.get(), execution(), action));
        // Joined just for the failure message, so that it shows the full list of calls.
        const QString all = m_f.target->calls.join(QLatin1String("; "));
        // The execution's intent is written before its downloads stop and after they resume.
        qsizetype at = -1;
        // Each search starts behind the previous hit, so the calls must come in this order, though
        // others may stand between them. A call that is not found gives -1, which is never greater
        // than at and fails the check.
        for (const QString& call : calls) {
            const qsizetype next = m_f.target->calls.indexOf(call, at + 1);
            QVERIFY2(next > at, qPrintable(call + QLatin1String(" in ") + all));
            at = next;
        }
        // The space in the pattern matters: the execution's id contains a 9 as well, but there it
        // follows an 8, so just a call for download 9 would match.
        QVERIFY(m_f.target->calls.filter(QStringLiteral(" 9")).isEmpty());
    }

    // Bound, the execution's own control carries out what changes the
    // execution, after the cancel question; the group commands are not asked.
    void aBoundControlCarriesOutTheExecutionsChanges_data()
    {
        QTest::addColumn<PlaylistExecutionAction>("action");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("calls");
        const QString id = QStringLiteral("0123456789abcdef-run");
        QTest::newRow("pause") << PlaylistExecutionAction::pause << true << QStringList{"pause " + id};
        QTest::newRow("resume") << PlaylistExecutionAction::resume << true << QStringList{"resume " + id};
        QTest::newRow("cancel") << PlaylistExecutionAction::cancel << true << QStringList{"cancel " + id};
        // The question is still asked before the bound control, and a no leaves it without any
        // call.
        QTest::newRow("cancel declined") << PlaylistExecutionAction::cancel << false << QStringList{};
        QTest::newRow("retry") << PlaylistExecutionAction::retryFailed << true << QStringList{"retry " + id};
        // "kept" records that the control was told not to delete the files.
        QTest::newRow("remove record") << PlaylistExecutionAction::removeRecord << true << QStringList{"remove " + id + " kept"};
    }
    void aBoundControlCarriesOutTheExecutionsChanges()
    {
        QFETCH(PlaylistExecutionAction, action);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, calls);
        m_cancelConfirmed = confirmed;
        // Written through references held by the control's hooks, so it must outlive the run.
        QStringList asked;
        const auto record = [&asked](const char* name) {
            return [&asked, name](QString id) -> QCoro::Task<> {
                asked << QLatin1String(name) + QLatin1Char(' ') + id;
                co_return;
            };
        };
        ExecutionActions::Control control;
        control.pause = record("pause");
        control.resume = record("resume");
        control.cancel = record("cancel");
        control.retryForCurrentState = record("retry");
        // Needs a recorder of its own, since removing also passes whether the files go too.
        control.remove = [&asked](QString id, bool deleteFiles) -> QCoro::Task<> {
            asked << QStringLiteral("remove ") + id + (deleteFiles ? QStringLiteral(" deleted") : QStringLiteral(" kept"));
            co_return;
        };
        // The same wiring as in the unbound tests, so the control is the one difference between
        // them.
        ExecutionActions::Deps deps = actionDeps();
        deps.control = control;
        waitTask(ExecutionActions(deps).run(m_f.view.get(), execution(), action));
        QCOMPARE(asked, calls);
        // Download commands and intent hooks both write to this list, so an empty one shows that
        // neither path was taken; m_removed covers the record store.
        QVERIFY2(m_f.target->calls.isEmpty(), qPrintable(m_f.target->calls.join(QLatin1String("; "))));
        QVERIFY(m_removed.isEmpty());
    }

    void aDeclinedCancelStopsNothing()
    {
        m_cancelConfirmed = false;
        waitTask(actions().run(m_f.view.get(), execution(), PlaylistExecutionAction::cancel));
        // This covers the intents too: even the pause that comes before a confirmed cancel must
        // wait for the answer.
        QVERIFY2(m_f.target->calls.isEmpty(), qPrintable(m_f.target->calls.join(QLatin1String("; "))));
    }

    void playQueuesTheFinishedMediaOutsideAnyPlaylist()
    {
        waitTask(actions().run(m_f.view.get(), execution(), PlaylistExecutionAction::play));
        // Of the five downloads just the song is queued; the finished pdf is left out.
        QCOMPARE(m_f.queue->count(), 1);
        QCOMPARE(m_f.queue->items().first().id, qint64(5));
        QCOMPARE(m_desktop->opened, QStringList{m_media.filePath(QStringLiteral("song.mp3"))});
        // Playing takes the user out of the playlist context, once for the whole run.
        QCOMPARE(m_contextClears, 1);

        // Nothing to play: the playlist the user is in stays.
        PlaylistExecutionListItem silent = execution();
        // The song is the last entry, so what is left has no finished media. The target's state
        // still lists the song, so this also shows that play goes by the item's own downloads.
        silent.downloads.removeLast();
        waitTask(actions().run(m_f.view.get(), silent, PlaylistExecutionAction::play));
        // Still 1 from the first run.
        QCOMPARE(m_contextClears, 1);
    }

    void linksComeFromTheSource()
    {
        waitTask(actions().run(m_f.view.get(), execution(), PlaylistExecutionAction::copyUrl));
        QCOMPARE(m_links->copied, QStringList{QStringLiteral("https://youtube.com/playlist?list=PL1")});
        waitTask(actions().run(m_f.view.get(), execution(), PlaylistExecutionAction::openInBrowser));
        QCOMPARE(m_links->browsed, QStringList{QStringLiteral("https://youtube.com/playlist?list=PL1")});

        // Only a web page goes to the browser.
        PlaylistExecutionListItem local = execution();
        PlaylistExecutionSession localSession = local.session;
        // With no canonical address the action has to fall back on the source address, which here
        // is a file and not a web page.
        localSession.canonicalSourceUrl.reset();
        localSession.sourceUrl = QStringLiteral("file:///etc/passwd");
        local.session = localSession;
        waitTask(actions().run(m_f.view.get(), local, PlaylistExecutionAction::openInBrowser));
        // Still the one page opened above; the user gets a message instead.
        QCOMPARE(m_links->browsed.size(), 1);
        QCOMPARE(m_f.toast(), QStringLiteral("The source page address isn't available."));
    }

    void aRetryThatSigningInResolvesSignsInFirst_data()
    {
        // The one thing that varies is the stored error: both rows go through the same menu entry
        // and must both end in a retry.
        QTest::addColumn<bool>("loginRequired");
        QTest::newRow("sign-in failure") << true;
        QTest::newRow("other failure") << false;
    }
    void aRetryThatSigningInResolvesSignsInFirst()
    {
        QFETCH(bool, loginRequired);
        PlaylistExecutionListItem item = execution();
        PlaylistExecutionSession failed = item.session;
        failed.historyProjection = QStringLiteral("item");
        failed.state = PlaylistExecutionState::failed;
        // The error is kept in its stored form, built from a code; that code decides whether
        // signing in is offered.
        failed.errorSummary = DownloadErrorCodeX::toStoredMessage(
            loginRequired ? DownloadErrorCode::loginRequired : DownloadErrorCode::serverError, {});
        item.session = failed;
        auto model = std::make_shared<DownloadListItemModel>(std::make_shared<DownloadProgressRegistry>());
        DownloadListAssemblyInput input;
        input.items = QList<DownloadListItem>{item};
        model->setInput(input, {}, {});
        // Built over the same target as the actions, so a retry started from the list shows up in
        // the same call list.
        DownloadListController::Deps deps = fakeListDeps(model, m_f.target);
        deps.executionActions = std::make_shared<ExecutionActions>(actions());
        QStringList logins;
        // Sign-in needs the controller and the controller needs sign-in. The empty pointer breaks
        // the circle: the lambdas capture it by reference and may run once it is filled below.
        std::unique_ptr<DownloadListController> controller;
        deps.signIn = std::make_shared<ExecutionSignIn>(
            [&logins](QPointer<QObject>, QString owner, QString url, ExecutionSignIn::Retry retry) -> QCoro::Task<> {
                // Acts as a login that succeeds at once: it notes the owner and the address, then
                // carries out the retry it was handed.
                logins << owner + QLatin1Char(' ') + url;
                auto retrying = retry();
                co_await retrying;
            },
            [&controller](QString id) { return controller->retryExecution(nullptr, std::move(id)); },
            [&controller](const QString& id) { return controller->offersSignInFor(id); });
        controller = std::make_unique<DownloadListController>(deps);

        controller->runCardMenuEntry(0, QStringLiteral("retryFailed"), false, m_f.view.get());
        // The menu entry gives the test no task to wait for, so this polls until the retry of
        // download 3 arrives, with or without a login before it.
        QTRY_VERIFY(m_f.target->calls.contains(QStringLiteral("bulkRetry 3")));
        // The owner is "execution:" plus the session id, and the address is the canonical one. A
        // server error must not lead to any login.
        QCOMPARE(logins, loginRequired ? QStringList{QStringLiteral("execution:0123456789abcdef-run "
                                                                    "https://youtube.com/playlist?list=PL1")}
                                       : QStringList{});
    }

    void removingTheRecordReportsAFailure()
    {
        waitTask(actions().run(m_f.view.get(), execution(), PlaylistExecutionAction::removeRecord));
        QCOMPARE(m_removed, QStringList{QStringLiteral("0123456789abcdef-run")});
        // A removal that works stays silent; just the failing one below raises a message.
        QVERIFY(!m_f.bar->showing());
        // The store is still asked, but its no has to surface as an error in the snack bar.
        m_removeAnswers = false;
        waitTask(actions().run(m_f.view.get(), execution(), PlaylistExecutionAction::removeRecord));
        QCOMPARE(m_f.bar->current().kind, int(AppSnackBar::Error));
    }
};

KORVEL_TEST_CLASS(ExecutionActionsTest);
#include "tst_execution_actions.moc"
