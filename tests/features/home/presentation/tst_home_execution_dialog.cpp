/*
 * Shows the execution dialog in a window over a database file and checks when it closes and what
 * its buttons set off. A ProviderContainer supplies the repository, the sessions and the dialog's
 * stores over that database, while the downloads, the list commands and the home screen are fakes
 * joined by ManagerParts and ControlParts. Both tests store execution e1, adjust its rows by SQL
 * and start the dialog as a coroutine that raises a flag when it ends. The results are then read
 * from the window, from the notes of the fake screen and from the tables. The database is closed
 * after the dialog's task has ended.
 */
#include "../../download_list/fake_file_check.h"
#include "../../download_list/list_view_fixture.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "core/database/database_provider.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "core/providers/provider_container.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/executions/domain/execution_notifications.h"
#include "features/executions/domain/playlist_execution_starter.h"
#include "features/home/presentation/execution_control/deletion_history_refresh.h"
#include "features/home/presentation/execution_control/execution_destination_dialog.h"
#include "features/home/presentation/execution_control/hero_format_choice.h"
#include "features/home/presentation/execution_control/home_execution_control.h"
#include "features/home/presentation/execution_control/home_shown_view.h"
#include "features/home/presentation/home_execution_screen.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "features/home/presentation/execution_control/failed_items_retry.h"
#include "features/home/presentation/home_execution_dialog.h"
#include "features/home/presentation/home_execution_opener.h"
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/data/library_repository.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/executions/data/playlist_store/playlist_execution_sessions.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/library/domain/home_library_services.h"
#include "support/database_job.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the plugin of a statically linked QML module. Without the reference the linker may
// drop it, and QML that imports the module would fail to load.
Q_IMPORT_QML_PLUGIN(Korvel_PlaylistsPlugin)

using namespace korvel;
using namespace korvel::test;

namespace {

// Nothing here asks: the test deletes no download through the dialog.
class SilentDeleteDialogs final : public DownloadDeleteDialogs {
public:
    // Declines at once, so a deletion that a test did not intend would go no further than this
    // question.
    QCoro::Task<Choice> askOne(QPointer<QObject>, QString) override { co_return Choice::cancel; }
    QCoro::Task<Choice> askMany(QPointer<QObject>, int) override { co_return Choice::cancel; }
    QCoro::Task<bool> confirmCleanMissing(QPointer<QObject>, int) override { co_return false; }
};

// The home screen as the parts here see it: its shown item, the detail
// dialogs it was asked to open, and a control's collaborators that note
// each run and answer the destination dialog with the library root.
struct FakeDialogScreen final : HomeShownView, HomeExecutionScreen, PlaylistExecutionStarter, HeroFormatChoice,
                          ExecutionNotifications, ExecutionDestinationDialog, DeletionHistoryRefresh {
    // One object plays seven roles, so a test finds all that was asked of the screen in one place.
    // The same shared pointer is handed out under each interface.
    explicit FakeDialogScreen(QPointer<QObject> shown)
        : m_shown(std::move(shown))
    {
    }
    // Execution ids in the order in which a dialog was requested for them.
    QStringList dialogs;
    // Gets an entry for each start, repeated ids included, so its size tells how many runs were
    // requested.
    QStringList runs;

    // A guarded pointer: it turns null if the view's root item is destroyed first.
    QPointer<QObject> shownView() const override { return m_shown; }
    void clearSelection() override {}
    // Notes the request and opens nothing. The tests show the dialog themselves through
    // runHomeExecutionDialog.
    void openExecutionDialog(const QString& executionId, std::shared_ptr<HomeExecutionOpener>) override
    {
        dialogs << executionId;
    }
    void chooseExecutionFormat(const QString&) override {}
    // Notes the id and starts nothing, so a retry can be checked without any download taking
    // place.
    void startPlaylistExecution(const QString& executionId) override { runs << executionId; }
    QCoro::Task<> chooseHeroDownloadOptions(QString) override { co_return; }
    QCoro::Task<void> publishPending() override { co_return; }
    // Replies without suspending. The control turns this default choice into the library root,
    // which the second test reads back from destination_path.
    QCoro::Task<std::optional<LibraryDestinationChoice>> chooseLibraryDestination(QPointer<QObject>,
                                                                                  std::optional<QString>) override
    {
        co_return LibraryDestinationChoice{};
    }
    QCoro::Task<> refreshAfterDeletion() override { co_return; }

private:
    QPointer<QObject> m_shown;
};

// The right panel's retry of failed items, never pressed here.
class UnusedRetries final : public FailedItemsRetry {
public:
    QCoro::Task<> retryPlaylistExecutionFailedItems(QString) override { co_return; }
};

// What the dialog borrows from the manager, over fake downloads: the list's
// commands, a deletion flow that asks nothing, and an opener of executions.
struct ManagerParts {
    // Shared by the list commands and the deletion flow, so both act on the same target.
    std::shared_ptr<FakeCommandTarget> fake = std::make_shared<FakeCommandTarget>();
    // Built from fake, and members are initialised in the order they are declared, so fake has to
    // stay above it.
    DownloadListController::Deps list = fakeListDeps(std::make_shared<DownloadListItemModel>(), fake);
    std::shared_ptr<DownloadDeletionService> deletion;
    std::shared_ptr<HomeExecutionOpener> opener;

