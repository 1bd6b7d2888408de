#include "library_fixture.h"
#include "core/l10n/translation_lookups.h"
#include "features/download_runtime/domain/runtime/user_playlist_additions.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/library/presentation/screens/playlist_organization_dialog.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/shot_rows.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// The user playlists the dialog offers; a read can be made to fail.
class ListedPlaylists final : public UserPlaylistAdditions {
public:
    QList<UserPlaylistSummary> playlists;
    bool fails = false;

    // A failed read comes back as a failure Result, not as an exception, unlike the refusal of the
    // suggestions switch below.
    QCoro::Task<Result<QList<UserPlaylistSummary>>> getUserPlaylists() override
    {
        if (fails)
            co_return Result<QList<UserPlaylistSummary>>::failure(std::runtime_error("database is locked"));
        co_return Result<QList<UserPlaylistSummary>>::success(playlists);
    }
    // This and the next method answer with a failure, so a dialog that tried to write a playlist
    // would not be told it had worked.
    QCoro::Task<Result<UserPlaylistAddition>> createUserPlaylist(QString) override
    {
        co_return Result<UserPlaylistAddition>::failure(std::logic_error("the dialog makes no playlist"));
    }
    QCoro::Task<Result<UserPlaylistAddition>> addToUserPlaylist(QList<qint64>, std::optional<QString>,
                                                                std::optional<QString>) override
    {
        co_return Result<UserPlaylistAddition>::failure(std::logic_error("the dialog adds nothing"));
    }
};

// Counts its calls; refuses while told to, as a storage failure does.
class RecordingSuggestionsSwitch final : public OrganizationSuggestionsSwitch {
public:
    // Raised before the refusal is decided, so refused calls count as well.
    int calls = 0;
    bool refuse = false;

    QCoro::Task<> turnOff() override
    {
        ++calls;
        // The text carries an exception name in front; the dialog is expected to show only what
        // follows it.
        if (refuse)
            throw std::runtime_error("FormatException: Storage refused the change");
        co_return;
    }
};

// nameKey is the case-folded name, so Music gets the key music. Without a parent the collection
// stands at the top level.
LibraryCollection listedCollection(const QString& id, const QString& name, std::optional<QString> parent = {})
{
    LibraryCollection c;
    c.id = id;
    c.name = name;
    c.nameKey = name.toCaseFolded();
    c.parentId = std::move(parent);
    return c;
}

// Music at the top with Live inside it.
const QList<LibraryCollection> kMusicAndLive = {listedCollection(QStringLiteral("col_music"), QStringLiteral("Music")),
                                                listedCollection(QStringLiteral("col_live"), QStringLiteral("Live"),
                                                           QStringLiteral("col_music"))};

// Each call makes a new suggestions switch, so a test that needs to refuse or count calls must put
// in one of its own, as stoppingTheSuggestions does.
PlaylistOrganizationDialogModel::Contents contents(const QString& title = QStringLiteral("Summer mix"))
{
    PlaylistOrganizationDialogModel::Contents c;
    c.playlistTitle = title;
    c.collections = kMusicAndLive;
    c.playlists = {{QStringLiteral("user_1"), QStringLiteral("Trips"), 4}};
    c.suggestions = std::make_shared<RecordingSuggestionsSwitch>();
    c.tr = l10n::translationLookup();
    return c;
}

// Adds the library's QML module to the shared host scene. The match includes the line break, so an
// import such as QtQuick.Controls is left alone; if the scene lost that exact line, nothing would
// be added.
const QByteArray kDialogHost = QByteArray(kThemedHostScene).replace("import QtQuick\n", "import QtQuick\nimport Korvel.Library\n");

} // namespace

