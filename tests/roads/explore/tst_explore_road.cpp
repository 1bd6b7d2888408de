#include "catalog_ytdlp.h"
#include "road_database.h"
#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using namespace korvel::test;

namespace {

// A yt-dlp that lists the local server's clips for YouTube's trending
// hashtag page, one JSON line each as a flat listing prints them, and for
// the search "road clips"; every other run goes to the real one, so the clips' details and downloads are
// real and nothing leaves the machine. (No two slashes in a row inside the
// text: moc would read a comment there.)
QByteArray exploreYtdlp(const QString& base, const QString& hold) {
    return QStringLiteral(R"(#!/usr/bin/python3
import json, os, sys, time
args = sys.argv[1:]
# While the road holds it, a run reading the second result's page waits, so
# its extraction lasts as long as the road needs: every such run after the
# first (the URL field's preview of the link), not the look at whether it is
# a playlist. The road counts them.
hold = "%2"
if any("page-12" in a for a in args) and "--flat-playlist" not in args and os.path.exists(hold):
    with open(hold + ".seen", "a") as seen:
        seen.write("run\n")
    if open(hold + ".seen").read().count("run") > 1:
        while os.path.exists(hold):
            time.sleep(0.05)
# The second result is a page, not a file, so the URL field extracts it: the
# page's video is its clip.
args = [a.replace("/road/page-12", "/road/trend-12.mp4") for a in args]
channel = "UCroadchannel00000000001"
page = "https:" + "/" * 2 + "www.youtube.com/channel/" + channel
query = next((a for a in args if a.startswith("ytsearch")), None)
if query is not None:
    # The person's search lists three clips, "road channels" one channel;
    # the day's topics find nothing, so the discovery page keeps the
    # trending listing.
    words = query.split(":", 1)[1].strip()
    entries = [
        {"id": "roadclip%04d" % i, "title": "Road clip %d" % i,
         "url": "%1/road/page-12" if i == 2 else "%1/road/trend-1%d.mp4" % i,
         "duration": 3, "view_count": 500 * i, "channel": "Loopback channel", "ie_key": "Generic"}
        for i in range(1, 4)] if words == "road clips" else []
    if words == "road channels":
        entries = [{"id": channel, "channel_id": channel, "title": "Road Channel", "channel": "Road Channel",
                    "url": page, "ie_key": "YoutubeTab"}]
    print(json.dumps({"_type": "playlist", "entries": entries}))
elif any(channel in a for a in args):
    # The channel's page: its about text, and no uploads yet.
    print(json.dumps({"_type": "playlist", "id": channel, "channel_id": channel, "channel": "Road Channel",
                      "title": "Road Channel", "description": "Clips of the road, read from its page.",
                      "webpage_url": page, "entries": []}))
elif any(a.endswith("/hashtag/trending") for a in args):
    for i in range(1, 4):
        print(json.dumps({"id": "trendclip%04d" % i, "title": "Trending clip %d" % i,
                          "url": "%1/road/trend-%d.mp4" % i, "duration": 3, "view_count": 1000 * i,
                          "channel": "Loopback channel"}))
else:
    os.execv("/usr/bin/yt-dlp", ["/usr/bin/yt-dlp"] + args)
)")
        .arg(base, hold)
        .toUtf8();
}

} // namespace

// A person on a fresh Ostrane home (its search hosts on this machine) opens
// Explore from the rail, previews a trending video and downloads it from
// there, searches, opens a result's details and downloads it, filters the
// results, searches again from the recent searches, follows a channel found
// by a search from its panel and switches to the Following tab. The window
// is widened for the search, so the details stand beside the results.
class ExploreRoadTest : public RoadFixture {
    Q_OBJECT