    // Builds the deletion flow first and the opener second. Both are kept as shared pointers
    // because the dialog's sources take them that way.
    ManagerParts(std::shared_ptr<TimerSource> timers, std::shared_ptr<PlaylistExecutionSessions> sessions,
                 std::shared_ptr<DownloadsNotifier> notifier, const std::shared_ptr<FakeDialogScreen>& screen)
    {
        DownloadDeletionService::Deps deletionDeps{.feedback = feedbackOn()};
        deletionDeps.target = fake;
        deletionDeps.timers = std::move(timers);
        deletionDeps.dialogs = std::make_shared<SilentDeleteDialogs>();
        deletionDeps.files = std::make_shared<PresentFiles>();
        deletion = std::make_shared<DownloadDeletionService>(deletionDeps);
        HomeExecutionOpener::Deps opening;
        opening.sessions = std::move(sessions);
        opening.downloads = std::move(notifier);
        // The opener works with the same execution actions as the list, not with a set of its own.
        opening.actions = list.executionActions;
        // A panel private to the opener. The one that the dialog watches is passed separately by
        // the tests, so details shown here do not close it.
        opening.rightPanel = std::make_shared<RightPanelNotifier>();
        // The screen serves twice: it supplies the item being shown and receives the request to
        // open a dialog.
        opening.view = screen;
        opening.screen = screen;
        opening.retries = std::make_shared<UnusedRetries>();
        opener = std::make_shared<HomeExecutionOpener>(std::move(opening));
    }
};

// A library under a temporary root, its collections in the database; the
// dialog's executions never ask for the root to be confirmed.
class TemporaryRootLibrary final : public HomeLibraryServices {
public:
    // Both helpers work on the database given here, so collections are read from the same file as
    // the executions.
    TemporaryRootLibrary(QString root, const std::shared_ptr<AppDatabase>& db)
        : m_root(std::move(root))
        , m_repository(std::make_shared<LibraryRepositoryImpl>(db))
        , m_resolver(std::make_shared<LibraryDestinationResolver>(m_repository)) {}

    QString libraryRoot() const override { return m_root; }
    // Answers at once that the root is confirmed, so the control goes on to the destination
    // without a further question.
    QCoro::Task<bool> isRootConfirmed() override { co_return true; }
    QCoro::Task<bool> ensureRootConfirmed() override { co_return true; }
    std::optional<QString> defaultCollectionId() const override { return std::nullopt; }
    // New downloads go straight to the root, the same folder that libraryRoot() reports.
    QCoro::Task<QString> downloadDestination() override { co_return m_root; }
    std::shared_ptr<LibraryRepository> repository() const override { return m_repository; }
    std::shared_ptr<LibraryDestinationResolver> resolver() const override { return m_resolver; }

private:
    QString m_root;
    // Has to stay above the resolver: members are initialised in this order, and the resolver is
    // constructed from the repository.
    std::shared_ptr<LibraryRepository> m_repository;
    std::shared_ptr<LibraryDestinationResolver> m_resolver;
};

// The execution control over the database, noting each execution it runs
// on the screen and leaving new folders under a temporary library root.
struct ControlParts {
    // The folder is deleted together with this object, so the object has to live as long as the
    // control may write there. The second test compares this path with the stored destination.
    QTemporaryDir root;
    std::shared_ptr<HomeExecutionControl> control;

