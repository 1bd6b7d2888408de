#include "road_fixture.h"
#include "support/test_registry.h"

using namespace korvel::test;

// Two finished clips; the person plays the newer one for a few seconds in
// the right panel, opens the list's filter drawer and picks "In progress" in
// the status row: only that clip is listed; "Unwatched" lists only the other,
// and the toolbar's clear button brings both back.
class DownloadFiltersRoadTest : public RoadFixture {
    Q_OBJECT

    // Long enough that the clip, playing on, stays short of watched through the road.
    static constexpr int clipSeconds = 90;
    // In the main window at the size it opens with (1152x720): the newest
    // row's title, the toolbar's filter button.
    static constexpr QPoint firstRow{536, 400};
    static constexpr QPoint filterButton{983, 336};
    // The same button while a watch filter is on, with the clear button beside it.
    static constexpr QPoint filteredButton{927, 336};
    static constexpr QPoint clearButton{1003, 336};
    // In the open drawer, the status row's chips "In progress" and "Unwatched".
    static constexpr QPoint watchingChip{540, 508};
    static constexpr QPoint unwatchedChip{672, 508};
    // The second row of the list while the drawer is closed: the older clip.
    static constexpr QRect secondRow{400, 445, 300, 40};
    // The list's left part, clear of the floating video that plays at the
    // window's bottom right.
    static constexpr QRect listArea{272, 300, 440, 400};

    // Clicks `at` and waits until the list's part of the window has changed and settled.
    bool clickAndListSettles(QPoint at) {
        const QImage before = windowPicture().copy(listArea);
        m_display->click(m_app->at(at.x(), at.y()));
        const auto list = [&] { return windowPicture().copy(listArea); };
        return QTest::qWaitFor([&] { return list() != before && pictureSettled(list); }, roadBound(15000));
    }

    QString clipUrl(const QString& name) const { return m_server.baseUrl() + QStringLiteral("/filters/") + name; }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        QVERIFY(serveMadeClip("/filters/.*", clipSeconds) > 0);
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aClipPlayedAWhileIsTheOneWatching() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        const QString older = clipUrl(QStringLiteral("morning.mp4"));
        const QString newer = clipUrl(QStringLiteral("evening.mp4"));
        for (const QString& url : {older, newer}) {
            ROAD_STEP(startFromUrlField(url));
            QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        }
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("filters-two-done"));
        const qint64 played = findRow(newer).id;
        const QString progressKey = QStringLiteral("watch_progress_%1").arg(played);
        m_display->click(m_app->at(firstRow.x(), firstRow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedValues().contains(progressKey); }, roadBound(30000)),
                 "playing the clip in the panel stored no resume point");
        saveShot(QStringLiteral("filters-playing"));
        QVERIFY2(!isPlain(windowPicture().copy(secondRow)), "the older clip is not listed before the filter");

        QVERIFY2(clickAndListSettles(filterButton), "the filter button opened no drawer");
        saveShot(QStringLiteral("filters-drawer"));
        QVERIFY2(clickAndListSettles(watchingChip), "the watching chip changed nothing");
        saveShot(QStringLiteral("filters-watching-picked"));
        QVERIFY2(clickAndListSettles(filteredButton), "the filter button closed no drawer");
        saveShot(QStringLiteral("filters-watching"));
        QVERIFY2(isPlain(windowPicture().copy(secondRow)), "the clip never played is still listed");

        QVERIFY2(clickAndListSettles(filteredButton), "the filter button opened no drawer");
        QVERIFY2(clickAndListSettles(unwatchedChip), "the unwatched chip changed nothing");
        QVERIFY2(clickAndListSettles(filteredButton), "the filter button closed no drawer");
        saveShot(QStringLiteral("filters-unwatched"));
        QVERIFY2(isPlain(windowPicture().copy(secondRow)), "the clip played a while is still listed as unwatched");

        QVERIFY2(clickAndListSettles(clearButton), "the clear button changed nothing");
        saveShot(QStringLiteral("filters-all-again"));
        QVERIFY2(!isPlain(windowPicture().copy(secondRow)), "the older clip did not come back");
    }
};

KORVEL_TEST_CLASS(DownloadFiltersRoadTest);
#include "tst_download_filters_road.moc"