    // Ostrane's rail entry "Explore"; the screen's tab "Following".
    static constexpr QPoint railExplore{82, 72};
    static constexpr QPoint followingTab{489, 146};
    // The first trending row's title; the preview's Download, at the dialog's foot.
    static constexpr QPoint firstTrending{640, 372};
    static constexpr QPoint previewDownload{882, 617};
    // The window for the search: wide enough for the details beside the results.
    static constexpr QSize wideWindow{1440, 800};
    // The first and second results' titles; the detail panel's download at its foot and its close at its head.
    static constexpr QPoint firstResultTitle{560, 248};
    static constexpr QPoint secondResultTitle{560, 362};
    static constexpr QPoint detailDownload{1232, 764};
    static constexpr QRect detailButton{QPoint(1100, 752), QSize(260, 24)};
    static constexpr QPoint detailClose{1404, 160};
    // The quality section's heading, and a place below it that stays plain
    // for a clip with one format.
    static constexpr QRect qualityRow{QPoint(1041, 490), QSize(200, 24)};
    static constexpr QRect panelPlain{QPoint(1041, 700), QSize(200, 24)};

    // The search field; in results mode the back button before it and the
    // filters bar's duration chip and clear button below it.
    static constexpr QPoint searchField{500, 82};
    static constexpr QPoint backButton{276, 82};
    static constexpr QPoint durationChip{438, 151};
    static constexpr QPoint filtersClear{723, 151};
    // The duration dialog's "Over 20 minutes", centred on the window.
    static constexpr QPoint overTwentyMinutes{616, 445};
    // The first recent search, on the discovery page below the categories.
    static constexpr QPoint firstRecent{312, 301};
    // The first channel card's follow button, alone and beside the channel
    // panel; the panel's.
    static constexpr QRect cardFollow{QPoint(1300, 255), QSize(100, 20)};
    static constexpr QRect cardFollowBesidePanel{QPoint(873, 255), QSize(100, 20)};
    static constexpr QRect panelFollow{QPoint(1152, 535), QSize(160, 20)};
    // The first result's view count: plain on the discovery page and in an empty list.
    static constexpr QRect firstResult{QPoint(440, 298), QSize(460, 20)};

    // The quality section's heading stands where the empty panel is plain.
    bool qualityShown() {
        const QImage picture = windowPicture();
        return !picture.isNull() && picture.copy(qualityRow) != picture.copy(panelPlain);
    }
    QImage resultPicture() { return windowPicture().copy(firstResult); }
    bool resultShown() {
        const QImage picture = resultPicture();
        return !picture.isNull() && !isPlain(picture) && screenSettled();
    }

    // Searches "road clips", hides its clips with a duration filter, clears
    // it, goes back and searches again from the recent searches.
    void searchFilterAndSearchAgain() {
        QVERIFY(clickAndSettle(searchField));
        m_display->type(QStringLiteral("road clips"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return resultShown(); }, roadBound(60000)),
                 "the search listed nothing");
        saveShot(QStringLiteral("explore-results"));

        // A result's details come from the real extraction of its clip.
        QVERIFY(clickAndSettle(firstResultTitle));
        QVERIFY2(QTest::qWaitFor([&] { return qualityShown() && screenSettled(); }, roadBound(90000)),
                 "the details never listed a quality");
        saveShot(QStringLiteral("explore-details"));
        // Two presses start one download, which completes.
        m_display->click(m_app->at(detailDownload.x(), detailDownload.y()));
        m_display->click(m_app->at(detailDownload.x(), detailDownload.y()));
        QVERIFY2(waitForStatus(clipUrl(11), {QStringLiteral("completed")}, roadBound(120000)),
                 "the result did not download");
        QCOMPARE(countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM downloads"), 2);
        QVERIFY(!completedFile(clipUrl(11), 3).isEmpty());
        ROAD_STEP(aPressDuringItsExtractionDoesNothing());
        QVERIFY(clickAndSettle(detailClose));

        QVERIFY(clickAndSettle(durationChip));
        QVERIFY2(modalShowing(), "the duration chip opened no dialog");
        saveShot(QStringLiteral("explore-filter-dialog"));
        QVERIFY(clickAndSettle(overTwentyMinutes));
        QVERIFY2(QTest::qWaitFor([&] { return isPlain(resultPicture()) && screenSettled(); }, roadBound(15000)),
                 "three-second clips stayed under a filter of over twenty minutes");
        saveShot(QStringLiteral("explore-results-filtered"));
        QVERIFY(clickAndSettle(filtersClear));
        QVERIFY2(QTest::qWaitFor([&] { return resultShown(); }, roadBound(15000)),
                 "clearing the filters did not bring the clips back");

        QVERIFY(clickAndSettle(backButton));
        saveShot(QStringLiteral("explore-recent"));
        QVERIFY(clickAndSettle(firstRecent));
        QVERIFY2(QTest::qWaitFor([&] { return resultShown(); }, roadBound(60000)),
                 "the recent search listed nothing");
        QVERIFY(clickAndSettle(backButton));
    }