    // Takes the repository that the container gave the test, so the control and the dialog work on
    // the same records.
    ControlParts(const std::shared_ptr<AppDatabase>& db, std::shared_ptr<PlaylistExecutionRepository> repository,
                 std::shared_ptr<DownloadsNotifier> notifier, const std::shared_ptr<FakeDialogScreen>& screen)
    {
        auto library = std::make_shared<TemporaryRootLibrary>(root.path(), db);
        HomeExecutionControl::Deps controlDeps{.feedback = feedbackOn()};
        controlDeps.executions = std::move(repository);
        // Made directly over the database instead of being read from the container; it still sees
        // the same tables.
        controlDeps.sources = std::make_shared<SourceExecutionRepository>(db);
        controlDeps.downloads = std::move(notifier);
        controlDeps.heroChoices = std::make_shared<PendingHeroChoices>();
        // The screen is the runner, so a run requested by the control ends as an id in its list of
        // runs.
        controlDeps.runner = screen;
        controlDeps.formatChoice = screen;
        controlDeps.notifications = screen;
        controlDeps.view = screen;
        controlDeps.library = library;
        controlDeps.destinationDialog = screen;
        controlDeps.history = screen;
        control = std::make_shared<HomeExecutionControl>(controlDeps);
    }
};

} // namespace

