/*
 * Tests how the download manager's playlist library opens, edits, plays, filters and drops user
 * playlists, using a real repository, the manager model and two QML windows. A test builds one
 * LibraryFixture, makes playlists through the repository, reloads the library so it sees them,
 * then drives the library and reads the outcome from the manager, the cards, the context cell, the
 * queue and the snack bar. The repository and the downloads state are separate stores joined only
 * by download id, so both must hold ids 1 to 5. Dialog answers are fixture fields that a test sets
 * before it starts an action. Some effects land only after the event loop turns, and those are
 * checked with the QTRY macros.
 */
#include "../../download_list/fake_file_check.h"
#include "../../download_list/recording_studio_launcher.h"
#include "../../download_list/list_view_fixture.h"
#include "../../download_list/snack_bar_feedback.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "core/l10n/app_localizations.h"
#include "core/ui/app_snack_bar.h"
#include "features/download_list/presentation/playlist_library_model.h"
#include "features/downloads/domain/state/completed_file_scan.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "features/home/presentation/home_manager_model.h"
#include "features/downloads/presentation/download_list_model.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/notifier_command_target.h"
#include "features/home/presentation/home_playlist_library.h"
#include "features/home/presentation/playlist_group_dialog.h"
#include "features/home/presentation/user_playlists_source.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "support/manual_clock.h"
#include "repository_test_support.h"
#include "support/english_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "support/inline_match_runner.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The repository of the fixture, whoever asks.
class FixtureUserPlaylists final : public UserPlaylistsSource {
public:
    explicit FixtureUserPlaylists(std::shared_ptr<DownloadRepositoryImpl> repository)
        : m_repository(std::move(repository))
    {
    }
    std::shared_ptr<UserPlaylists> userPlaylists() const override { return m_repository; }

private:
    std::shared_ptr<DownloadRepositoryImpl> m_repository;
};

// The dialogs, answered as the test set them; group dialogs are only counted.
class FixtureDialogs final : public PlaylistLibraryDialogs {
public:
    // Keeps references to the fixture's fields, not copies, so a test can change its answer after
    // the library is built and the next dialog call returns the new value. The fields must
    // therefore outlive any dialog call.
    FixtureDialogs(const std::optional<QString>& name, const bool& confirmDelete, QList<PlaylistLibraryItem>& groups)
        : m_name(name)
        , m_confirmDelete(confirmDelete)
        , m_groups(groups)
    {
    }
    // An empty optional stands for a cancelled name dialog: createOpensTheNewPlaylist relies on it
    // to show that no playlist is made.
    QCoro::Task<std::optional<QString>> askName(View, QString, QString, QString) override { co_return m_name; }
    QCoro::Task<bool> confirmDelete(View, QString) override { co_return m_confirmDelete; }
    // Answers as if nothing was picked. Members get into playlists through the repository instead,
    // in LibraryFixture::playlist().
    QCoro::Task<std::optional<qint64>> addDownloads(View, QString, QString, QSet<qint64>) override
    {
        co_return std::nullopt;
    }
    // Records the item it was handed and finishes at once, so a test can check which group was
    // asked for and with what members, without any window.
    QCoro::Task<> showGroupDialog(View, PlaylistLibraryItem item, QPointer<HomePlaylistLibrary>) override
    {
        m_groups << item;
        co_return;
    }

private:
    const std::optional<QString>& m_name;
    const bool& m_confirmDelete;
    QList<PlaylistLibraryItem>& m_groups;
};

