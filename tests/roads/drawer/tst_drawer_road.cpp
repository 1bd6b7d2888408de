#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace korvel::test;

// A person copies links from a web page while Korvel runs: each enters the
// clipboard drawer, under the tab of its kind. The person deletes them by a
// swipe, by ticking and deleting, and by clearing the whole list; with the
// keep switch on a downloaded link stays listed, and with the clipboard
// switch off a copied link no longer comes in.
class DrawerRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the header's
    // clipboard button, and in the drawer on the right its switches, its
    // clear button, its tabs, its rows and its footer.
    static constexpr QPoint clipboardButton{975, 140};
    // The clipboard button with its badge, and a spot clear of every control.
    static constexpr QRect clipboardButtonArea{935, 100, 90, 80};
    static constexpr QPoint restingPoint{300, 650};
    static constexpr QPoint detectionSwitch{1033, 72};
    static constexpr QPoint clearAllButton{1080, 72};
    static constexpr QPoint keepSwitch{1109, 139};
    static constexpr int tabsY = 187;
    static constexpr int firstTabX = 707;
    static constexpr int tabStep = 123;
    static constexpr int firstRowY = 247;
    static constexpr int rowHeight = 68;
    static constexpr int rowCheckX = 660;
    static constexpr int rowDownloadX = 1118;
    static constexpr QPoint deleteSelectedButton{930, 690};
    static constexpr QPoint clearConfirmButton{741, 430};
    // The quality question a link without formats yet asks: its Download button.
    static constexpr QPoint qualityDownload{745, 616};
    // Over the downloads list: the first row's menu button, the menu's
    // organize entry and its add-to-playlist entry.
    static constexpr QPoint rowMenuButton{1026, 403};
    static constexpr QPoint organizeEntry{900, 601};
    static constexpr QPoint playlistEntry{760, 641};
    // A row of the list, clear of its controls and of the scroll bar.
    static QRect rowArea(int index) { return {QPoint(760, firstRowY - 30 + index * rowHeight), QSize(280, 60)}; }

    QString m_video;
    QString m_playlist;
    QString m_channel;

    // The drawer's history on disk: the entry stored for `url`, empty when none.
    QJsonObject historyEntry(const QString& url) const {
        QFile file(QDir(m_home->supportFolder()).filePath(QStringLiteral("extraction_cache_v2.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject entries = QJsonDocument::fromJson(file.readAll()).object();
        const QByteArray wanted = "\"url\":\"" + url.toUtf8() + '"';
        for (const QJsonValue& entry : entries) {
            if (QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact).contains(wanted))
                return entry.toObject();
        }
        return {};
    }
    bool waitForHistory(const QString& url, bool held) {
        return QTest::qWaitFor([&] { return historyEntry(url).isEmpty() != held; }, roadBound(15000));
    }
    bool settle() { return QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)); }
    // Copies `url` as from a web page and waits for the drawer's history to take it.
    void copyLink(const QString& url) {
        ROAD_STEP(copyToClipboard(url));
        QVERIFY2(waitForHistory(url, true), qPrintable(QStringLiteral("the copied link never entered the history: ") + url));
    }
    void openDrawer(const QString& shot) {
        QVERIFY2(clickAndSettle(clipboardButton), "the clipboard button opened no drawer");
        saveShot(shot);
    }
    // Moves the pointer off every control, so no hover shows.
    void restPointer() {
        const QPoint at = m_app->at(restingPoint.x(), restingPoint.y());
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    // The rows a tab lists: the row slots showing more than the list's background.
    int rowsShown() const {
        int shown = 0;
        while (shown < 4 && !isPlain(windowPicture().copy(rowArea(shown))))
            ++shown;
        return shown;
    }
    // The person drags the row to the left, past half its width.
    void swipeAway(int index) {
        const int y = firstRowY + index * rowHeight;
        const auto move = [this, y](int x) {
            const QPoint at = m_app->at(x, y);
            m_display->xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        };
        move(1000);
        m_display->xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int x = 960; x >= 660; x -= 60)
            move(x);
        m_display->xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        QVERIFY(serveMadeClip("/(drawer|playlist|@maker)/.*", 2) > 0);
        m_server.start();
        m_video = m_server.baseUrl() + QStringLiteral("/drawer/clip.mp4");
        m_playlist = m_server.baseUrl() + QStringLiteral("/playlist/clip.mp4");
        m_channel = m_server.baseUrl() + QStringLiteral("/@maker/clip.mp4");
    }
    void cleanup() { finishRoad(); }

    void copiedLinksFillTheTabsAndLeaveByEveryDelete() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openDrawer(QStringLiteral("drawer-empty")));
        QCOMPARE(rowsShown(), 0);
        m_display->key(QStringLiteral("Escape"));
        QVERIFY(settle());

        ROAD_STEP(copyLink(m_video));
        ROAD_STEP(copyLink(m_playlist));
        ROAD_STEP(copyLink(m_channel));
        // The clipboard button's badge counts the three waiting links.
        restPointer();
        QVERIFY(settle());
        const QImage withThree = windowPicture().copy(clipboardButtonArea);
        saveShot(QStringLiteral("drawer-badge-three"));
        ROAD_STEP(openDrawer(QStringLiteral("drawer-three")));
        QCOMPARE(rowsShown(), 3);
        // Each kind's tab lists its one link, a different one each.
        QList<QImage> rowOfTab;
        for (int tab = 1; tab <= 3; ++tab) {
            QVERIFY(clickAndSettle({firstTabX + tab * tabStep, tabsY}));
            saveShot(QStringLiteral("drawer-tab-%1").arg(tab));
            QCOMPARE(rowsShown(), 1);
            rowOfTab << windowPicture().copy(rowArea(0));
        }
        QVERIFY(rowOfTab[0] != rowOfTab[1] && rowOfTab[1] != rowOfTab[2] && rowOfTab[0] != rowOfTab[2]);
        QVERIFY(clickAndSettle({firstTabX, tabsY}));
        QCOMPARE(rowsShown(), 3);

        // Newest first: the channel heads the list. A swipe deletes it.
        swipeAway(0);
        QVERIFY2(waitForHistory(m_channel, false), "the swiped row is still in the history");
        QVERIFY(settle());
        QCOMPARE(rowsShown(), 2);

        QVERIFY(clickAndSettle({rowCheckX, firstRowY}));
        saveShot(QStringLiteral("drawer-selection"));
        QVERIFY(clickAndSettle(deleteSelectedButton));
        QVERIFY2(waitForHistory(m_playlist, false), "the ticked row is still in the history");
        QVERIFY(!historyEntry(m_video).isEmpty());

        QVERIFY2(clickAndSettle(clearAllButton), "the clear button opened no question");
        saveShot(QStringLiteral("drawer-clear-dialog"));
        QVERIFY(clickAndSettle(clearConfirmButton));
        QVERIFY2(waitForHistory(m_video, false), "clearing left a row in the history");
        QVERIFY(settle());
        QCOMPARE(rowsShown(), 0);
        saveShot(QStringLiteral("drawer-cleared"));
        // With the drawer shut again the badge is gone; the clipboard still
        // holds the same link, so the rest of the header is as it was.
        m_display->key(QStringLiteral("Escape"));
        restPointer();
        QVERIFY(settle());
        QVERIFY2(windowPicture().copy(clipboardButtonArea) != withThree, "the clipboard button's badge did not follow the history");
        saveShot(QStringLiteral("drawer-badge-none"));
    }

    void theKeepSwitchKeepsADownloadedLinkAndTheClipboardSwitchStopsCaptures() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(copyLink(m_video));
        ROAD_STEP(openDrawer(QStringLiteral("drawer-keep-before")));
        QVERIFY(clickAndSettle(keepSwitch));
        // The row's download starts the field's busy label, which keeps the
        // window moving: the question coming up is the sign to wait for.
        m_display->click(m_app->at(rowDownloadX, firstRowY));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(30000)), "the row's download asked no quality");
        // The field's busy label keeps moving under the question, so the
        // sheet around its Download button is what must hold still.
        const QRect sheetButton(qualityDownload - QPoint(120, 60), QSize(240, 120));
        QVERIFY2(QTest::qWaitFor([&] { return pictureSettled([&] { return windowPicture().copy(sheetButton); }); },
                                 roadBound(15000)),
                 "the quality question never held still");
        saveShot(QStringLiteral("drawer-keep-quality"));
        m_display->click(m_app->at(qualityDownload.x(), qualityDownload.y()));
        QVERIFY(waitForStatus(m_video, {QStringLiteral("completed")}, roadBound(120000)));
        QVERIFY2(QTest::qWaitFor([&] { return historyEntry(m_video).value(QStringLiteral("keepAfterDownload")).toBool(); },
                                 roadBound(15000)),
                 "the downloaded link was not kept");
        QVERIFY(settle());
        // The download closed the drawer; opened again, it still lists the link.
        ROAD_STEP(openDrawer(QStringLiteral("drawer-keep-after")));
        QCOMPARE(rowsShown(), 1);

        QVERIFY(clickAndSettle(detectionSwitch));
        saveShot(QStringLiteral("drawer-detection-off"));
        ROAD_STEP(copyToClipboard(m_playlist));
        // A capture takes a moment: given that, none came.
        QVERIFY2(!QTest::qWaitFor([&] { return !historyEntry(m_playlist).isEmpty(); }, roadBound(3000)),
                 "a link copied with the clipboard switch off was captured");
    }

    // From a finished row's menu: creating a playlist without a name says
    // so and leaves the focus in the name field; the typed name then makes
    // the playlist with the row in it, and the toast says so.
    void aRowGoesIntoANewPlaylistOnceItIsNamed() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(m_video));
        QVERIFY(waitForStatus(m_video, {QStringLiteral("completed")}, roadBound(120000)));
        QVERIFY(settle());
        QVERIFY2(clickAndSettle(rowMenuButton), "the row's menu button opened nothing");
        QVERIFY2(clickAndSettle(organizeEntry), "the organize entry opened nothing");
        saveShot(QStringLiteral("drawer-playlist-organize"));
        QVERIFY2(clickAndSettle(playlistEntry), "the add-to-playlist entry opened nothing");
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(10000)), "no playlist dialog");
        saveShot(QStringLiteral("drawer-playlist-dialog"));

        const QImage blank = windowPicture();
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != blank && screenSettled(); }, roadBound(10000)),
                 "an empty name showed no error");
        saveShot(QStringLiteral("drawer-playlist-name-required"));
        QVERIFY(modalShowing());
        const QByteArray inPlaylist = "SELECT COUNT(*) FROM user_playlist_items i JOIN user_playlists p "
                                      "ON p.id = i.playlist_id WHERE p.title = 'Trip clips'";
        QCOMPARE(countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM user_playlists"), 0);

        // The focus stayed in the field: the name typed now is the one stored.
        m_display->type(QStringLiteral("Trip clips"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return countRows(m_home->databaseFile(), inPlaylist) == 1; }, roadBound(15000)),
                 "the named playlist does not hold the row");
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(10000)));
        saveShot(QStringLiteral("drawer-playlist-toast"));
    }
};

KORVEL_TEST_CLASS(DrawerRoadTest);

#include "tst_drawer_road.moc"