// Where a playlist's downloads go before it starts: the choices, the name
// checks and the scope continue ends with; the dialog light, dark, in
// Arabic and (its own run) at a scale of 1.5.
class PlaylistOrganizationDialogTest : public QObject {
    Q_OBJECT
private:
    EnglishTranslations m_english;

private Q_SLOTS:
    void continueEndsWithTheChosenScope_data()
    {
        QTest::addColumn<QString>("collectionChoice");
        QTest::addColumn<QString>("collectionName");
        QTest::addColumn<QString>("playlistChoice");
        QTest::addColumn<QString>("playlistName");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("collectionId");
        QTest::addColumn<QString>("newCollection");
        QTest::addColumn<QString>("userPlaylistId");
        QTest::addColumn<QString>("newPlaylist");
        // A null string for the last five columns, meaning no error or no value. It is not the
        // text "none", which is a choice the dialog offers.
        const QString none;
        // Finishing with nothing chosen still gives a scope, only one without folder or playlist;
        // a cancelled dialog gives no scope at all.
        QTest::newRow("untouched is empty, not cancelled")
            << "none" << "" << "none" << "" << none << none << none << none << none;
        QTest::newRow("existing both") << "existing:col_live" << "" << "existing:user_1" << "" << none
                                       << "col_live" << none << "user_1" << none;
        // Outer spaces are dropped and inner runs become one space: "  Road   trips " ends as
        // "Road trips".
        QTest::newRow("new names normalised") << "new" << "  Road   trips " << "new" << "  Trip  " << none << none
                                              << "Road trips" << none << "Trip";
        QTest::newRow("a top-level name in another case")
            << "new" << "MUSIC" << "none" << "" << "A folder with this name already exists." << none << none << none
            << none;
        // Live exists only inside Music, while a new folder is made at the top, so the same name
        // clashes with nothing there.
        QTest::newRow("a nested name is free at the top")
            << "new" << "live" << "none" << "" << none << none << "live" << none << none;
        QTest::newRow("a blank folder name") << "new" << "   " << "none" << "" << "Enter a name." << none << none
                                             << none << none;
        QTest::newRow("a slash") << "new" << "a/b" << "none" << ""
                                 << "The name contains characters that cannot be used." << none << none << none << none;
        QTest::newRow("a blank playlist name") << "none" << "" << "new" << "   " << "Enter a playlist name." << none
                                               << none << none << none;
    }
    void continueEndsWithTheChosenScope()
    {
        QFETCH(QString, collectionChoice);
        QFETCH(QString, collectionName);
        QFETCH(QString, playlistChoice);
        QFETCH(QString, playlistName);
        QFETCH(QString, error);
        QFETCH(QString, collectionId);
        QFETCH(QString, newCollection);
        QFETCH(QString, userPlaylistId);
        QFETCH(QString, newPlaylist);
        PlaylistOrganizationDialogModel model(contents());
        model.chooseCollection(collectionChoice);
        model.choosePlaylist(playlistChoice);
        // The name is set only for a new folder; in the other rows the name column is blank and
        // would play no part.
        if (collectionChoice == QStringLiteral("new"))
            model.setCollectionName(collectionName);
        if (playlistChoice == QStringLiteral("new"))
            model.setPlaylistName(playlistName);
        model.proceed();
        // A refused name must leave the dialog open with no scope and the choice as it was, so the
        // user can correct it. These rows end here.
        if (!error.isEmpty()) {
            QTRY_COMPARE(model.errorText(), error);
            QVERIFY(!model.isFinished());
            QVERIFY(!model.scope());
            QCOMPARE(model.collectionChoice(), collectionChoice);
            return;
        }
        QTRY_VERIFY(model.isFinished());
        const std::shared_ptr<LibraryOrganizationScope> scope = model.scope();
        QVERIFY(scope);
        // value_or turns a missing id into a null string, which equals the null in the table.
        // QString compares null and empty as equal, so the check does not tell those two apart.
        QCOMPARE(scope->collectionId().value_or(QString()), collectionId);
        QVERIFY(!scope->destinationPath());
        QCOMPARE(scope->newCollection() ? scope->newCollection()->name : QString(), newCollection);
        if (scope->newCollection()) {
            // The new folder already has its id in the scope, and no parent, which places it at
            // the top level.
            QVERIFY(scope->newCollection()->id.startsWith(QStringLiteral("col_")));
            QVERIFY(!scope->newCollection()->parentId);
        }
        const LibraryFiling filing = scope->filing();
        QCOMPARE(filing.userPlaylistId.value_or(QString()), userPlaylistId);
        QCOMPARE(filing.newUserPlaylistTitle.value_or(QString()), newPlaylist);
        // A new playlist has both a title and an id, or neither. Choosing the existing user_1
        // fills userPlaylistId and leaves both of these unset.
        QCOMPARE(filing.newUserPlaylistId.has_value(), !newPlaylist.isEmpty());
        if (filing.newUserPlaylistId)
            QVERIFY(filing.newUserPlaylistId->startsWith(QStringLiteral("user_")));
    }

