/*
 * Checks the dialogs that put downloads into user playlists, both by calling their models directly
 * and by clicking through them on screen. Helpers seed downloads and playlists, the dialog or
 * model writes through the repository shared with the test, and membersOf() reads the stored
 * memberships back. Both the answer given to the caller and what was really stored can so be
 * compared. Every test function and data row starts on a new fixture, so nothing carries over
 * between them.
 */
#include "features/download_runtime/data/download_store/database_user_playlist_media.h"
#include "features/option_sheets/presentation/add_downloads_to_playlist_dialog.h"
#include "features/option_sheets/presentation/add_to_playlist_dialog.h"
#include "features/option_sheets/presentation/playlist_dialog_values.h"
#include "repository_test_support.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "sheet_shots.h"

#include <QQmlExtensionPlugin>
#include <QQuickView>
#include <QTest>

// These QML modules are linked statically. Importing their plugins makes the linker keep them and
// registers them, without which the QML imports would not be found at run time.
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel;
using namespace korvel::test;

namespace {

std::unique_ptr<QQuickView> host(bool dark = false)
{
    return makeView(kThemedHostScene, {{QStringLiteral("dark"), dark}});
}

void shoot(QQuickView& view, const QString& name)
{
    QVERIFY(saveWindowShot(view, QStringLiteral("/tmp/shots/option_sheets/") + name + QStringLiteral(".png")));
}

// Keeps the order of the rows, so comparing the result checks their order as well as which ones
// are listed.
QStringList titlesOf(const QList<PlaylistDownloadPick>& rows)
{
    QStringList titles;
    for (const PlaylistDownloadPick& row : rows)
        titles << row.title;
    return titles;
}

} // namespace

