#include "catalog_ytdlp.h"
#include "road_fixture.h"
#include "road_trip_ytdlp.h"
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFileInfo>
#include <QJsonValue>

using namespace korvel::test;

// A person on a fresh Dunvale home downloads a clip, opens Folders, finds
// the clip there, makes a collection, moves the clip into it and renames it;
// then on Playlist makes a playlist, adds the clip and plays it.
class LibraryCoreRoadTest : public RoadFixture {
    Q_OBJECT

    // Dunvale's URL field, and the rail's "Folders".
    static constexpr QPoint dunvaleUrlField{450, 85};
    static constexpr QPoint railFolders{110, 252};
    static constexpr QPoint railPlaylist{110, 308};
    // The playlist overview's "New playlist", and the open playlist's "Add media".
    static constexpr QPoint newPlaylist{1014, 78};
    static constexpr QPoint addMedia{641, 193};
    static constexpr QPoint playAll{517, 193};
    static constexpr QPoint backToPlaylists{315, 72};
    // The add dialog's first download, and its "Add".
    static constexpr QPoint firstPick{431, 377};
    static constexpr QPoint addPicked{691, 451};
    // The overview's first playlist.
    static constexpr QPoint firstPlaylistRow{500, 200};
    static constexpr QPoint railDark{100, 690};
    // The explorer's toolbar: "New folder".
    static constexpr QPoint newFolder{900, 115};
    // The delete question's "Move contents up".
    static constexpr QPoint moveContentsUp{751, 455};
    // The collections pane's lines: the Library Root, then its first collection.
    static constexpr QPoint rootLine{330, 121};
    static constexpr QPoint firstCollectionLine{360, 157};
    // The content's first media row, below the one folder row.
    static constexpr QPoint firstMediaRow{700, 219};
    // The root confirmation's "Use this folder", whether its path takes one line or two.
    static constexpr QPoint useThisFolder{722, 448};
    // A point of that button's blue fill, left of its label, for either height.
    static constexpr QPoint useThisFolderFill{662, 448};

    // The home header's destination button, and the destination popover
    // under it: its "New folder", with no collection yet.
    static constexpr QPoint headerDestination{980, 159};
    static constexpr QPoint popoverNewFolder{800, 366};
    // The explorer's media filter menu, and its "Audio" and "All media" entries.
    static constexpr QPoint mediaFilter{811, 119};
    static constexpr QPoint filterAudio{856, 259};
    static constexpr QPoint filterAllMedia{856, 163};

    // The toolbar's view switch at its end; in the grid, the clip's card
    // below Music's, and its menu's "Show in folder".
    static constexpr QPoint viewSwitch{1120, 115};
    static constexpr QPoint clipCard{628, 365};
    static constexpr QPoint cardMenuShowInFolder{688, 441};

    // The playlist sheet's "Create a folder…" and "Create a playlist…" boxes and its "Download all".
    static constexpr QPoint sheetFolderBox{519, 547};
    static constexpr QPoint sheetPlaylistBox{90, 599};
    static constexpr QPoint sheetDownloadAll{780, 651};
    // The organisation question over it: its folder choice, and its "Continue" while it has no name fields.
    static constexpr QPoint organizeFolderChoice{575, 287};
    static constexpr QPoint organizeContinue{760, 517};
    static constexpr QPoint organizeNamedContinue{788, 568};
    static constexpr QPoint organizeStopAsking{325, 496};

    double m_clipSeconds = 0;

    // A filled blue mark (a ticked box, a filled button) at the point.
    bool blueAt(QPoint at) const {
        const QImage picture = windowPicture();
        if (picture.isNull())
            return false;
        const QRgb pixel = picture.pixel(at);
        return qBlue(pixel) > 150 && qRed(pixel) < 100;
    }

    // The confirmation's filled blue "Use this folder" is on the screen.
    bool useThisFolderShowing() const { return blueAt(useThisFolderFill); }

    QString m_root;
    QString libraryRoot() const { return m_root; }
    QString clipUrl() const { return m_server.baseUrl() + QStringLiteral("/road/clip-1.mp4"); }