// The manager's playlists over a real database file: the same five rows in
// the table and in the downloads state, user playlists made through the
// repository, the dialogs answered by the test.
struct LibraryFixture {
    // Member order matters here. Later members are built from earlier ones, and destruction runs
    // backwards, so the library goes before the cards, manager, notifier and stores that it points
    // into.
    RepositoryFixture store;
    std::shared_ptr<DownloadRepositoryImpl> repository = store.repository();
    NotifierFixture downloads;
    MemoryStore prefs = makeMemoryStore();
    std::shared_ptr<FilterNotifier> filter =
        std::make_shared<FilterNotifier>(std::make_shared<FilterPersistenceService>(prefs.store), true);
    std::shared_ptr<DownloadsNotifier> notifier;
    std::shared_ptr<FilteredDownloads> filtered;
    std::unique_ptr<HomeManagerModel> manager;
    // Dates are written in ISO form, which does not depend on the locale of the machine running
    // the tests.
    std::unique_ptr<PlaylistLibraryModel> cards = std::make_unique<PlaylistLibraryModel>(
        PlaylistLibraryModel::Deps{{}, {}, [](const QDateTime& at) { return at.toString(Qt::ISODate); }});
    std::shared_ptr<AppSnackBar> snackBar;
    // The key of the active playlist, or empty when there is none. The manager and the library get
    // the same cell, so a test sees a change made by either of them.
    std::shared_ptr<StateCell<std::optional<QString>>> context = std::make_shared<StateCell<std::optional<QString>>>();
    // Handed only to the opener, so ids found here show that playback went through it.
    std::shared_ptr<PlaybackQueueNotifier> queue = std::make_shared<PlaybackQueueNotifier>();
    QList<PlaylistLibraryItem> groupDialogs;
    // Reads and writes the same preference store as the filter. Its clock is its own and the
    // change callback does nothing.
    std::shared_ptr<WatchProgressService> progress = std::make_shared<WatchProgressService>(
        prefs.store, std::make_shared<ManualClock>(), [](qint64) {});
    std::unique_ptr<HomePlaylistLibrary> library;
    // Passed wherever the library wants a view. FixtureDialogs ignores its view argument, so a
    // plain object is enough and no window is needed.
    QObject view;
    // Empty until a test sets it, so a name dialog counts as cancelled by default.
    std::optional<QString> name;
    bool confirmDelete = false;

    // Finished clips on disk: the queue skips missing files.
    static QList<DownloadEntity> rows()
    {
        // Static, so the folder lasts until the process ends; a local one would delete the clips
        // on return. All fixtures share it, and since every call writes the five files again, a
        // clip removed by one test is back for the next fixture.
        static QTemporaryDir media;
        QList<DownloadEntity> list;
        for (qint64 id = 1; id <= 5; ++id) {
            DownloadEntity row = makeRow(id, DownloadStatus::completed);
            row.title = QStringLiteral("Clip %1").arg(id);
            row.filename = QStringLiteral("clip %1.mp4").arg(id);
            row.savePath = media.path();
            QFile file(media.filePath(row.filename));
            // One byte is enough for the file to exist and not be empty. The QFile closes at the
            // end of the loop pass, which flushes it.
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
            list << row;
        }
        return list;
    }

    LibraryFixture()
        : downloads(rows())
    {
        // Puts five rows in the database to match the five from rows(). Memberships are stored by
        // download id, and the tests count on the database numbering its rows 1 to 5 as rows()
        // does.
        for (int i = 0; i < 5; ++i)
            store.insert(DownloadStatus::completed);
        downloads.create();
        downloads.settle();
        // The deleter does nothing because the downloads fixture stays the owner; a normal one
        // would delete the notifier twice. This pointer and its copies must not be used after the
        // downloads member is gone.
        notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        FilteredDownloadsSources sources;
        sources.clock = downloads.clock;
        filtered = std::make_shared<FilteredDownloads>(notifier, filter, downloads.progress, sources,
                                                       std::make_shared<test::InlineMatchRunner>());
        // The function for the history controller returns null, so the manager runs without a
        // history here.
        manager = std::make_unique<HomeManagerModel>(HomeManagerModel::Sources{
            notifier, filter, filtered, std::make_shared<BatchSelectionNotifier>(),
            [] { return std::shared_ptr<DownloadHistoryController>(); }, Brand::korvel, context});
        // Shares the clock and timers of the downloads fixture, so a message is timed by those and
        // not by a clock of its own.
        snackBar = std::make_shared<AppSnackBar>(downloads.clock, downloads.timers);
        HomePlaylistLibrary::Deps deps{.feedback = feedbackOn(snackBar.get())};
        deps.playlists = std::make_shared<FixtureUserPlaylists>(repository);
        deps.downloads = notifier;
        deps.filter = filter;
        // Raw pointers: the fixture keeps ownership of the manager and the cards, and both are
        // declared before the library so that they are destroyed after it.
        deps.manager = manager.get();
        deps.cards = cards.get();
        deps.dialogs = std::make_shared<FixtureDialogs>(name, confirmDelete, groupDialogs);
        deps.clock = downloads.clock;
        deps.activeContext = context;
        deps.watchProgress = progress;
        DownloadOpener::Deps opener{.feedback = deps.feedback};
        // Commands from the opener reach the same notifier that feeds the library, so both work on
        // one downloads state.
        opener.target = std::make_shared<NotifierCommandTarget>(notifier);
        opener.queue = queue;
        opener.files = std::make_shared<PresentFiles>();
        opener.studio = std::make_shared<korvel::test::RecordingStudioLauncher>();
        deps.opener = std::make_shared<DownloadOpener>(opener);
        // The same lookup that toastText() uses, so expected and shown messages come from one set
        // of translations.
        deps.tr = [](const QString& key) { return AppLocalizations::tr(key); };
        library = std::make_unique<HomePlaylistLibrary>(std::move(deps));
    }

