#include "catalog_ytdlp.h"
#include "road_database.h"
#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>

using namespace korvel::test;

namespace {

// A yt-dlp that answers YouTube's channel results page with "Road Channel"
// and that channel's pages with the local server's clips, newest first, one
// more for each line in the `published` file; every other run goes to the
// real one, so nothing leaves the machine. (No two slashes in a
// row inside the text: moc would read a comment there.)
QByteArray followingYtdlp(const QString& base, const QString& published) {
    return QStringLiteral(R"(#!/usr/bin/python3
import json, os, sys, time
args = sys.argv[1:]
channel = "UCroadchannel00000000001"
page = "https:" + "/" * 2 + "www.youtube.com/channel/" + channel
if any("sp=EgIQAg" in a for a in args):
    print(json.dumps({"_type": "playlist", "entries": [
        {"id": channel, "channel_id": channel, "title": "Road Channel", "channel": "Road Channel",
         "url": page, "ie_key": "YoutubeTab"}]}))
elif any(channel in a for a in args):
    try:
        count = 1 + len(open("%2").read().splitlines())
    except OSError:
        count = 1
    entries = [{"id": "roadclip%04d" % i, "title": "Road clip %d" % i, "url": "%1/road/clip-%d.mp4" % i,
                "duration": 3, "timestamp": int(time.time()) - 60 * (count - i)} for i in range(count, 0, -1)]
    print(json.dumps({"_type": "playlist", "id": channel, "channel_id": channel, "channel": "Road Channel",
                      "title": "Road Channel", "webpage_url": page, "entries": entries}))
else:
    os.execv("/usr/bin/yt-dlp", ["/usr/bin/yt-dlp"] + args)
)").arg(base, published).toUtf8();
}

} // namespace

// A person on a fresh Dunvale home opens Following from the rail, finds a
// channel through the search sheet, follows it and finds it listed.
class FollowingRoadTest : public RoadFixture {
    Q_OBJECT

    // Dunvale's rail entry "Following", and the toolbar's "Follow source"
    // at the content's top left.
    static constexpr QPoint railFollowing{100, 84};
    static constexpr QPoint followSource{300, 72};
    // The first result row's follow button, at its trailing end.
    static constexpr QPoint firstFollow{890, 264};
    // The toolbar's "Check now".
    static constexpr QPoint checkNow{928, 72};

    QString publishedFile() const { return m_work.filePath(QStringLiteral("published")); }
    void publish() {
        QFile file(publishedFile());
        QVERIFY(file.open(QIODevice::Append) && file.write("clip\n") == 5);
    }
    qint64 discoveredUploads() const {
        return countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM subscription_discovered_items");
    }

    // The barrier under a dialog dims the content beyond the sheet; the
    // fixture's own test looks at the rail, which Dunvale draws dark.
    bool sheetShowing() const {
        const QImage picture = windowPicture();
        return !picture.isNull() && qGray(picture.pixel(1100, 650)) < 200;
    }

    qint64 followedSources() const {
        return countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM subscribed_channels");
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        serveMadeClip("/road/clip-[0-9]+.mp4", 3);
        if (QTest::currentTestFailed())
            return;
        m_server.start();
        QVERIFY2(replaceCatalogYtdlp(m_catalog, followingYtdlp(m_server.baseUrl(), publishedFile())), "the catalog took no yt-dlp");
    }
    void cleanup() {
        finishRoad();
        stopApp();
    }

    void findFollowAndSeeTheSource() {
        m_home->reset();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_TEST_BRAND"), QStringLiteral("dunvale"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        saveShot(QStringLiteral("following-home"));
        QVERIFY(clickAndSettle(railFollowing));
        saveShot(QStringLiteral("following-empty"));
        const QImage empty = windowPicture();

        m_display->click(m_app->at(followSource.x(), followSource.y()));
        QVERIFY2(QTest::qWaitFor([&] { return sheetShowing(); }, roadBound(20000)), "Follow source opened no sheet");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        m_display->type(QStringLiteral("road channel"));
        m_display->key(QStringLiteral("Return"));
        const QImage searching = windowPicture();
        QTest::qWaitFor([&] { return windowPicture() != searching; }, roadBound(2000));
        QVERIFY2(QTest::qWaitFor([&] { return pictureSettled([this] { return windowPicture(); }); }, roadBound(60000)),
                 "the sheet never settled on its results");
        saveShot(QStringLiteral("following-sheet-results"));

        m_display->click(m_app->at(firstFollow.x(), firstFollow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return followedSources() == 1; }, roadBound(60000)),
                 "following stored no source");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("following-followed"));
        // A second press on the same row follows nothing more.
        m_display->click(m_app->at(firstFollow.x(), firstFollow.y()));
        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return !sheetShowing(); }, roadBound(15000)), "Escape left the sheet open");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("following-listed"));
        QCOMPARE(followedSources(), 1);
        QCOMPARE(countRows(m_home->databaseFile(),
                           "SELECT COUNT(*) FROM subscribed_channels WHERE channel_id = 'UCroadchannel00000000001'"),
                 1);
        QVERIFY2(windowPicture() != empty, "the followed source is not listed");

        // Two new uploads, and "Check now" finds them beside the first.
        ROAD_STEP(publish());
        ROAD_STEP(publish());
        m_display->click(m_app->at(checkNow.x(), checkNow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return discoveredUploads() == 3; }, roadBound(60000)),
                 qPrintable(QStringLiteral("uploads found: ") + QString::number(discoveredUploads())));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("following-new-uploads"));
    }
};

KORVEL_TEST_CLASS(FollowingRoadTest);

#include "tst_following_road.moc"