    // On Playlist: a new playlist, the clip added to it, played from there.
    void organiseAPlaylist() {
        QVERIFY(clickAndSettle(newPlaylist));
        m_display->type(QStringLiteral("Evening"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("playlist-name-dialog"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] {
                     return countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM user_playlists WHERE title = 'Evening'") == 1;
                 }, roadBound(15000)),
                 "no playlist Evening was made");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("playlist-detail-empty"));
        QVERIFY(clickAndSettle(addMedia));
        saveShot(QStringLiteral("playlist-add-media"));
        QVERIFY(clickAndSettle(firstPick));
        m_display->click(m_app->at(addPicked.x(), addPicked.y()));
        QVERIFY2(QTest::qWaitFor([&] {
                     return countRows(m_home->databaseFile(),
                                      "SELECT COUNT(*) FROM user_playlist_items i JOIN user_playlists p ON p.id = i.playlist_id "
                                      "WHERE p.title = 'Evening'") == 1;
                 }, roadBound(15000)),
                 "the clip was not added to Evening");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("playlist-detail"));

        // Back on the overview the playlist shows its one member; opened again, it plays.
        QVERIFY(clickAndSettle(backToPlaylists));
        saveShot(QStringLiteral("playlist-overview"));
        QVERIFY(clickAndSettle(firstPlaylistRow));
        m_display->click(m_app->at(playAll.x(), playAll.y()));
        // The clip's colour bars fill the player where the workspace was dark.
        QVERIFY2(QTest::qWaitFor([&] {
                     const QImage picture = windowPicture();
                     return !picture.isNull() && QColor(picture.pixel(640, 200)).hsvSaturation() > 150 &&
                            QColor(picture.pixel(750, 200)).hsvSaturation() > 150;
                 }, roadBound(20000)),
                 "\"Play all\" opened no player on the clip");
        saveShot(QStringLiteral("playlist-playing"));
    }

    // The first root confirmation: "Use this folder" once the dialog holds still.
    void confirmTheRoot() {
        // Dunvale's dark rail reads as a dimmed window, so the dialog is
        // known by its own button.
        QVERIFY2(QTest::qWaitFor([&] { return useThisFolderShowing(); }, roadBound(30000)), "no root confirmation came");
        // The button behind it spins while it waits: only the dialog holds still.
        const auto dialog = [this] { return windowPicture().copy(QRect(QPoint(336, 200), QSize(480, 320))); };
        QVERIFY(QTest::qWaitFor([&] { return pictureSettled(dialog); }, roadBound(10000)));
        saveShot(QStringLiteral("library-root-confirmation"));
        m_display->click(m_app->at(useThisFolder.x(), useThisFolder.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !useThisFolderShowing(); }, roadBound(15000)),
                 "the root confirmation stayed after its first \"Use this folder\"");
    }

    // The clip's link pasted into the URL field and started.
    void startTheClip() {
        copyToClipboard(clipUrl());
        QVERIFY(clickAndSettle(dunvaleUrlField));
        ROAD_STEP(pasteOverFocusedField([&] { return screenSettled(); }));
        m_display->key(QStringLiteral("Return"));
    }

    // --- kill -9 in the middle of a change ---------------------------------

    // The delete question's "Delete everything", and the second question's "Delete permanently".
    static constexpr QPoint deleteEverything{751, 407};
    static constexpr QPoint deletePermanently{734, 431};

    static QProcessEnvironment asDunvale() {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_TEST_BRAND"), QStringLiteral("dunvale"));
        return environment;
    }

    // A fresh Dunvale home whose confirmed Library Root holds the clip and a
    // "Music" collection, the clip filed in it when `clipInMusic`; the app
    // ends as a session end does. Each of the two is made once, the second
    // from the first, and kept: the roads that start from one get a copy.
    void prepareTheLibrary(bool clipInMusic) {
        const QString kept = m_work.filePath(clipInMusic ? QStringLiteral("library-music") : QStringLiteral("library-root"));
        if (QFileInfo::exists(kept)) {
            ROAD_STEP(m_home->restoreFrom(kept));
            return;
        }
        if (clipInMusic) {
            ROAD_STEP(prepareTheLibrary(false));
            ROAD_STEP(startApp({}, asDunvale()));
            ROAD_STEP(waitForHomeScreen());
            QVERIFY(clickAndSettle(railFolders));
            QVERIFY(clickAndSettle(rootLine));
            dragTheClipIntoMusic();
            QVERIFY2(QTest::qWaitFor([&] { return fileCount(QStringLiteral("Music")) == 1; }, roadBound(30000)),
                     "the dragged clip did not move into Music");
            QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
            ROAD_STEP(stopApp());
            ROAD_STEP(m_home->saveTo(kept));
            return;
        }
        m_home->reset();
        ROAD_STEP(startApp({}, asDunvale()));
        ROAD_STEP(waitForHomeScreen());
        copyToClipboard(clipUrl());
        QVERIFY(clickAndSettle(dunvaleUrlField));
        ROAD_STEP(pasteOverFocusedField([&] { return screenSettled(); }));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return useThisFolderShowing(); }, roadBound(30000)), "no root confirmation came");
        m_display->click(m_app->at(useThisFolder.x(), useThisFolder.y()));
        QVERIFY(waitForStatus(clipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        const QString downloaded = completedFile(clipUrl(), m_clipSeconds);
        QVERIFY2(!downloaded.isEmpty(), "the clip was not downloaded whole");
        m_root = QFileInfo(downloaded).absolutePath();
        m_clipName = QFileInfo(downloaded).fileName();

        QVERIFY(clickAndSettle(railFolders));
        QVERIFY(clickAndSettle(newFolder));
        m_display->type(QStringLiteral("Music"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] {
                     return countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM library_collections WHERE name = 'Music'") == 1;
                 }, roadBound(15000)),
                 "no Music collection was made");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        ROAD_STEP(stopApp());
        ROAD_STEP(m_home->saveTo(kept));
    }

    // The app again on the same home, armed to die at `point` ("%1" stands
    // for the Library Root) from the moment the Folders screen shows the root.
    void startArmedAt(const QString& point) {
        QProcessEnvironment environment = asDunvale();
        const QString armed = m_work.filePath(QStringLiteral("armed"));
        QFile::remove(armed);
        environment.insert(QStringLiteral("LD_PRELOAD"), qEnvironmentVariable("KORVEL_KILL_SWITCH"));
        environment.insert(QStringLiteral("KORVEL_KILL_AT"), QString(point).replace(QLatin1String("%1"), m_root));
        environment.insert(QStringLiteral("KORVEL_KILL_ARMED"), armed);
        ROAD_STEP(startApp({}, environment));
        QVERIFY(clickAndSettle(railFolders));
        QVERIFY(clickAndSettle(rootLine));
        QFile arming(armed);
        QVERIFY(arming.open(QIODevice::WriteOnly));
    }

    void waitForTheKill() {
        QVERIFY2(m_app->waitForExit(roadBound(60000)),
                 qPrintable(QStringLiteral("the kill point was never reached:\n") + m_app->logTail()));
        QCOMPARE(m_app->exitStatus(), QProcess::CrashExit);
    }

    // Presses `key` and waits until the window has changed and settled.
    void pressAndSettle(const QString& key) {
        const QImage before = windowPicture();
        m_display->key(key);
        QVERIFY(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000)));
    }

    void dragTheClipIntoMusic() { m_display->dragInSteps(firstMediaRow, firstCollectionLine, 12); }

    // Media files in `folder` of the root ("" for the root itself), links and folders aside.
    qint64 fileCount(const QString& folder) const {
        return QDir(QDir(m_root).filePath(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
    }

    static QByteArray quoted(const QString& text) {
        return "'" + text.toUtf8().replace("'", "''") + "'";
    }

    // Something is drawn within `reach` above or below the line through `at`.
    bool rowShows(QPoint at, int reach) const {
        return !isPlain(windowPicture().copy(QRect(QPoint(at.x() - 150, at.y() - reach), QSize(300, 2 * reach))));
    }

    // After a plain restart, as a person would look: the recovery says what
    // it did; every file under the root is one available asset and every
    // available asset is a file; nothing ".dunvale-" is left; the explorer
    // lists a collection and a clip where the disk has them.
    void checkTheRestartedLibrary() {
        // The recovery's line is an info line: only a verbose app prints it.
        QProcessEnvironment verbose = asDunvale();
        verbose.insert(QStringLiteral("KORVEL_LOG_VERBOSE"), QStringLiteral("1"));
        ROAD_STEP(startApp({}, verbose));
        const QRegularExpression recovered(QStringLiteral(
            "Library recovery: (\\d*[1-9]\\d* recovered, \\d+|\\d+ recovered, \\d*[1-9]\\d*) discarded, 0 unresolved"));
        QVERIFY2(QTest::qWaitFor([&] {
                     QFile printed(roadLog());
                     return printed.open(QIODevice::ReadOnly) && QString::fromUtf8(printed.readAll()).contains(recovered);
                 }, roadBound(30000)),
                 "the restart reported no recovery");
        QVERIFY(QTest::qWaitFor([&] {
                    return countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM library_file_operations") == 0;
                }, roadBound(30000)));
        QStringList files;
        QDirIterator it(m_root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            QVERIFY2(!it.fileName().startsWith(QLatin1String(".dunvale-")), qPrintable(entry + " was left"));
            if (it.fileInfo().isFile())
                files << entry;
        }
        for (const QString& file : files) {
            const QFileInfo info(file);
            QVERIFY2(countRows(m_home->databaseFile(),
                               "SELECT COUNT(*) FROM physical_assets WHERE availability = 'available' AND path = " +
                                   quoted(info.absolutePath()) + " AND filename = " + quoted(info.fileName())) == 1,
                     qPrintable(file + " is not one available asset"));
        }
        QCOMPARE(countRows(m_home->databaseFile(),
                           "SELECT COUNT(*) FROM physical_assets WHERE availability = 'available' AND path LIKE " +
                               quoted(m_root + QStringLiteral("%"))),
                 qint64(files.size()));

        const qint64 collections = countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM library_collections");
        QVERIFY(collections <= 1);
        if (collections == 1) {
            const qint64 named = countRows(m_home->databaseFile(),
                                           "SELECT COUNT(*) FROM library_collections WHERE name = 'Music'");
            const QString onDisk = named == 1 ? QStringLiteral("Music") : QStringLiteral("Musik");
            QVERIFY2(QFileInfo(QDir(m_root).filePath(onDisk)).isDir(), "the collection's folder is not on disk");
            QVERIFY2(!QFileInfo::exists(QDir(m_root).filePath(named == 1 ? QStringLiteral("Musik") : QStringLiteral("Music"))),
                     "both names of the collection are on disk");
        }
        QVERIFY(clickAndSettle(railFolders));
        QVERIFY(clickAndSettle(rootLine));
        saveShot(currentRoad() + QStringLiteral("-restarted"));
        QCOMPARE(rowShows(firstCollectionLine, 10), collections == 1);
        // The root's content: the collection's folder row, then the clip's two lines.
        QCOMPARE(rowShows(firstMediaRow, 16), fileCount({}) == 1);
        stopApp();
    }

    QString m_clipName;

public:
    LibraryCoreRoadTest() { m_toastCountdownAside = true; }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clipSeconds = serveMadeClip("/road/clip-[0-9]+.mp4", 3);
        if (QTest::currentTestFailed())
            return;
        m_server.start();
        QVERIFY2(replaceCatalogYtdlp(m_catalog, roadTripYtdlp(m_server.baseUrl())), "the catalog took no yt-dlp");
    }
    void cleanup() {
        finishRoad();
        stopApp();
    }

    void fileTheClipIntoANewFolder() {
        m_home->reset();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_TEST_BRAND"), QStringLiteral("dunvale"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        saveShot(QStringLiteral("library-home"));
        copyToClipboard(clipUrl());
        QVERIFY(clickAndSettle(dunvaleUrlField));
        ROAD_STEP(pasteOverFocusedField([&] { return screenSettled(); }));
        m_display->key(QStringLiteral("Return"));
        // The first download into the library asks for its folder first, once.
        // Dunvale's dark rail reads as a dimmed window, so the dialog is
        // known by its own button.
        QVERIFY2(QTest::qWaitFor([&] { return useThisFolderShowing(); }, roadBound(30000)), "no root confirmation came");
        // The button behind it spins while it waits: only the dialog holds still.
        const auto dialog = [this] { return windowPicture().copy(QRect(QPoint(336, 200), QSize(480, 320))); };
        QVERIFY(QTest::qWaitFor([&] { return pictureSettled(dialog); }, roadBound(10000)));
        saveShot(QStringLiteral("library-root-confirmation"));
        m_display->click(m_app->at(useThisFolder.x(), useThisFolder.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !useThisFolderShowing(); }, roadBound(15000)),
                 "the root confirmation stayed after its first \"Use this folder\"");
        QVERIFY(waitForStatus(clipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        const QString downloaded = completedFile(clipUrl(), m_clipSeconds);
        QVERIFY2(!downloaded.isEmpty(), "the clip was not downloaded whole");
        m_root = QFileInfo(downloaded).absolutePath();

        QVERIFY(clickAndSettle(railFolders));
        saveShot(QStringLiteral("library-folders"));
        QVERIFY(clickAndSettle(newFolder));
        saveShot(QStringLiteral("library-name-dialog"));
        m_display->type(QStringLiteral("Music"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-name-typed"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(QDir(libraryRoot()).filePath("Music")).isDir(); },
                                 roadBound(15000)),
                 "no Music folder was made");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-music"));

        // Back at the root, the clip dragged onto Music's line moves there.
        QVERIFY(clickAndSettle(rootLine));
        m_display->dragInSteps(firstMediaRow, firstCollectionLine, 12);
        const QString moved = QDir(libraryRoot()).filePath(QStringLiteral("Music/") + QFileInfo(downloaded).fileName());
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(moved).isFile() && !QFileInfo::exists(downloaded); },
                                 roadBound(30000)),
                 "the dragged clip did not move into Music");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-moved"));

        // Music renamed "Musik" with F2 on its line: its folder and the clip inside follow.
        QVERIFY(clickAndSettle(firstCollectionLine));
        m_display->key(QStringLiteral("F2"));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(15000)), "F2 asked for no name");
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(QStringLiteral("Musik"));
        m_display->key(QStringLiteral("Return"));
        const QString renamed = QDir(libraryRoot()).filePath(QStringLiteral("Musik/") + QFileInfo(downloaded).fileName());
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(renamed).isFile(); }, roadBound(30000)),
                 "the renamed folder does not hold the clip");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-renamed"));
        QCOMPARE(countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM library_collections WHERE name = 'Musik'"), 1);

        // The same explorer in the dark theme.
        QVERIFY(clickAndSettle(railDark));
        saveShot(QStringLiteral("library-renamed-dark"));

        // Delete on Musik's line, its contents moved up: the clip is back in the root.
        QVERIFY(clickAndSettle(firstCollectionLine));
        m_display->key(QStringLiteral("Delete"));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(15000)), "Delete asked nothing");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-delete-dialog"));
        m_display->click(m_app->at(moveContentsUp.x(), moveContentsUp.y()));
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(downloaded).isFile() && !QFileInfo::exists(QFileInfo(renamed).absolutePath()); },
                                 roadBound(30000)),
                 "the deleted folder did not hand the clip up to the root");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-deleted"));
        QCOMPARE(countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM library_collections"), 0);
        QVERIFY(clickAndSettle(railFolders));
        saveShot(QStringLiteral("library-folders"));

        QVERIFY(clickAndSettle(railPlaylist));
        saveShot(QStringLiteral("playlist-overview-empty"));
        organiseAPlaylist();
    }

    // The header's destination button asks for the root, then opens the
    // popover under it; a folder made there becomes the destination, and
    // the next download lands in it.
    void aDownloadLandsInTheFolderChosenInThePopover() {
        m_home->reset();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_TEST_BRAND"), QStringLiteral("dunvale"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        m_display->click(m_app->at(headerDestination.x(), headerDestination.y()));
        ROAD_STEP(confirmTheRoot());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-popover-empty"));
        QVERIFY(clickAndSettle(popoverNewFolder));
        saveShot(QStringLiteral("library-popover-name"));
        m_display->type(QStringLiteral("Concerts"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] {
                     return countRows(m_home->databaseFile(),
                                      "SELECT COUNT(*) FROM library_collections WHERE name = 'Concerts'") == 1;
                 }, roadBound(15000)),
                 "the popover's new folder made no collection Concerts");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-popover-chosen"));

        // Opened again it shows the tree with Concerts checked, light and dark.
        QVERIFY(clickAndSettle(headerDestination));
        saveShot(QStringLiteral("library-popover-tree"));
        m_display->key(QStringLiteral("Escape"));
        QVERIFY(clickAndSettle(railDark));
        QVERIFY(clickAndSettle(headerDestination));
        saveShot(QStringLiteral("library-popover-tree-dark"));
        m_display->key(QStringLiteral("Escape"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));

        ROAD_STEP(startTheClip());
        QVERIFY(waitForStatus(clipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        const QString downloaded = completedFile(clipUrl(), m_clipSeconds);
        QVERIFY2(!downloaded.isEmpty(), "the clip was not downloaded whole");
        QCOMPARE(QFileInfo(downloaded).dir().dirName(), QStringLiteral("Concerts"));

        // In Folders, Concerts shows the clip; the media filter's "Audio"
        // hides it and "All media" brings it back.
        QVERIFY(clickAndSettle(railFolders));
        QVERIFY(clickAndSettle(firstCollectionLine));
        const QRect firstRow(QPoint(530, 150), QSize(560, 50));
        const QImage withClip = windowPicture().copy(firstRow);
        QVERIFY(clickAndSettle(mediaFilter));
        saveShot(QStringLiteral("library-filter-menu"));
        QVERIFY(clickAndSettle(filterAudio));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture().copy(firstRow) != withClip; }, roadBound(10000)),
                 "\"Audio\" still shows the video clip");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-filter-audio"));
        // The pointer rests on the row once "All media" is picked: the row
        // is known back by its no longer being the emptied picture.
        const QImage emptied = windowPicture().copy(firstRow);
        QVERIFY(clickAndSettle(mediaFilter));
        QVERIFY(clickAndSettle(filterAllMedia));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture().copy(firstRow) != emptied; }, roadBound(10000)),
                 "\"All media\" did not bring the clip back");
    }

    // Killed after the dragged clip reached Music, before the move's commit.
    // In the grid the clip's card opens in the desktop's app on a double
    // click, and its menu shows it in the file manager.
    void aClipOpensAndShowsItsFolderFromTheGrid() {
        ROAD_STEP(prepareTheLibrary(false));
        // A desktop opener that notes what it is handed, one line a call.
        const QString stubs = m_work.path() + QStringLiteral("/stubs");
        QVERIFY(QDir().mkpath(stubs));
        const QString noted = stubs + QStringLiteral("/opened");
        QFile opener(stubs + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(noted).toUtf8());
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = asDunvale();
        environment.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(clickAndSettle(railFolders));
        QVERIFY(clickAndSettle(rootLine));
        QVERIFY2(clickAndSettle(viewSwitch), "the view switch changed nothing");
        saveShot(QStringLiteral("library-grid"));
        const auto notedLines = [&] {
            QFile file(noted);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                                  : QStringList();
        };
        const QPoint card = m_app->at(clipCard.x(), clipCard.y());
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(card.x()), QString::number(card.y())});
        m_display->xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                            QStringLiteral("80"), QStringLiteral("1")});
        const QString clip = QDir(libraryRoot()).filePath(m_clipName);
        QVERIFY2(QTest::qWaitFor([&] { return notedLines() == QStringList{clip}; }, roadBound(15000)),
                 qPrintable(QStringLiteral("the double click opened: ") + notedLines().join(u',')));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));

        m_display->click(card, 3);
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("library-grid-menu"));
        m_display->click(m_app->at(cardMenuShowInFolder.x(), cardMenuShowInFolder.y()));
        QVERIFY2(QTest::qWaitFor([&] { return notedLines().size() == 2; }, roadBound(15000)), "Show in folder handed nothing over");
        QCOMPARE(QDir::cleanPath(notedLines().last()), QDir::cleanPath(libraryRoot()));
        QVERIFY(clickAndSettle(railDark));
        saveShot(QStringLiteral("library-grid-dark"));
    }

    // A playlist started with neither folder nor playlist asks where its
    // downloads go; a new folder and a new playlist chosen there hold both
    // videos afterwards, on disk and in the player's playlist.
    void aPlaylistIsFiledWhereItsPersonChose() {
        m_home->reset();
        ROAD_STEP(startApp({}, asDunvale()));
        ROAD_STEP(waitForHomeScreen());
        copyToClipboard(QStringLiteral("https://www.youtube.com/playlist?list=PLroadtrip01"));
        QVERIFY(clickAndSettle(dunvaleUrlField));
        ROAD_STEP(pasteOverFocusedField([&] { return screenSettled(); }));
        m_display->key(QStringLiteral("Return"));
        // The sheet is up once its folder box shows ticked, and listed once it holds still.
        QVERIFY2(QTest::qWaitFor([&] { return blueAt(sheetFolderBox); }, roadBound(30000)), "the link opened no sheet");
        const auto sheetFooter = [this] { return windowPicture().copy(QRect(QPoint(64, 520), QSize(1024, 168))); };
        QVERIFY(QTest::qWaitFor([&] { return pictureSettled(sheetFooter); }, roadBound(30000)));
        saveShot(QStringLiteral("organize-sheet"));
        m_display->click(m_app->at(sheetFolderBox.x(), sheetFolderBox.y()));
        QVERIFY(QTest::qWaitFor([&] { return !blueAt(sheetFolderBox); }, roadBound(5000)));
        m_display->click(m_app->at(sheetPlaylistBox.x(), sheetPlaylistBox.y()));
        QVERIFY(QTest::qWaitFor([&] { return !blueAt(sheetPlaylistBox); }, roadBound(5000)));
        m_display->click(m_app->at(sheetDownloadAll.x(), sheetDownloadAll.y()));
        QVERIFY2(QTest::qWaitFor([&] { return blueAt(organizeContinue); }, roadBound(15000)),
                 "\"Download all\" asked nothing");
        const auto dialog = [this] { return windowPicture().copy(QRect(QPoint(292, 160), QSize(568, 400))); };
        QVERIFY(QTest::qWaitFor([&] { return pictureSettled(dialog); }, roadBound(10000)));
        saveShot(QStringLiteral("organize-dialog"));

        // A new folder, named anew; then, a tab further, a new playlist.
        m_display->click(m_app->at(organizeFolderChoice.x(), organizeFolderChoice.y()));
        QVERIFY(QTest::qWaitFor([&] { return pictureSettled(dialog); }, roadBound(10000)));
        m_display->key(QStringLiteral("Down"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY(QTest::qWaitFor([&] { return pictureSettled(dialog); }, roadBound(10000)));
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(QStringLiteral("Road trips"));
        m_display->key(QStringLiteral("Tab"));
        m_display->key(QStringLiteral("Down"));
        QVERIFY(QTest::qWaitFor([&] { return pictureSettled(dialog); }, roadBound(10000)));
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(QStringLiteral("Trip"));
        QVERIFY(QTest::qWaitFor([&] { return pictureSettled(dialog); }, roadBound(10000)));
        // Asked once is enough: later playlists start without the question.
        m_display->click(m_app->at(organizeStopAsking.x(), organizeStopAsking.y()));
        QVERIFY(QTest::qWaitFor([&] { return blueAt(organizeStopAsking); }, roadBound(5000)));
        saveShot(QStringLiteral("organize-dialog-chosen"));
        m_display->click(m_app->at(organizeNamedContinue.x(), organizeNamedContinue.y()));
        // A new folder is the first write into the library: its root is confirmed first.
        ROAD_STEP(confirmTheRoot());

        const auto completed = [](const QList<DownloadRow>& all) {
            return std::count_if(all.cbegin(), all.cend(),
                                 [](const DownloadRow& row) { return row.status == QLatin1String("completed"); }) == 2;
        };
        QVERIFY2(waitForRows(completed, roadBound(180000)), qPrintable(describe(rows())));
        QCOMPARE(countRows(m_home->databaseFile(),
                           "SELECT COUNT(*) FROM library_collections WHERE name = 'Road trips' AND parent_id IS NULL"),
                 1);
        for (const DownloadRow& row : rows()) {
            const QFileInfo file(QDir(row.savePath).filePath(row.filename));
            QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
            QCOMPARE(file.dir().dirName(), QStringLiteral("Road trips"));
        }
        QVERIFY2(QTest::qWaitFor([&] {
                     return countRows(m_home->databaseFile(),
                                      "SELECT COUNT(*) FROM user_playlist_items i JOIN user_playlists p "
                                      "ON p.id = i.playlist_id WHERE p.title = 'Trip'") == 2;
                 }, roadBound(15000)),
                 "the playlist Trip does not hold both videos");
        QCOMPARE(countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM user_playlists"), 1);
        QCOMPARE(storedValues().value(QStringLiteral("dunvale_playlist_organization_suggestions_v1")), QJsonValue(false));

        // The person sees both on Folders, in the new folder.
        QVERIFY(clickAndSettle(railFolders));
        QVERIFY(clickAndSettle(firstCollectionLine));
        saveShot(QStringLiteral("organize-folder-filled"));
        QVERIFY(clickAndSettle(railPlaylist));
        saveShot(QStringLiteral("organize-playlist-filled"));
    }

    void aMoveKilledAfterItsPublishEndsWhole() {
        ROAD_STEP(prepareTheLibrary(false));
        ROAD_STEP(startArmedAt(QStringLiteral("publish:after:%1/Music/:1")));
        dragTheClipIntoMusic();
        ROAD_STEP(waitForTheKill());
        ROAD_STEP(checkTheRestartedLibrary());
        QCOMPARE(fileCount({}) + fileCount(QStringLiteral("Music")), 1);
    }

    // Killed between the folder's rename and its commit.
    void aRenameKilledBeforeItsCommitEndsWhole() {
        ROAD_STEP(prepareTheLibrary(true));
        ROAD_STEP(startArmedAt(QStringLiteral("publish:after:%1/Musik:1")));
        QVERIFY(clickAndSettle(firstCollectionLine));
        pressAndSettle(QStringLiteral("F2"));
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(QStringLiteral("Musik"));
        m_display->key(QStringLiteral("Return"));
        ROAD_STEP(waitForTheKill());
        ROAD_STEP(checkTheRestartedLibrary());
        QCOMPARE(fileCount(QStringLiteral("Music")) + fileCount(QStringLiteral("Musik")), 1);
    }

    // Killed after "Delete everything" staged the folder aside.
    void aDeletionKilledAfterItsStagingEndsWhole() {
        ROAD_STEP(prepareTheLibrary(true));
        ROAD_STEP(startArmedAt(QStringLiteral("publish:after:%1/.dunvale-trash-:1")));
        QVERIFY(clickAndSettle(firstCollectionLine));
        pressAndSettle(QStringLiteral("Delete"));
        saveShot(QStringLiteral("library-kill-delete-dialog"));
        QVERIFY(clickAndSettle(deleteEverything));
        saveShot(QStringLiteral("library-kill-delete-permanently"));
        m_display->click(m_app->at(deletePermanently.x(), deletePermanently.y()));
        ROAD_STEP(waitForTheKill());
        ROAD_STEP(checkTheRestartedLibrary());
        const qint64 collections = countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM library_collections");
        QCOMPARE(fileCount(QStringLiteral("Music")), collections);
    }
};

KORVEL_TEST_CLASS(LibraryCoreRoadTest);

#include "tst_library_core_road.moc"