    // Makes a playlist whose member order is the order of the given ids: {2, 1} puts download 2
    // first. The rows are written straight to the repository, so the reload at the end is what
    // brings them into the library. A failed creation throws and ends the test.
    UserPlaylistAddition playlist(const QString& title, const QList<qint64>& members)
    {
        const UserPlaylistAddition made = waitTask(repository->createUserPlaylist(title)).dataOrThrow();
        waitTask(repository->addToUserPlaylist(members, made.playlistId));
        waitTask(library->reload());
        return made;
    }

    // Reads the stored order from the database, not from the library, so it proves that a move or
    // removal was saved. Ids are sorted by position: ids 1, 2, 3 at positions 5, 3, 4 give {2, 3,
    // 1}.
    QList<qint64> order(const QString& playlistId)
    {
        QList<std::pair<qint64, qint64>> found;
        // The result is kept in a named variable so that the list taken from it stays alive for
        // the whole loop.
        const Result<QList<UserPlaylistMembership>> all = waitTask(repository->getUserPlaylistMemberships());
        for (const UserPlaylistMembership& m : all.dataOrThrow())
            if (m.playlistId == playlistId)
                found.push_back({m.position, m.downloadId});
        // Pairs compare by position first, and the id decides only when two positions are equal.
        std::sort(found.begin(), found.end());
        QList<qint64> ids;
        for (const auto& [position, id] : found)
            ids << id;
        return ids;
    }

    // Gives an empty string when nothing is showing, so a comparison with an expected text also
    // fails when no message came up.
    QString toast() const { return snackBar->showing() ? snackBar->current().message : QString(); }
};

// Builds the expected message from its translation key. The name fills the placeholder of that
// name in the text; callers whose message is checked without one pass nothing.
QString toastText(const QString& key, const QString& name = {})
{
    return AppLocalizations::tr(key, {}, {{QStringLiteral("name"), name}});
}

} // namespace

class HomePlaylistLibraryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;
private Q_SLOTS:
    // Qt Test runs this before the first test and cleanupTestCase after the last, so the
    // translations are in place for every message the tests compare.
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }
    // Opened from the all tab it closes back to the history with that tab;
    // opened from the playlist tab it closes back to the library.
    void openAndCloseFollowTheTabItCameFrom()
    {
        LibraryFixture f;
        const UserPlaylistAddition mix = f.playlist(QStringLiteral("Mix"), {2, 1});
        // The library's key for a user playlist is the repository's id with "user:" in front.
        // Calls to the repository take the bare id, calls to the library take the key.
        const QString key = QStringLiteral("user:") + mix.playlistId;
        QCOMPARE(f.cards->rowCount(), 1);
        f.library->open(key);
        QVERIFY(f.manager->playlistView());
        QVERIFY(f.library->hasSelection());
        QCOMPARE(f.library->selectedTitle(), QStringLiteral("Mix"));
        QCOMPARE(f.library->members()->rowCount(), 2);
        // Download 2 was added first, so it leads although its id is higher: rows follow the
        // playlist's order, not the ids.
        QCOMPARE(f.library->members()->index(0, 0).data(DownloadListModel::IdRole).toLongLong(), 2);
        QVERIFY(f.library->selectedIsUser());
        QVERIFY(f.library->selectedPlayable());
        f.library->close();
        // Closing takes effect after the event loop turns, so the check has to retry. The tab may
        // only be read once the playlist view is gone.
        QTRY_VERIFY(!f.manager->playlistView());
        QVERIFY(f.manager->selectedTab() == FilterTab::all);

        // Second pass: the playlist view is already up before the playlist opens. Closing then
        // clears only the selection and the view stays.
        f.manager->showPlaylistView();
        f.library->open(key);
        f.library->close();
        QTRY_VERIFY(!f.library->hasSelection());
        QVERIFY(f.manager->playlistView());
    }

    void createOpensTheNewPlaylist()
    {
        LibraryFixture f;
        f.name = QStringLiteral("Road trip");
        waitTask(f.library->runCreate(&f.view));
        QCOMPARE(f.toast(), toastText(QStringLiteral("playlist.manage.created"), QStringLiteral("Road trip")));
        QVERIFY(f.manager->playlistView());
        // The manager has switched to the playlist view by the time the task ends, but the
        // selection may follow a little later, hence the retry.
        QTRY_VERIFY(f.library->hasSelection());
        QCOMPARE(f.library->selectedTitle(), QStringLiteral("Road trip"));
        QCOMPARE(f.library->selectedCount(), 0);

        // A cancelled dialog must create nothing, so the repository still holds just the playlist
        // from the first run.
        f.name.reset();
        waitTask(f.library->runCreate(&f.view));
        QCOMPARE(waitTask(f.repository->getUserPlaylists()).dataOrThrow().size(), 1);
    }

    // Moves store the whole order; the ends do not move and store nothing.
    void membersMoveAndLeave()
    {
        LibraryFixture f;
        const UserPlaylistAddition mix = f.playlist(QStringLiteral("Mix"), {1, 2, 3});
        f.library->open(QStringLiteral("user:") + mix.playlistId);
        // Takes a download id and an offset, not a row number: moving id 1 by +1 turns {1, 2, 3}
        // into {2, 1, 3}.
        waitTask(f.library->runMove(&f.view, 1, 1));
        QCOMPARE(f.order(mix.playlistId), (QList<qint64>{2, 1, 3}));
        QCOMPARE(f.toast(), toastText(QStringLiteral("playlist.manage.orderUpdated")));
        QTRY_COMPARE(f.library->members()->index(0, 0).data(DownloadListModel::IdRole).toLongLong(), 2);

        // Clears the message of the first move; otherwise the check below that nothing shows would
        // see the old one.
        f.snackBar->dismiss();
        // With {2, 1, 3} stored, id 2 is already first and id 3 already last, so neither move has
        // anywhere to go.
        waitTask(f.library->runMove(&f.view, 2, -1));
        waitTask(f.library->runMove(&f.view, 3, 1));
        QCOMPARE(f.order(mix.playlistId), (QList<qint64>{2, 1, 3}));
        QVERIFY(!f.snackBar->showing());

        waitTask(f.library->runRemoveMember(&f.view, 1));
        QCOMPARE(f.order(mix.playlistId), (QList<qint64>{2, 3}));
        QCOMPARE(f.toast(), toastText(QStringLiteral("playlist.manage.removed")));
        // Leaving a playlist does not delete the download: all five rows are still in the
        // downloads state.
        QCOMPARE(f.notifier->state().downloads.size(), 5);
        QTRY_COMPARE(f.library->selectedCount(), 2);
    }

    void renameAndDelete()
    {
        LibraryFixture f;
        const UserPlaylistAddition mix = f.playlist(QStringLiteral("Mix"), {1});
        f.library->open(QStringLiteral("user:") + mix.playlistId);
        f.name = QStringLiteral("Evening mix");
        waitTask(f.library->runRename(&f.view));
        QCOMPARE(f.toast(), toastText(QStringLiteral("playlist.manage.renamed")));
        QTRY_COMPARE(f.library->selectedTitle(), QStringLiteral("Evening mix"));

        // With the deletion refused, the playlist stays in the database and stays selected.
        f.confirmDelete = false;
        waitTask(f.library->runRemove(&f.view));
        QCOMPARE(waitTask(f.repository->getUserPlaylists()).dataOrThrow().size(), 1);
        QVERIFY(f.library->hasSelection());

        f.confirmDelete = true;
        waitTask(f.library->runRemove(&f.view));
        QCOMPARE(f.toast(), toastText(QStringLiteral("playlist.manage.deleted")));
        QVERIFY(waitTask(f.repository->getUserPlaylists()).dataOrThrow().isEmpty());
        QVERIFY(!f.library->hasSelection());
        // Deleting the open playlist clears the selection but keeps the manager in the playlist
        // view, so the user lands in the library.
        QVERIFY(f.manager->playlistView());
    }

    // The group open or playing is the application's playlist context until
    // the manager leaves it: back, another tab, or the playlist deleted.
    void activeContextFollowsTheOpenGroup()
    {
        LibraryFixture f;
        const UserPlaylistAddition mix = f.playlist(QStringLiteral("Mix"), {2, 1});
        const QString key = QStringLiteral("user:") + mix.playlistId;
        f.library->open(key);
        QCOMPARE(f.context->state(), std::optional(key));
        f.library->close();
        // The context goes together with the deferred close, so this one is retried; switching
        // tabs and deleting, checked further down, have cleared it by the time they return.
        QTRY_VERIFY(!f.context->state());

        f.library->open(key);
        // Switching tabs while the playlist is still open drops the context without a call to
        // close().
        f.manager->activateTab(0);
        QVERIFY(!f.context->state());

        // Plays the group without opening it. That alone sets the context, and the queue gets the
        // members in playlist order, {2, 1}.
        f.library->playItem(f.library->all().first(), &f.view);
        QCOMPARE(f.context->state(), std::optional(key));
        QCOMPARE(f.queue->downloadIds(), (QList<qint64>{2, 1}));

        f.library->open(key);
        f.confirmDelete = true;
        waitTask(f.library->runRemove(&f.view));
        QVERIFY(!f.context->state());
    }

    // A history group row opens the group as the library has it now; an
    // unknown key opens nothing.
    void aGroupRowOpensItsGroupDialog()
    {
        LibraryFixture f;
        const UserPlaylistAddition mix = f.playlist(QStringLiteral("Mix"), {1, 2});
        // A key the library does not have must not reach the dialogs at all, so the recorded list
        // stays empty.
        f.library->openGroupByKey(QStringLiteral("user:user_gone"), &f.view);
        QVERIFY(f.groupDialogs.isEmpty());
        f.library->openGroupByKey(QStringLiteral("user:") + mix.playlistId, &f.view);
        QCOMPARE(f.groupDialogs.size(), 1);
        QCOMPARE(f.groupDialogs.first().title, QStringLiteral("Mix"));
        QCOMPARE(f.groupDialogs.first().downloads.size(), 2);
    }

    // The dialog on screen follows its group, closes when the group leaves
    // the library, and steps aside when one of its rows has just opened in the
    // right panel; a panel change long after the user's last key leaves it.
    // A file found missing changes no group; a row that changes, even with
    // its flag in the same change, shows so in its user playlist.
    void groupsFollowRowsAndNotFlags()
    {
        LibraryFixture f;
        const UserPlaylistAddition mix = f.playlist(QStringLiteral("Evening mix"), {1, 2, 3});
        const QString key = QStringLiteral("user:") + mix.playlistId;
        // Looks the group up afresh on each call, because the library's items may have changed. If
        // the key is gone it returns a default item, and the size check in the test stops before a
        // member is read.
        const auto group = [&f, &key] {
            for (const PlaylistLibraryItem& item : f.library->all())
                if (item.key() == key)
                    return item;
            return PlaylistLibraryItem{};
        };
        const QList<PlaylistLibraryItem> before = f.library->all();
        // Attached after the playlist was made and loaded, so only signals from the steps below
        // are counted.
        QSignalSpy items(f.library.get(), &HomePlaylistLibrary::itemsChanged);
        const DownloadRecords& rows = f.notifier->state().downloads;
        // Copied by value: the rows in the state can be replaced when the store emits, and a
        // reference into them would not survive that.
        const DownloadEntity second =
            *std::find_if(rows.cbegin(), rows.cend(), [](const DownloadEntity& row) { return row.id == 2; });
        // The file has to be really gone from disk before revalidateFile runs, since that is what
        // makes the notifier flag it as missing.
        QVERIFY(QFile::remove(downloadFilePath(second.savePath, second.filename)));
        f.notifier->revalidateFile(second.id, second.savePath, second.filename);
        QVERIFY(f.notifier->state().isFileMissing(second.id));
        QCOMPARE(f.library->all(), before);
        QCOMPARE(items.count(), 0);

        // Changes the row in the backing store and then publishes the rows. The new status and the
        // cleared missing flag reach the library in one change, which must give exactly one
        // signal.
        f.downloads.store->find(second.id)->status = DownloadStatus::failed;
        f.downloads.store->emitRows();
        QVERIFY(!f.notifier->state().isFileMissing(second.id));
        QCOMPARE(group().downloads.size(), 3);
        // The members are {1, 2, 3}, so index 1 is download 2, the row that was changed.
        QVERIFY(group().downloads.at(1).status == DownloadStatus::failed);
        QCOMPARE(items.count(), 1);
    }

    void groupDialogFollowsTheLibraryAndThePanel()
    {
        LibraryFixture f;
        const UserPlaylistAddition mix = f.playlist(QStringLiteral("Evening mix"), {1, 2, 3});
        // A snapshot with all three members. It is handed to both dialogs, so what they show later
        // has to come from the library and not from this copy.
        const PlaylistLibraryItem group = f.library->all().first();
        // Unlike most tests here, this one needs a real window: the dialog is shown on the root
        // item of a loaded QML scene and receives key presses.
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setInitialProperties({{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1200, 800);
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Home/DownloadManager.qml")));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // A clock that moves only when the test advances it, so the time between a key press and a
        // panel change is exact.
        auto clock = std::make_shared<ManualClock>();
        auto panel = std::make_shared<RightPanelNotifier>();
        // Each dialog gets its own row model and list controller, while library, panel and clock
        // are shared, so one change in the test reaches whichever dialog is open.
        const auto dialogDeps = [&] {
            PlaylistGroupDialogModel::Deps deps;
            deps.library = f.library.get();
            deps.model = std::make_shared<DownloadListItemModel>(f.downloads.progress, Brand::korvel);
            deps.list = std::make_shared<DownloadListController>(
                fakeListDeps(deps.model, std::make_shared<FakeCommandTarget>()));
            deps.rightPanel = panel;
            deps.clock = clock;
            return deps;
        };
        const QString name = QStringLiteral("download-group-dialog-") + group.key();
        // Searches by object name on every call, because the dialog object does not exist before
        // it is shown and a second one takes the same name later.
        const auto dialog = [&view, &name] { return view->contentItem()->findChild<QObject*>(name); };

        // The task ends when the dialog closes, so a task that is not ready means the dialog is
        // still on screen.
        auto first = showPlaylistGroupDialog(view->rootObject(), group, dialogDeps(), QStringLiteral("list"));
        QTRY_VERIFY(dialog() && dialog()->property("opened").toBool());
        // Saving an image does not create folders, so the path has to exist first.
        QDir().mkpath(QStringLiteral("/tmp/shots/home"));
        QVERIFY(view->grabWindow().save(QStringLiteral("/tmp/shots/home/playlist_group_dialog.png")));
        // One of three members leaves, so the open dialog should drop to 2 rows and stay open.
        waitTask(f.repository->removeFromUserPlaylist(3, mix.playlistId));
        waitTask(f.library->reload());
        QTRY_COMPARE(dialog()->property("model").value<PlaylistGroupDialogModel*>()->count(), 2);
        QVERIFY(!first.isReady());

        QTest::keyClick(view.get(), Qt::Key_Down);
        // Two seconds pass between the key and the panel change, too long for the change to count
        // as the user's doing, so the dialog stays.
        clock->advance(std::chrono::seconds(2));
        panel->showDetail(group.downloads.first());
        // Two rounds, so that work queued during the first is also delivered. Without them the
        // check that the dialog is still open would pass before it had a chance to close.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!first.isReady());
        // Same steps with no time passing in between: now the panel change counts as opened by
        // that key and the dialog closes. The row differs from the last one, so the panel really
        // changes.
        QTest::keyClick(view.get(), Qt::Key_Down);
        panel->showDetail(group.downloads.at(1));
        QTRY_VERIFY(first.isReady());

        auto second = showPlaylistGroupDialog(view->rootObject(), group, dialogDeps(), QStringLiteral("list"));
        QTRY_VERIFY(dialog() && dialog()->property("opened").toBool());
        // Deleting the group's playlist and reloading removes the group from the library, which
        // must end the second dialog without any input.
        waitTask(f.repository->deleteUserPlaylist(mix.playlistId));
        waitTask(f.library->reload());
        QTRY_VERIFY(second.isReady());
    }

    // Under a watch filter a group keeps its members by how much of each was
    // played, and follows new resume points.
    void theGroupDialogRefusesToBeBuiltWithoutItsParts()
    {
        LibraryFixture f;
        PlaylistGroupDialogModel::Deps deps;
        deps.library = f.library.get();
        deps.model = std::make_shared<DownloadListItemModel>(f.downloads.progress, Brand::korvel);
        deps.list = std::make_shared<DownloadListController>(fakeListDeps(deps.model, std::make_shared<FakeCommandTarget>()));
        deps.rightPanel = std::make_shared<RightPanelNotifier>();
        // Takes the parts by value, so one set can be tried several times. Returns the message of
        // the exception, or an empty string if the dialog was built, which then fails the contains
        // checks.
        const auto refused = [](PlaylistGroupDialogModel::Deps without) {
            try {
                PlaylistGroupDialogModel dialog(PlaylistLibraryItem{}, std::move(without));
            } catch (const std::invalid_argument& error) {
                return QString::fromUtf8(error.what());
            }
            return QString();
        };
        QVERIFY(refused(deps).contains(QStringLiteral("clock")));
        // The clock is filled in before the library is taken away, so that one part is absent at a
        // time and the message has to name that part.
        deps.clock = std::make_shared<ManualClock>();
        deps.library = nullptr;
        QVERIFY(refused(deps).contains(QStringLiteral("playlist library")));
    }

        void watchFilterReadsTheResumePoints()
    {
        LibraryFixture f;
        f.playlist(QStringLiteral("Mix"), {1, 2, 3});
        // Flattens the visible groups into one list of ids in display order, which shows in one
        // comparison which members passed the filter.
        const auto members = [&f] {
            QList<qint64> ids;
            for (const PlaylistLibraryItem& item : f.library->visible())
                for (const DownloadEntity& d : item.downloads)
                    ids << d.id;
            return ids;
        };
        // Download 2 is at 30'000 of 100'000, so it is partly played: the watching filter keeps
        // only it, and the unwatched filter keeps 1 and 3.
        f.progress->savePosition(2, 30'000, 100'000);
        f.filter->setWatchFilter(int(WatchFilter::watching));
        QCOMPARE(members(), QList<qint64>{2});
        f.filter->setWatchFilter(int(WatchFilter::unwatched));
        QCOMPARE(members(), (QList<qint64>{1, 3}));
        // The filter is not touched again. The new resume point alone has to move download 3 out
        // of the unwatched group, leaving 1.
        f.progress->savePosition(3, 40'000, 100'000);
        QCOMPARE(members(), QList<qint64>{1});
    }

    // A playlist that leaves the library (deleted elsewhere) is let go after the frame.
    void aVanishedPlaylistIsLetGo()
    {
        LibraryFixture f;
        const UserPlaylistAddition mix = f.playlist(QStringLiteral("Mix"), {1});
        f.library->open(QStringLiteral("user:") + mix.playlistId);
        waitTask(f.repository->deleteUserPlaylist(mix.playlistId));
        waitTask(f.library->reload());
        // The selection counts as gone as soon as the reload ends, while the key itself is cleared
        // a moment later. Code that reads the key cannot take it as proof that the playlist still
        // exists.
        QVERIFY(!f.library->hasSelection());
        QTRY_VERIFY(!f.library->selectedKey());
        QCOMPARE(f.cards->rowCount(), 0);
        QVERIFY(f.library->empty());
    }

    // A reload asked for while one reads waits on that read; the library can
    // go mid-read (its screen closed), and both still end.
    void reloadsEndWhenTheLibraryGoesMidRead()
    {
        LibraryFixture f;
        // Neither task is awaited here: both are held in locals, so they are still pending when
        // the library is destroyed below.
        auto reading = f.library->reload();
        auto waiting = f.library->reload();
        QVERIFY(!waiting.isReady());
        f.library.reset();
        QTRY_VERIFY(reading.isReady());
        QTRY_VERIFY(waiting.isReady());
    }

    // A search held by a group's title keeps all its members; one held only by
    // a member keeps that member.
    void theManagerFiltersTheGroups()
    {
        LibraryFixture f;
        f.playlist(QStringLiteral("Mix"), {1, 2});
        // The titles are "Clip 1" to "Clip 5", so this matches one member and not the group's
        // title; the group stays visible with that member alone. Case is ignored.
        f.filter->updateSearchQuery(QStringLiteral("clip 2"));
        QCOMPARE(f.library->visible().size(), 1);
        QCOMPARE(f.library->visible().first().downloads.size(), 1);
        // Matches the title "Mix" and no member, so the group shows both of its downloads.
        f.filter->updateSearchQuery(QStringLiteral("MIX"));
        QCOMPARE(f.library->visible().first().downloads.size(), 2);
    }

    // The manager's playlist view as a person sees it: the empty library
    // with its create button, then an open user playlist with its header
    // and member rows, wide and compact.
    void playlistViewScreenshots()
    {
        LibraryFixture f;
        f.manager->showPlaylistView();
        // Builds a new window over the same models. The initial properties must be set before the
        // source, because they are applied while the root item is created.
        const auto show = [&f] {
            auto view = std::make_unique<QQuickView>();
            view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
            view->setInitialProperties({{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())},
                                        {QStringLiteral("library"), QVariant::fromValue(f.cards.get())},
                                        {QStringLiteral("playlists"), QVariant::fromValue(f.library.get())}});
            view->setResizeMode(QQuickView::SizeRootObjectToView);
            view->resize(1100, 620);
            view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Home/DownloadManager.qml")));
            view->show();
            return view;
        };
        // Returns nothing on purpose: QVERIFY leaves the enclosing function with a bare return
        // when it fails, which a lambda with a result would not allow.
        const auto shot = [](QQuickView& view, const QString& name) {
            QDir().mkpath(QStringLiteral("/tmp/shots/home"));
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QCoreApplication::processEvents();
            QVERIFY(view.grabWindow().save(QStringLiteral("/tmp/shots/home/") + name + QStringLiteral(".png")));
        };
        {
            // This window lives only in the inner block, so it is closed before the playlist is
            // made and the second window is built.
            auto view = show();
            QVERIFY(view->rootObject());
            QTRY_VERIFY(view->rootObject()->findChild<QQuickItem*>(QStringLiteral("playlist_empty_state")));
            shot(*view, QStringLiteral("playlist_library_empty"));
        }
        const UserPlaylistAddition mix = f.playlist(QStringLiteral("Evening mix"), {3, 1, 2});
        f.library->open(QStringLiteral("user:") + mix.playlistId);
        auto view = show();
        QQuickItem* header = nullptr;
        // The assignment sits inside the retried condition, so the search is repeated until the
        // header exists and the pointer is set for the checks below.
        QTRY_VERIFY((header = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("playlist_detail_header"))));
        QVERIFY(!header->property("compact").toBool());
        shot(*view, QStringLiteral("playlist_open_wide"));
        // The header is wide at 1100 and must turn compact at 640. The same header object is
        // checked again, so the layout has to adapt in place and not by building a new header.
        view->resize(640, 620);
        QTRY_VERIFY(header->property("compact").toBool());
        shot(*view, QStringLiteral("playlist_open_compact"));
        // Fires the back button's clicked signal directly, so the QML handler runs without
        // depending on where the button sits in the compact layout.
        QMetaObject::invokeMethod(view->rootObject()->findChild<QQuickItem*>(QStringLiteral("playlist_back")), "clicked");
        QTRY_VERIFY(!f.library->hasSelection());
    }
};

// The moc file included after this line is needed because the Q_OBJECT class is defined in a
// source file and not in a header.
KORVEL_TEST_CLASS(HomePlaylistLibraryTest);
#include "tst_home_playlist_library.moc"