// The playlist questions of the batch bar and of an open user playlist,
// over a real database file.
class PlaylistDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;
    std::unique_ptr<RepositoryFixture> m_store;
    // Shared with the dialogs and models under test, so they write to the same database the
    // helpers read.
    std::shared_ptr<DownloadRepositoryImpl> m_repository;

    // Stores a completed download, with "Alpha" getting the file name "Alpha.mp4", and returns the
    // row's id for use in playlists.
    qint64 download(const QString& title)
    {
        DownloadInsert row;
        row.title = title;
        row.filename = title + QStringLiteral(".mp4");
        return m_store->insert(DownloadStatus::completed, row);
    }

    // Creates the playlist first and adds the members in a second step, so the count in the
    // returned value does not include them. A playlist that cannot be created throws here.
    UserPlaylistAddition playlist(const QString& title, const QList<qint64>& members = {})
    {
        const UserPlaylistAddition made = waitTask(m_repository->createUserPlaylist(title)).dataOrThrow();
        if (!members.isEmpty())
            waitTask(m_repository->addToUserPlaylist(members, made.playlistId));
        return made;
    }

    // Reads all memberships and keeps those of one playlist in the order the repository lists
    // them; the picking test relies on that order when it looks at positions.
    QList<UserPlaylistMembership> membersOf(const QString& playlistId)
    {
        QList<UserPlaylistMembership> found;
        const Result<QList<UserPlaylistMembership>> all = waitTask(m_repository->getUserPlaylistMemberships());
        for (const UserPlaylistMembership& m : all.dataOrThrow())
            if (m.playlistId == playlistId)
                found << m;
        return found;
    }

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    // Qt Test runs this before each test function and again before each data row, so the
    // screenshot rows can all create the same titles.
    void init()
    {
        m_store = std::make_unique<RepositoryFixture>();
        m_repository = m_store->repository();
    }
    void cleanup()
    {
        // The repository goes before the fixture it came from.
        m_repository.reset();
        m_store.reset();
    }

    void noDownloadsEndAtOnce()
    {
        // No window is made for this: with no ids the task ends with nothing, so a null parent is
        // enough.
        QCOMPARE(waitTask(AddToPlaylistDialog::show(nullptr, m_repository, {})), std::nullopt);
    }

    // Library media items go in through the database, not as downloads: a
    // new playlist is made first and stays when adding to it fails.
    void mediaItemsGoInByTheirIds()
    {
        const qint64 a = download(QStringLiteral("Alpha"));
        const qint64 b = download(QStringLiteral("Beta"));
        // A media id is the download's row id behind a fixed prefix: row 7 would be
        // "media_download_7".
        const QStringList media{QStringLiteral("media_download_%1").arg(a), QStringLiteral("media_download_%1").arg(b)};
        QCOMPARE(waitTask(AddToPlaylistDialog::show(nullptr, m_repository, {}, {})), std::nullopt);

        const auto library = std::make_shared<DatabaseUserPlaylistMedia>(m_store->db);
        // Alpha is passed twice, once as a download and once as a media item. The item count is
        // the plain sum, 1 + 2 = 3, but only two members are added, because Alpha can be in the
        // playlist once.
        AddToPlaylistDialogModel creating(m_repository, {a}, media, library);
        QCOMPARE(creating.itemCount(), 3);
        waitTask(creating.load());
        creating.createAndAdd(QStringLiteral("  Library mix "));
        // createAndAdd() is not awaited; the work goes on in the event loop until the model
        // reports that it has finished.
        QTRY_VERIFY(creating.isFinished());
        QVERIFY(creating.result());
        QCOMPARE(creating.result()->addedCount, 2);
        QCOMPARE(creating.result()->title, QStringLiteral("Library mix"));
        QCOMPARE(membersOf(creating.result()->playlistId).size(), 2);

        // Alpha is a member already, so of the two media items only Beta is new and the added
        // count is 1.
        const UserPlaylistAddition trip = playlist(QStringLiteral("Road trip"), {a});
        AddToPlaylistDialogModel existing(m_repository, {}, media, library);
        waitTask(existing.load());
        existing.addTo(trip.playlistId);
        QTRY_VERIFY(existing.isFinished());
        QCOMPARE(existing.result(), (UserPlaylistAddition{1, trip.playlistId, QStringLiteral("Road trip")}));

        // With no media library the playlist can be created but the media items cannot go in. The
        // model ends idle with an error and unfinished, and the new playlist is still stored, as
        // the list read below shows.
        AddToPlaylistDialogModel failing(m_repository, {}, media, nullptr);
        waitTask(failing.load());
        failing.createAndAdd(QStringLiteral("Orphan"));
        QTRY_VERIFY(!failing.busy() && !failing.errorText().isEmpty());
        QVERIFY(!failing.isFinished());
        QStringList titles;
        // The result is kept: a loop over a temporary's data would read it after it is gone.
        const auto listed = waitTask(m_repository->getUserPlaylists());
        for (const UserPlaylistSummary& summary : listed.dataOrThrow())
            titles << summary.title;
        QVERIFY(titles.contains(QStringLiteral("Orphan")));
    }

    // Through the dialog on screen: an existing playlist takes the downloads;
    // a new one is named, its blanks trimmed; Escape changes nothing.
    void theDialogAddsToAnExistingOrANewPlaylist()
    {
        const qint64 a = download(QStringLiteral("Alpha"));
        const qint64 b = download(QStringLiteral("Beta"));
        const UserPlaylistAddition trip = playlist(QStringLiteral("Road trip"), {a});
        playlist(QStringLiteral("Workouts"));
        auto view = host();
        QVERIFY(view);

        auto existing = AddToPlaylistDialog::show(view->rootObject(), m_repository, {a, b});
        // Entry 1 exists only once both playlists are listed, so waiting for it means the list is
        // complete before entry 0 is clicked.
        QVERIFY(waitForItem(*view, QStringLiteral("add-to-playlist-entry-1")));
        shoot(*view, QStringLiteral("add_to_playlist"));
        click(findItem(view->contentItem(), QStringLiteral("add-to-playlist-entry-0")));
        const std::optional<UserPlaylistAddition> added = waitTask(std::move(existing));
        QVERIFY(added);
        QCOMPARE(added->title, QStringLiteral("Road trip"));
        QCOMPARE(added->addedCount, 1); // a was there already
        QCOMPARE(membersOf(trip.playlistId).size(), 2);

        auto fresh = AddToPlaylistDialog::show(view->rootObject(), m_repository, {b});
        QQuickItem* name = waitForItem(*view, QStringLiteral("add-to-playlist-name"));
        QVERIFY(name);
        QQuickItem* create = findItem(view->contentItem(), QStringLiteral("add-to-playlist-create"));
        QQuickItem* error = findItem(view->contentItem(), QStringLiteral("add-to-playlist-error"));
        // Blanks alone count as no name: the dialog stays open, shows the error and gives the
        // field the focus again, so the next key goes straight into it and clears the error.
        name->setProperty("text", QStringLiteral("   "));
        click(create);
        QTRY_COMPARE(error->property("text").toString(), QStringLiteral("Enter a name."));
        QTRY_VERIFY(name->hasActiveFocus());
        QTest::keyClick(view.get(), Qt::Key_F);
        QTRY_VERIFY(error->property("text").toString().isEmpty());
        // Setting the property replaces everything in the field, the blanks and the typed letter
        // included.
        name->setProperty("text", QStringLiteral("  Favourites "));
        click(create);
        const std::optional<UserPlaylistAddition> made = waitTask(std::move(fresh));
        QVERIFY(made);
        QCOMPARE(made->title, QStringLiteral("Favourites"));
        QCOMPARE(membersOf(made->playlistId).size(), 1);

        auto dismissed = AddToPlaylistDialog::show(view->rootObject(), m_repository, {a});
        QVERIFY(waitForItem(*view, QStringLiteral("add-to-playlist-name")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(dismissed)), std::nullopt);
        // The playlist made above holds only Beta; Alpha was offered to the dismissed dialog and
        // must not have been added.
        QCOMPARE(membersOf(made->playlistId).size(), 1);
    }

    // A failed add stays in the dialog with its reason; a later add may succeed.
    void aFailedAddKeepsTheDialogOpen()
    {
        const qint64 a = download(QStringLiteral("Alpha"));
        AddToPlaylistDialogModel model(m_repository, {a});
        waitTask(model.load());
        QCOMPARE(model.playlists().size(), 0);
        // Each call gives either an existing playlist's id or a name for a new one, and nullopt
        // for the other. No playlist with this id was created, so the add fails.
        waitTask(model.add(QStringLiteral("user_gone"), std::nullopt));
        QVERIFY(!model.isFinished());
        QVERIFY(!model.errorText().isEmpty());
        waitTask(model.add(std::nullopt, QStringLiteral("Later")));
        QVERIFY(model.isFinished());
        // The success also removes the error text of the attempt before it.
        QVERIFY(model.errorText().isEmpty());
        QCOMPARE(model.result()->title, QStringLiteral("Later"));
    }

    // The members stay out of the list; the search narrows it; the picks
    // go in in list order, whatever order they were made in.
    void pickingDownloadsForAPlaylist()
    {
        const qint64 a = download(QStringLiteral("Alpha"));
        const qint64 b = download(QStringLiteral("Beta"));
        const qint64 c = download(QStringLiteral("Gamma ray"));
        // Alpha is a member from the start, so of the three rows passed in the dialog lists two:
        // Beta as row 0 and Gamma ray as row 1.
        const UserPlaylistAddition list = playlist(QStringLiteral("Mix"), {a});
        QList<DownloadEntity> rows;
        for (const auto& [id, title] : {std::pair{a, "Alpha"}, std::pair{b, "Beta"}, std::pair{c, "Gamma ray"}}) {
            DownloadEntity row;
            row.id = id;
            row.title = QString::fromLatin1(title);
            row.filename = row.title.value() + QStringLiteral(".mp4");
            rows << row;
        }
        auto view = host();
        QVERIFY(view);
        auto picking = AddDownloadsToPlaylistDialog::show(view->rootObject(), m_repository, list.playlistId, list.title,
                                                          rows, {a});
        QQuickItem* search = waitForItem(*view, QStringLiteral("add-downloads-search"));
        QVERIFY(search);
        auto* dialog = findItem(view->contentItem(), QStringLiteral("add-downloads-list"));
        QVERIFY(dialog);
        QCOMPARE(dialog->property("count").toInt(), 2);
        QQuickItem* confirm = findItem(view->contentItem(), QStringLiteral("add-downloads-confirm"));
        // Nothing is picked yet, so there is nothing to confirm.
        QVERIFY(!confirm->isEnabled());
        click(waitForItem(*view, QStringLiteral("add-downloads-row-1"))); // Gamma ray
        click(waitForItem(*view, QStringLiteral("add-downloads-row-0"))); // Beta
        QTRY_VERIFY(confirm->isEnabled());
        shoot(*view, QStringLiteral("add_downloads_to_playlist"));
        // The search ignores case: "RAY" finds "Gamma ray". Text inserted by code does not make
        // the field emit textEdited, which Qt keeps for the user's own edits, so the signal is
        // sent by hand.
        QMetaObject::invokeMethod(search, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("RAY")));
        QMetaObject::invokeMethod(search, "textEdited");
        QTRY_COMPARE(dialog->property("count").toInt(), 1);
        // Beta is hidden by the search at this point but stays picked, so both downloads go in and
        // the answer is 2.
        click(confirm);
        QCOMPARE(waitTask(std::move(picking)), std::optional<qint64>(2));
        const QList<UserPlaylistMembership> members = membersOf(list.playlistId);
        QCOMPARE(members.size(), 3);
        // Position 0 is Alpha. Gamma ray was clicked first, yet Beta comes before it, as in the
        // list.
        QCOMPARE(members[1].downloadId, b);
        QCOMPARE(members[2].downloadId, c);
    }

    void nothingToPickSaysSo()
    {
        const qint64 a = download(QStringLiteral("Alpha"));
        const UserPlaylistAddition list = playlist(QStringLiteral("Mix"), {a});
        AddDownloadsToPlaylistDialogModel model(m_repository, list.playlistId, list.title, {});
        QVERIFY(!model.hasCandidates());
        // Confirming without a pick does nothing; the model stays unfinished instead of answering
        // with 0.
        model.confirm();
        QVERIFY(!model.isFinished());
        DownloadEntity row;
        row.id = a;
        row.title = QStringLiteral("Alpha");
        // Alpha is in the playlist in the database, but no member ids are passed here, so the
        // model lists it: it goes by what it is given.
        AddDownloadsToPlaylistDialogModel narrowed(m_repository, list.playlistId, list.title, {row});
        narrowed.setSearch(QStringLiteral("zzz"));
        QCOMPARE(titlesOf(narrowed.rows()), QStringList());
        // The new text is matched against all candidates, not against the empty list the last
        // search left; otherwise Alpha could not come back.
        narrowed.setSearch(QStringLiteral("alp"));
        QCOMPARE(titlesOf(narrowed.rows()), QStringList{QStringLiteral("Alpha")});
    }

    void screenshots_data() { addShotThemeRows(); }
    // Both dialogs, the first with the blank-name error, for a look in both
    // themes and mirrored in Arabic; run again with QT_SCALE_FACTOR=1.5 for
    // the scaled set.
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Destroyed before the replacement is built, and before the view, so both dialogs are
        // created in the row's language.
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>(language);
        const qint64 a = download(QStringLiteral("Alpha"));
        const qint64 b = download(QStringLiteral("Concert — live at the Hall (2024)"));
        const UserPlaylistAddition trip = playlist(QStringLiteral("Road trip"), {a});
        playlist(QStringLiteral("Workouts"));
        auto view = host(dark);
        QVERIFY(view);
        const QString suffix = shotSuffix(*view);
        // Waits until the window has stopped changing, so no shot catches a dialog halfway through
        // an animation.
        const auto shootStill = [&](const QString& name) {
            QVERIFY(waitForStillWindow(view.get()));
            shoot(*view, name + suffix);
        };

        auto adding = AddToPlaylistDialog::show(view->rootObject(), m_repository, {a, b});
        QVERIFY(waitForItem(*view, QStringLiteral("add-to-playlist-entry-1")));
        // The name field is still empty, so this click brings up the error that the shot is meant
        // to show.
        click(findItem(view->contentItem(), QStringLiteral("add-to-playlist-create")));
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("add-to-playlist-error"))->isVisible());
        shootStill(QStringLiteral("add_to_playlist_"));
        // The first dialog is closed and its task finished before the second one opens in the same
        // window.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(adding)), std::nullopt);

        QList<DownloadEntity> rows;
        for (const qint64 id : {a, b}) {
            DownloadEntity row;
            row.id = id;
            row.title = id == a ? QStringLiteral("Alpha") : QStringLiteral("Concert — live at the Hall (2024)");
            row.filename = row.title.value() + QStringLiteral(".mp4");
            rows << row;
        }
        auto picking = AddDownloadsToPlaylistDialog::show(view->rootObject(), m_repository, trip.playlistId,
                                                          trip.title, rows, {a});
        // Alpha is passed as a member and left out, so row 0 is the concert, the longer title.
        QQuickItem* row = waitForItem(*view, QStringLiteral("add-downloads-row-0"));
        QVERIFY(row);
        click(row);
        // A Latin title lines up beside its box, at the start edge.
        QCOMPARE(row->property("contentItem").value<QQuickItem*>()->property("effectiveHorizontalAlignment").toInt(),
                 int(language == QStringLiteral("ar") ? Qt::AlignRight : Qt::AlignLeft));
        shootStill(QStringLiteral("add_downloads_to_playlist_"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(picking)), std::nullopt);
        // The translations are shared by the class, so the default ones are put back for the tests
        // that follow.
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>();
    }
};

KORVEL_TEST_CLASS(PlaylistDialogsTest);
#include "tst_playlist_dialogs.moc"