// The home screen's execution dialog over the application's own providers
// and a real database file: it opens for a group execution, shows its items,
// and closes by itself when the execution is removed.
class HomeExecutionDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    void aGroupExecutionOpensAndClosesWithItsRecord()
    {
        auto db = std::make_shared<AppDatabase>(QDir(m_dir.path()).filePath(QStringLiteral("home-exec.db")));
        // Replaces the application's database for all providers of this container that read it.
        // The repository, the sessions and the dialog's stores therefore see the rows that the
        // test changes by SQL.
        ProviderContainer container({databaseProvider.overrideWithShared(db)});
        const auto repository = container.readShared(playlistExecutionRepositoryProvider);
        PlaylistExecutionCommand command;
        command.executionId = QStringLiteral("e1");
        command.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
        command.title = QStringLiteral("Road trip");
        waitTask(repository->accept(command));
        // The third value is the item's position. The ids v0 and v1 return later in the object
        // names of the rows, such as playlist-execution-item-status-v1.
        const QList<PlaylistExecutionItemSeed> seeds{
            {QStringLiteral("v0"), QStringLiteral("https://example.com/0"), 0, QStringLiteral("Stop 1")},
            {QStringLiteral("v1"), QStringLiteral("https://example.com/1"), 1, QStringLiteral("Stop 2")}};
        QVERIFY(waitTask(repository->materializeItems(QStringLiteral("e1"), seeds, 0)));
        const auto sessions = container.readShared(playlistExecutionSessionsProvider);
        // The sessions are loaded in the background, so e1 has to arrive before anything looks it
        // up.
        QTRY_VERIFY(!sessions->sessions().isEmpty());

        // v0 has its download; it is in the downloads state with one other.
        runSql(*db, QStringLiteral("INSERT INTO downloads (id, url, filename, save_path, status, download_method)"
                                   " VALUES (7, 'https://example.com/v', 'clip.mp4', '/srv/media', 'completed', 'ytdlp')"));
        // Ties v0 to download 7 in both columns, the single id and the JSON list. Its row then
        // shows the card execution-download-7, while v1 has no download and shows its status.
        runSql(*db, QStringLiteral("UPDATE playlist_execution_items SET download_id = 7, download_ids_json = '[7]'"
                                   " WHERE video_id = 'v0'"));
        // Id 7 matches the row inserted above. Id 8 belongs to no item of e1 and serves as the
        // unrelated download further down.
        NotifierFixture downloads({makeRow(7, DownloadStatus::completed), makeRow(8, DownloadStatus::completed)});
        downloads.create();
        downloads.settle();
        // The fixture keeps ownership of the notifier, so this pointer must not delete it.
        const auto notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        const auto view = makeView("import QtQuick\nRectangle { color: \"#f4f4f4\" }", {}, QSize(1280, 800));
        QVERIFY(view);
        const auto screen = std::make_shared<FakeDialogScreen>(view->rootObject());
        const ManagerParts manager(downloads.timers, sessions, notifier, screen);
        // Opening by id goes from the opener to the screen, which just notes it; no dialog is on
        // the window yet.
        manager.opener->open(QStringLiteral("e1"));
        QCOMPARE(screen->dialogs, QStringList{QStringLiteral("e1")});

        const ControlParts control(db, repository, notifier, screen);
        // Kept by the test and given to the dialog, so that showing a detail on it has the effect
        // of a card opening its download.
        const auto panel = std::make_shared<RightPanelNotifier>();
        // The stores come from the container, so the dialog follows the same database as the
        // sessions. The remaining parts come from the fakes.
        HomeExecutionDialogSources sources{HomeExecutionDialogStores::of(container), manager.list, notifier,
                                           manager.deletion, manager.opener, panel, feedbackOn(), control.control};
        // Captures nothing and takes its arguments by value, so the coroutine's frame owns what it
        // needs after the call returns. The flag is a raw pointer and has to outlive the task; it
        // is set once the dialog has closed.
        const auto show = [](QPointer<QObject> at, HomeExecutionDialogSources with, bool* done) -> QCoro::Task<> {
            auto showing = runHomeExecutionDialog(std::move(at), QStringLiteral("e1"), std::move(with));
            co_await std::move(showing);
            *done = true;
        };

        // Its card opening the download in the right panel leaves the dialog; another download does not.
        bool closed = false;
        // Not waited for here: the dialog stays open while the checks below run the event loop.
        auto first = show(view->rootObject(), sources, &closed);
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("playlist-execution-item-status-v1")));
        // The card shows that the link between v0 and download 7 was read from the database.
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("execution-download-7")));
        QQuickItem* title = findItem(view->contentItem(), QStringLiteral("playlist-execution-detail-title"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Road trip"));
        panel->showDetail(makeRow(8, DownloadStatus::completed), false);
        // Gives the dialog a pass of the event loop in which to react, so that a wrong close would
        // show in the next check.
        QCoreApplication::processEvents();
        QVERIFY(!closed);
        // Download 7 belongs to item v0, so showing its detail ends the dialog.
        panel->showDetail(makeRow(7, DownloadStatus::completed), false);
        QTRY_VERIFY(closed);
        // The first dialog has to be finished before the flag is reset and a second one starts on
        // the same window.
        waitTask(std::move(first));

        // Removing the execution elsewhere closes the dialog by itself.
        closed = false;
        // The sources were copied into the first call, so the same set can be passed again.
        auto second = show(view->rootObject(), sources, &closed);
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("playlist-execution-item-status-v1")));
        // Removes the record through the sessions, not through the dialog, which has to notice the
        // loss by itself.
        QVERIFY(waitTask(sessions->remove(QStringLiteral("e1"))));
        QTRY_VERIFY(closed);
        waitTask(std::move(second));
        // Comes last, when no dialog reads from the database any more.
        QCoro::waitFor(db->close());
    }

    // The dialog's retry of one item and its new destination reach the
    // execution control: the item is prepared again, and the organisation
    // starts over in the folder the user picked.
    void theDialogsRetriesReachTheExecutionControl()
    {
        // Uses a file of its own, because the temporary folder is shared by both tests and both
        // store an execution called e1.
        auto db = std::make_shared<AppDatabase>(QDir(m_dir.path()).filePath(QStringLiteral("home-retry.db")));
        ProviderContainer container({databaseProvider.overrideWithShared(db)});
        const auto repository = container.readShared(playlistExecutionRepositoryProvider);
        PlaylistExecutionCommand command;
        command.executionId = QStringLiteral("e1");
        command.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
        command.title = QStringLiteral("Road trip");
        command.createFolder = true;
        waitTask(repository->accept(command));
        const QList<PlaylistExecutionItemSeed> seeds{
            {QStringLiteral("v0"), QStringLiteral("https://example.com/0"), 0, QStringLiteral("Stop 1")},
            {QStringLiteral("v1"), QStringLiteral("https://example.com/1"), 1, QStringLiteral("Stop 2")}};
        QVERIFY(waitTask(repository->materializeItems(QStringLiteral("e1"), seeds, 0)));
        // Leaves v0 completed and v1 failed, so there is exactly one item to retry.
        runSql(*db, QStringLiteral("UPDATE playlist_execution_items SET state = CASE video_id WHEN 'v0' THEN 'completed'"
                                   " ELSE 'failed' END"));
        // Brings the session in line with its items. This is done before the sessions are first
        // read from the container, so the change needs no announcement.
        runSql(*db, QStringLiteral("UPDATE playlist_execution_sessions SET state = 'completed_with_errors'"));
        const auto sessions = container.readShared(playlistExecutionSessionsProvider);
        QTRY_VERIFY(!sessions->sessions().isEmpty());
        // Starts without rows, since no item of this execution is tied to a download.
        NotifierFixture downloads;
        downloads.create();
        downloads.settle();
        const auto notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        const auto view = makeView("import QtQuick\nRectangle { color: \"#f4f4f4\" }", {}, QSize(1280, 800));
        QVERIFY(view);
        const auto screen = std::make_shared<FakeDialogScreen>(view->rootObject());
        const ManagerParts manager(downloads.timers, sessions, notifier, screen);

        // Lives until the end of the test, because its temporary root is compared with the stored
        // destination below.
        ControlParts control(db, repository, notifier, screen);

        // The control is what this test is about: the retry and the new destination chosen in the
        // dialog are expected to arrive there.
        HomeExecutionDialogSources sources{HomeExecutionDialogStores::of(container), manager.list, notifier,
                                           manager.deletion, manager.opener, std::make_shared<RightPanelNotifier>(),
                                           feedbackOn(), control.control};
        bool closed = false;
        const auto show = [](QPointer<QObject> at, HomeExecutionDialogSources with, bool* done) -> QCoro::Task<> {
            auto showing = runHomeExecutionDialog(std::move(at), QStringLiteral("e1"), std::move(with));
            co_await std::move(showing);
            *done = true;
        };
        auto showing = show(view->rootObject(), sources, &closed);

        QQuickItem* retry = nullptr;
        QTRY_VERIFY((retry = findItem(view->contentItem(), QStringLiteral("playlist-execution-item-retry-v1"))));
        // The click needs the button on screen, and it may exist before it is shown.
        QTRY_VERIFY(retry->isVisible());
        click(retry);
        QTRY_COMPARE(screen->runs, QStringList{QStringLiteral("e1")});
        // Read once, without polling: by the time the run is noted, the item must already be back
        // in its first state. A control that started the run before resetting the item could fail
        // here.
        QCOMPARE(runScalar(*db, QStringLiteral("SELECT state FROM playlist_execution_items WHERE video_id = 'v1'")).toText(),
                 QStringLiteral("skeleton"));

        // Puts the execution into the state in which the dialog offers another destination. Both
        // the session's state and its organisation are set to needs_attention.
        runDatabaseJob(*db, [](DatabaseSession& s) {
            s.connection().execute(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'needs_attention',"
                                                  " organization_state = 'needs_attention'"));
            // Tells those who watch the table that it has changed, so that the dialog already on
            // screen picks up the new state and shows its button.
            s.connection().announce(QStringLiteral("playlist_execution_sessions"), TableChange::update);
            return 0;
        });
        QQuickItem* change = nullptr;
        // Found and visible are checked together. The pointer is assigned again on each try, and a
        // null result stops the test before isVisible() is called.
        QTRY_VERIFY((change = findItem(view->contentItem(), QStringLiteral("playlist-execution-change-destination")))
                    && change->isVisible());
        click(change);
        // The first run came from retrying v1, the second comes from the new destination.
        QTRY_COMPARE(screen->runs.size(), 2);
        // A column name cannot be bound as a parameter, so it is put into the text of the query.
        // The callers pass fixed names.
        const auto sessionColumn = [&db](const QString& column) {
            return runScalar(*db, QStringLiteral("SELECT %1 FROM playlist_execution_sessions WHERE id = 'e1'").arg(column))
                .toText();
        };
        // Back to pending, so the organisation is due again from its beginning and no longer waits
        // for attention.
        QCOMPARE(sessionColumn(QStringLiteral("organization_state")), QStringLiteral("pending"));
        // The fake destination dialog answered with the default choice, which ends up as the
        // library's temporary root.
        QCOMPARE(sessionColumn(QStringLiteral("destination_path")), control.root.path());

        // Nothing done so far closes this dialog; removing its execution does, and that lets the
        // task end.
        QVERIFY(waitTask(sessions->remove(QStringLiteral("e1"))));
        QTRY_VERIFY(closed);
        // The dialog's task has to be over before the notifier is disposed and the database
        // closed, as it works with both.
        waitTask(std::move(showing));
        downloads.notifier->dispose();
        QCoro::waitFor(db->close());
    }
};

KORVEL_TEST_CLASS(HomeExecutionDialogTest);
#include "tst_home_execution_dialog.moc"