    // Both name fields start with the trimmed title, or the default name.
    void theNamesStartFromTheTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("title") << "  Summer mix  " << "Summer mix";
        QTest::newRow("blank title") << "   " << "New playlist";
    }
    void theNamesStartFromTheTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        PlaylistOrganizationDialogModel model(contents(title));
        // The names are there before "new" is chosen, so opening a name field needs no further
        // input.
        QCOMPARE(model.collectionName(), name);
        QCOMPARE(model.playlistName(), name);
        model.chooseCollection(QStringLiteral("new"));
        model.proceed();
        QTRY_VERIFY(model.isFinished());
        // The suggested name passes the checks unedited, so a blank title ends in a folder called
        // New playlist.
        QCOMPARE(model.scope()->newCollection()->name, name);
    }

    // The folder entries read as paths; a missing parent or a loop ends the walk.
    void collectionsReadAsPaths()
    {
        PlaylistOrganizationDialogModel model(contents());
        const QVariantList entries = model.collectionEntries();
        // Two fixed entries, none and new, come before the two collections, so Music is at index 2
        // and Live at 3.
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).toMap().value("value"), QVariant(QStringLiteral("none")));
        QCOMPARE(entries.at(0).toMap().value("text"), QVariant(QStringLiteral("None (Unsorted)")));
        QCOMPARE(entries.at(1).toMap().value("value"), QVariant(QStringLiteral("new")));
        QCOMPARE(entries.at(3).toMap().value("value"), QVariant(QStringLiteral("existing:col_live")));
        QCOMPARE(entries.at(3).toMap().value("text"), QVariant(QStringLiteral("Music / Live")));
        // The playlists follow the same two fixed entries, so the first one is at index 2.
        QCOMPARE(model.playlistEntries().at(2).toMap().value("text"), QVariant(QStringLiteral("Trips")));

        // The parent col_gone is not in the list passed along, so the path is the collection's own
        // name.
        const LibraryCollection orphan = listedCollection("col_o", "Orphan", QStringLiteral("col_gone"));
        QCOMPARE(collectionPathLabel(orphan, {orphan}), QStringLiteral("Orphan"));
        // A and B are each other's parent. The walk from A goes up to B, whose parent A is already
        // in the path, so it stops with B / A instead of running on.
        const LibraryCollection a = listedCollection("col_a", "A", QStringLiteral("col_b"));
        const LibraryCollection b = listedCollection("col_b", "B", QStringLiteral("col_a"));
        QCOMPARE(collectionPathLabel(a, {a, b}), QStringLiteral("B / A"));
    }

    // Ticked, continue waits for the suggestions to go off and still returns
    // the scope; a refusal shows and leaves the dialog as it was.
    void stoppingTheSuggestions()
    {
        // The test keeps its own pointer to the switch, because it changes refuse and reads calls
        // after the model has taken the contents.
        const auto suggestions = std::make_shared<RecordingSuggestionsSwitch>();
        suggestions->refuse = true;
        PlaylistOrganizationDialogModel::Contents c = contents();
        c.suggestions = suggestions;
        PlaylistOrganizationDialogModel model(std::move(c));
        model.choosePlaylist(QStringLiteral("existing:user_1"));
        model.setDisableSuggestions(true);
        model.proceed();
        QTRY_COMPARE(model.errorText(), QStringLiteral("Storage refused the change"));
        QVERIFY(!model.isFinished());
        // The model must be idle again with its tick and choice kept, since the second proceed()
        // below repeats the attempt without setting anything anew.
        QVERIFY(!model.busy());
        QVERIFY(model.disableSuggestions());
        QCOMPARE(model.playlistChoice(), QStringLiteral("existing:user_1"));

        suggestions->refuse = false;
        model.proceed();
        QTRY_VERIFY(model.isFinished());
        // One refused call and one accepted: each proceed() asks the switch once.
        QCOMPARE(suggestions->calls, 2);
        QCOMPARE(model.scope()->userPlaylistId(), QStringLiteral("user_1"));
    }

    // Shown through its caller over the real collections: continue gives the
    // scope, Escape none; a failed playlist read offers none and new only.
    void shownOverTheLibrary()
    {
        LibraryFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        f.create(QStringLiteral("Live"), music.id);
        auto playlists = std::make_shared<ListedPlaylists>();
        playlists->fails = true;
        auto view = makeView(kDialogHost, {{QStringLiteral("dark"), false}}, QSize(900, 700));
        QVERIFY(view);
        // Built anew for each showing, but with the same playlists object, so the failing read
        // applies to both dialogs.
        const auto sources = [&] {
            PlaylistOrganizationSources s;
            s.library = f.repository;
            s.playlists = playlists;
            s.suggestions = std::make_shared<RecordingSuggestionsSwitch>();
            s.tr = l10n::translationLookup();
            return s;
        };

        // The task is kept, not awaited yet: it ends only when the dialog is answered, which the
        // lines below do. Waiting here would hold up the very steps that answer it.
        auto asking = showPlaylistOrganizationDialog(view->rootObject(), sources(), 0, QStringLiteral("Mix"));
        QObject* dialog = openedDialog(*view, QStringLiteral("playlist-organization-dialog"));
        QVERIFY(dialog);
        auto* model = dialog->property("model").value<PlaylistOrganizationDialogModel*>();
        QVERIFY(model);
        // The four entries are none, new and the two stored collections. The playlists have only
        // none and new, because a failed read adds no entries yet does not stop the dialog from
        // opening.
        QCOMPARE(model->collectionEntries().size(), 4);
        QCOMPARE(model->playlistEntries().size(), 2);
        // The count passed above is 0, so there is nothing to sum up; shots() covers the case with
        // 3.
        QVERIFY(!isShown(*view, QStringLiteral("organization-duplicate-summary")));
        model->chooseCollection(QStringLiteral("existing:") + music.id);
        QMetaObject::invokeMethod(model, "proceed");
        const std::shared_ptr<LibraryOrganizationScope> chosen = waitTask(std::move(asking));
        QVERIFY(chosen);
        QCOMPARE(chosen->collectionId(), music.id);

        auto cancelling = showPlaylistOrganizationDialog(view->rootObject(), sources(), 0, QStringLiteral("Mix"));
        QVERIFY(openedDialog(*view, QStringLiteral("playlist-organization-dialog")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        // Escape gives a null scope, which a caller can tell from the empty scope of an untouched
        // dialog that was continued.
        QVERIFY(!waitTask(std::move(cancelling)));
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("en") << QStringLiteral("en_US") << false;
        QTest::newRow("en-dark") << QStringLiteral("en_US") << true;
        QTest::newRow("ar") << QStringLiteral("ar") << false;
    }
    // The summary of what is already there, a new folder's name field and
    // the error of a name taken at the top.
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Comes before contents(), which takes the translation lookup, and as the first of these
        // locals it is destroyed after the view and the model that use its texts.
        EnglishTranslations translations(language);
        auto view = makeView(kDialogHost, {{QStringLiteral("dark"), dark}}, QSize(900, 720));
        QVERIFY(view);
        PlaylistOrganizationDialogModel::Contents c = contents();
        // A count above zero brings up the summary that is checked for below.
        c.alreadyDownloaded = 3;
        // The dialog gets only a raw pointer, so this owner has to outlive the showing; the task
        // is waited for at the end, before the model goes.
        DialogModelPtr<PlaylistOrganizationDialogModel> model(new PlaylistOrganizationDialogModel(std::move(c)));
        auto showing = runDialogFrom(view->rootObject(),
                                     QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Library/PlaylistOrganizationDialog.qml")),
                                     model.get());
        QVERIFY(openedDialog(*view, QStringLiteral("playlist-organization-dialog")));
        QVERIFY(isShown(*view, QStringLiteral("organization-duplicate-summary")));
        QVERIFY(!isShown(*view, QStringLiteral("organization-collection-name")));
        model->chooseCollection(QStringLiteral("new"));
        // Each name field shows only while its own choice is "new": the folder's appears, the
        // playlist's stays hidden.
        QTRY_VERIFY(isShown(*view, QStringLiteral("organization-collection-name")));
        QVERIFY(!isShown(*view, QStringLiteral("organization-playlist-name")));
        // Differs from the top-level Music only in case, so continue must refuse it and keep the
        // dialog open for the picture.
        model->setCollectionName(QStringLiteral("music"));
        QQuickItem* proceed = findItem(view->contentItem(), QStringLiteral("organization-continue"));
        QVERIFY(proceed);
        // A real click at the button's centre, mapped from the item to the scene, so the button's
        // own link to the model is tested too.
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          proceed->mapToScene(QPointF(proceed->width() / 2, proceed->height() / 2)).toPoint());
        QTRY_VERIFY(isShown(*view, QStringLiteral("organization-error")));
        QQuickItem* field = findItem(view->contentItem(), QStringLiteral("organization-collection-name"));
        QQuickItem* summary = findItem(view->contentItem(), QStringLiteral("organization-duplicate-summary"));
        // The window is 900 wide, so this shows that the contents keep to a width limit of 520 and
        // do not stretch with it.
        QVERIFY(field->width() <= 520 && summary->width() <= 520);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/playlist-organization-")
                                          + shotSuffix(*view) + QStringLiteral(".png")));
        // The refused name left the dialog open, so it has to be dismissed for the task to end;
        // without this the wait below would have nothing to finish it.
        model->dismiss();
        waitTask(std::move(showing));
    }
};

KORVEL_TEST_CLASS(PlaylistOrganizationDialogTest);

#include "tst_playlist_organization_dialog.moc"