    // The second result's download waits while its address is extracted,
    // long after the two seconds that keep a double press to one download:
    // the button says so and another press starts nothing.
    void aPressDuringItsExtractionDoesNothing() {
        QVERIFY(clickAndSettle(secondResultTitle));
        const auto button = [this] { return windowPicture().copy(detailButton); };
        QVERIFY2(QTest::qWaitFor([&] { return qualityShown() && screenSettled(); }, roadBound(90000)),
                 "the second result's details never listed a quality");
        // The button as it offers the download under the pointer.
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(m_app->at(detailDownload.x(), 0).x()),
                            QString::number(m_app->at(0, detailDownload.y()).y())});
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        const QImage offered = button();
        QFile hold(holdFile());
        QVERIFY(hold.open(QIODevice::WriteOnly));
        hold.close();
        QElapsedTimer pressed;
        pressed.start();
        m_display->click(m_app->at(detailDownload.x(), detailDownload.y()));
        const auto held = [this] {
            QFile seen(holdFile() + QStringLiteral(".seen"));
            return seen.open(QIODevice::ReadOnly) && seen.readAll().count("run") > 1;
        };
        QVERIFY2(QTest::qWaitFor([&] { return held(); },
                                 roadBound(60000)),
                 "the download's extraction never ran");
        // Past the guard's two seconds, only the extraction keeps it preparing.
        QVERIFY(QTest::qWaitFor([&] { return pressed.elapsed() > 2500; }, roadBound(10000)));
        QVERIFY2(button() != offered, "the button offered a download while its video was extracted");
        saveShot(QStringLiteral("explore-details-extracting"));
        m_display->click(m_app->at(detailDownload.x(), detailDownload.y()));
        QVERIFY(QFile::remove(holdFile()));
        const QString page = m_server.baseUrl() + QStringLiteral("/road/page-12");
        QVERIFY2(waitForStatus(page, {QStringLiteral("completed")}, roadBound(120000)),
                 "the second result did not download");
        QVERIFY(!completedFile(page, 3).isEmpty());
        QVERIFY2(QTest::qWaitFor([&] { return button() == offered && screenSettled(); }, roadBound(30000)),
                 "the button did not offer the download again");
        QCOMPARE(countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM downloads"), 3);
    }

    // Searches "road channels", opens the channel's panel, follows it there
    // and finds its card followed too.
    void followAChannelFromItsPanel() {
        QVERIFY(clickAndSettle(searchField));
        m_display->type(QStringLiteral("road channels"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !isPlain(windowPicture().copy(cardFollow)) && screenSettled(); },
                                 roadBound(60000)),
                 "the channel search listed no channel");
        saveShot(QStringLiteral("explore-channel-card"));
        QVERIFY(clickAndSettle(firstResultTitle));
        // The panel's about text comes from the channel's page, read by yt-dlp.
        const auto panelFollowShown = [this] {
            const QImage picture = windowPicture();
            return !picture.isNull() && !isPlain(picture.copy(panelFollow));
        };
        QVERIFY2(QTest::qWaitFor([&] { return panelFollowShown() && screenSettled(); }, roadBound(60000)),
                 "the channel's panel showed no follow button");
        saveShot(QStringLiteral("explore-channel-panel"));
        const QImage offered = windowPicture().copy(cardFollowBesidePanel);
        m_display->click(m_app->at(panelFollow.center().x(), panelFollow.center().y()));
        QVERIFY2(QTest::qWaitFor([&] {
                     return countRows(m_home->databaseFile(),
                                      "SELECT COUNT(*) FROM subscribed_channels WHERE channel_id = "
                                      "'UCroadchannel00000000001'") == 1;
                 },
                 roadBound(60000)),
                 "following stored no channel");
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture().copy(cardFollowBesidePanel) != offered && screenSettled(); },
                                 roadBound(30000)),
                 "the channel's card still offered to follow it");
        saveShot(QStringLiteral("explore-channel-followed"));
        QCOMPARE(countRows(m_home->databaseFile(),
                           "SELECT COUNT(*) FROM subscribed_channels WHERE description = "
                           "'Clips of the road, read from its page.'"),
                 1);
        QVERIFY(clickAndSettle(detailClose));
        QVERIFY(clickAndSettle(backButton));
    }

    QString holdFile() const { return m_work.filePath(QStringLiteral("hold-extraction")); }
    QString clipUrl(int n) const { return m_server.baseUrl() + QStringLiteral("/road/trend-%1.mp4").arg(n); }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite(QSize(wideWindow.width(), VirtualDisplay::height)));
        serveMadeClip("/road/trend-[0-9]+.mp4", 3);
        if (QTest::currentTestFailed())
            return;
        m_server.start();
        QVERIFY2(replaceCatalogYtdlp(m_catalog, exploreYtdlp(m_server.baseUrl(), holdFile())),
                 "the catalog took no yt-dlp");
    }
    void cleanup() {
        finishRoad();
        stopApp();
    }

    void trendingDetailsDownloadAndFollowing() {
        m_home->reset();
        // The chart, the country guess and the suggestions stay on this machine:
        // the media server answers them with nothing, so trending comes from yt-dlp.
        const QString local = m_server.baseUrl();
        ROAD_STEP(storePreferences(
            {{QStringLiteral("youtube_search_endpoints"),
              QStringLiteral(R"({"suggest":"%1","charts":"%1","trace":"%1"})").arg(local)}}));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_TEST_BRAND"), QStringLiteral("ostrane"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        saveShot(QStringLiteral("explore-home"));

        // Trending comes from the listing once the chart gives nothing.
        QVERIFY(clickAndSettle(railExplore));
        // The first row's thumbnail stands out from the empty page below the list.
        const auto listed = [this] {
            const QImage picture = windowPicture();
            return !picture.isNull() && picture.pixel(300, 345) != picture.pixel(300, 690);
        };
        QVERIFY2(QTest::qWaitFor([&] { return listed() && screenSettled(); }, roadBound(90000)),
                 "Explore never showed its trending list");
        saveShot(QStringLiteral("explore-trending"));

        // A trending row plays in the preview; its Download closes it and starts.
        // The clip plays there, so the screen never settles while it is open.
        m_display->click(m_app->at(firstTrending.x(), firstTrending.y()));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(15000)),
                 "the trending row opened no preview");
        const QRect player(QPoint(190, 70), QSize(770, 420));
        QVERIFY2(QTest::qWaitFor([&] { return !isPlain(windowPicture().copy(player)); }, roadBound(30000)),
                 "the preview showed nothing of the clip");
        saveShot(QStringLiteral("explore-preview"));
        m_display->click(m_app->at(previewDownload.x(), previewDownload.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(15000)),
                 "the preview stayed open after Download");
        QVERIFY2(waitForStatus(clipUrl(1), {QStringLiteral("completed")}, roadBound(120000)),
                 "the previewed clip did not download");
        QVERIFY(!completedFile(clipUrl(1), 3).isEmpty());

        m_display->click(m_app->at(railExplore.x(), railExplore.y()));
        QVERIFY(m_app->resize(wideWindow));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("explore-wide"));
        ROAD_STEP(searchFilterAndSearchAgain());
        ROAD_STEP(followAChannelFromItsPanel());

        // The Following tab holds the Following workspace.
        const QImage discover = windowPicture();
        QVERIFY(clickAndSettle(followingTab));
        QVERIFY2(windowPicture() != discover, "the Following tab changed nothing");
        saveShot(QStringLiteral("explore-following"));
    }
};

KORVEL_TEST_CLASS(ExploreRoadTest);

#include "tst_explore_road.moc"
