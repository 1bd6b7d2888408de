#include "catalog_ytdlp.h"
#include "road_database.h"
#include "road_fixture.h"
#include "support/test_registry.h"

#include "support/fake_notification_server.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <csignal>

using namespace korvel::test;

namespace {

// A yt-dlp that answers YouTube's channel results page with "Road Channel"
// and that channel's pages with the local server's clips, newest first: the
// first from a day before, then one for each line of the `published` file,
// which holds its publish time. While the `hold` file is there, a clip's
// extraction waits for it to go. Every other run goes to the real one, so
// nothing leaves the machine. (No two slashes in a row inside the text: moc
// would read a comment there.)
QByteArray followingYtdlp(const QString& base, const QString& published, const QString& hold) {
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
        times = [int(line) for line in open("%2").read().split()]
    except OSError:
        times = []
    times = [int(time.time()) - 86400] + times
    entries = [{"id": "roadclip%04d" % i, "title": "Road clip %d" % i, "url": "%1/road/clip-%d.mp4" % i,
                "duration": 3, "timestamp": times[i - 1], "release_timestamp": times[i - 1]}
               for i in range(len(times), 0, -1)]
    print(json.dumps({"_type": "playlist", "id": channel, "channel_id": channel, "channel": "Road Channel",
                      "title": "Road Channel", "webpage_url": page, "entries": entries}))
else:
    if any("/road/clip-" in a for a in args):
        waited = 0
        while os.path.exists("%3") and waited < 3000:
            time.sleep(0.1)
            waited += 1
    os.execv("/usr/bin/yt-dlp", ["/usr/bin/yt-dlp"] + args)
)").arg(base, published, hold).toUtf8();
}

} // namespace

// A person on a fresh Dunvale home opens Following from the rail, finds a
// channel through the search sheet, follows it, finds its new uploads and
// downloads one; in the automatic mode the poller downloads a new upload
// alone, and the desktop's toast of it opens the source; an admission cut
// by a kill is offered again after the restart.
class FollowingRoadTest : public RoadFixture {
    Q_OBJECT

    // Dunvale's rail entries "Home" and "Following", and the toolbar's
    // "Follow source" at the content's top left, under the screen's search field.
    static constexpr QPoint railHome{100, 28};
    static constexpr QPoint railFollowing{100, 84};
    static constexpr QPoint followSource{300, 156};
    // The first result row's follow button, at its trailing end.
    static constexpr QPoint firstFollow{890, 264};
    // The toolbar's "Check now".
    static constexpr QPoint checkNow{928, 156};
    // The first source row's actions menu, and a blank point of that row.
    static constexpr QPoint sourceActions{512, 345};
    static constexpr QPoint sourceRowBlank{460, 310};
    // That menu's "Pause" (or "Resume") and "Watch settings".
    static constexpr QPoint pauseItem{530, 429};
    static constexpr QPoint watchSettingsItem{564, 469};
    // The watch settings' automatic mode.
    static constexpr QPoint autoDownloadCard{576, 436};
    // The download buttons of the feed's first and third rows.
    static constexpr QPoint firstDownload{1083, 303};
    static constexpr QPoint thirdDownload{1083, 529};
    // The root confirmation's "Use this folder", and a point of its blue fill.
    static constexpr QPoint useThisFolder{722, 448};
    static constexpr QPoint useThisFolderFill{662, 448};

    // Ostrane's rail entry "Explore", its screen's tab "Following", and
    // there the workspace's "Follow source", "Check now" and the feed's
    // first download, below the screen's search field and tabs.
    static constexpr QPoint ostraneExplore{82, 72};
    static constexpr QPoint ostraneFollowingTab{489, 146};
    static constexpr QPoint ostraneFollowSource{300, 220};
    static constexpr QPoint ostraneCheckNow{928, 220};
    static constexpr QPoint ostraneFirstDownload{1083, 367};

    FakeNotificationServer m_notifications;
    double m_clipSeconds = 0;

    QString publishedFile() const { return m_work.filePath(QStringLiteral("published")); }
    QString holdFile() const { return m_work.filePath(QStringLiteral("hold")); }
    QString clipUrl(int n) const { return m_server.baseUrl() + QStringLiteral("/road/clip-%1.mp4").arg(n); }
    // A new upload, published now.
    void publish() {
        QFile file(publishedFile());
        const QByteArray line = QByteArray::number(QDateTime::currentSecsSinceEpoch()) + '\n';
        QVERIFY(file.open(QIODevice::Append) && file.write(line) == line.size());
    }
    qint64 count(const QByteArray& sql) const { return countRows(m_home->databaseFile(), sql); }
    qint64 discoveredUploads() const { return count("SELECT COUNT(*) FROM subscription_discovered_items"); }
    qint64 followedSources() const { return count("SELECT COUNT(*) FROM subscribed_channels"); }
    // The upload of clip `n` in `state`, with `error` as its last admission error ('' for none).
    qint64 uploadIn(int n, const char* state, const char* error = "") const {
        return count(QByteArray("SELECT COUNT(*) FROM subscription_discovered_items WHERE remote_media_id = 'roadclip000")
                     + QByteArray::number(n) + "' AND admission_state = '" + state
                     + "' AND COALESCE(last_admission_error_code, '') = '" + error + "'");
    }

    // The barrier under a dialog dims the content beyond the sheet; the
    // fixture's own test looks at the rail, which Dunvale draws dark.
    bool sheetShowing() const {
        const QImage picture = windowPicture();
        return !picture.isNull() && qGray(picture.pixel(1100, 650)) < 200;
    }
    // The root confirmation's filled blue "Use this folder" is on the screen.
    bool useThisFolderShowing() const {
        const QImage picture = windowPicture();
        if (picture.isNull())
            return false;
        const QRgb at = picture.pixel(useThisFolderFill);
        return qBlue(at) > 150 && qRed(at) < 100;
    }
    // The first result row's follow button is drawn in the accent's fill
    // (looked at left of its label, clear of the letters and the edge).
    bool followButtonShown() const {
        const QImage picture = windowPicture();
        if (picture.isNull())
            return false;
        const QColor at = picture.pixelColor(firstFollow - QPoint(50, 18));
        return at.hsvSaturation() > 100 && at.value() > 60;
    }
    // The first source row is drawn selected: tinted with the accent.
    bool sourceSelected() const {
        const QImage picture = windowPicture();
        if (picture.isNull())
            return false;
        const QRgb at = picture.pixel(sourceRowBlank);
        return qBlue(at) - qRed(at) > 25;
    }
    // The watch settings' filled blue Save, found in its footer's column
    // from the bottom up, as the dialog's height follows its contents; null
    // when it is not there or not enabled.
    QPoint saveButton() const {
        const QImage picture = windowPicture();
        for (int y = picture.height() - 1; y > 150 && !picture.isNull(); --y) {
            const QRgb at = picture.pixel(850, y);
            if (qBlue(at) > 170 && qRed(at) < 80 && qGreen(at) < 120)
                return QPoint(850, y);
        }
        return {};
    }
    // A toast of the desktop whose title is `summary`; its server id, 0 while none came.
    uint toastTitled(const QString& summary) const {
        // The ids the server gave, as it gives them.
        uint next = 1;
        uint found = 0;
        for (const FakeNotificationServer::Call& call : m_notifications.calls) {
            const uint id = call.replacesId != 0 ? call.replacesId : next++;
            if (call.summary == summary)
                found = id;
        }
        return found;
    }
    // Finds "road channel" in the search sheet `followSource` opens and
    // follows it: the sheet closed again, the source stored once with its
    // first listing.
    void followRoadChannel(QPoint followSource, const char* shots) {
        const QString prefix = QString::fromLatin1(shots);
        m_display->click(m_app->at(followSource.x(), followSource.y()));
        QVERIFY2(QTest::qWaitFor([&] { return sheetShowing(); }, roadBound(20000)), "Follow source opened no sheet");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        m_display->type(QStringLiteral("road channel"));
        m_display->key(QStringLiteral("Return"));
        const QImage searching = windowPicture();
        // A quick search may be over before the first look: then nothing changes here.
        static_cast<void>(QTest::qWaitFor([&] { return windowPicture() != searching; }, roadBound(2000)));
        // The rows that stand in while the search runs are grey and still,
        // so a settled sheet alone can still be a loading one.
        QVERIFY2(QTest::qWaitFor([&] { return followButtonShown(); }, roadBound(60000)),
                 "the search listed no source to follow");
        QVERIFY2(QTest::qWaitFor([&] { return pictureSettled([this] { return windowPicture(); }); }, roadBound(60000)),
                 "the sheet never settled on its results");
        saveShot(prefix + QStringLiteral("-sheet-results"));

        m_display->click(m_app->at(firstFollow.x(), firstFollow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return followedSources() == 1; }, roadBound(60000)),
                 "following stored no source");
        // Its first listing is the baseline: what it lists counts as seen.
        QVERIFY2(QTest::qWaitFor([&] { return discoveredUploads() == 1; }, roadBound(60000)),
                 "the followed source's first listing stored nothing");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(prefix + QStringLiteral("-followed"));
        // A second press on the same row follows nothing more.
        m_display->click(m_app->at(firstFollow.x(), firstFollow.y()));
        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return !sheetShowing(); }, roadBound(15000)), "Escape left the sheet open");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(prefix + QStringLiteral("-listed"));
        QCOMPARE(followedSources(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM subscribed_channels WHERE channel_id = 'UCroadchannel00000000001'"), 1);
    }
    // Two new uploads: "Check now" finds them unread beside the first, and
    // the desktop hears of both in one toast.
    void checkForTwoUploads(QPoint checkNow, const char* shot) {
        const qsizetype toastsBefore = m_notifications.calls.size();
        ROAD_STEP(publish());
        ROAD_STEP(publish());
        m_display->click(m_app->at(checkNow.x(), checkNow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return discoveredUploads() == 3; }, roadBound(60000)),
                 qPrintable(QStringLiteral("uploads found: ") + QString::number(discoveredUploads())));
        QCOMPARE(count("SELECT COUNT(*) FROM subscription_discovered_items WHERE read_state = 'unread'"), 2);
        QVERIFY2(QTest::qWaitFor([&] {
                     const auto calls = m_notifications.calls.mid(toastsBefore);
                     return std::any_of(calls.cbegin(), calls.cend(), [](const FakeNotificationServer::Call& call) {
                         return call.summary == QStringLiteral("2 new uploads");
                     });
                 }, roadBound(30000)),
                 qPrintable(QStringLiteral("%1 toasts, none of two uploads").arg(m_notifications.calls.size())));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QString::fromLatin1(shot));
    }
    // The upload of clip `n` downloaded whole, admitted and seen.
    void expectDownloaded(int n) {
        QVERIFY2(waitForStatus(clipUrl(n), {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        QVERIFY2(!completedFile(clipUrl(n), m_clipSeconds).isEmpty(), "the upload was not downloaded whole");
        QVERIFY2(QTest::qWaitFor([&] { return uploadIn(n, "admitted") == 1; }, roadBound(30000)), "the upload was not admitted");
        QCOMPARE(count(QByteArray("SELECT COUNT(*) FROM subscription_discovered_items i JOIN downloads d ON d.id = i.download_id "
                                  "WHERE i.remote_media_id = 'roadclip000") + QByteArray::number(n)
                       + "' AND i.read_state = 'seen' AND d.status = 'completed'"),
                 1);
    }
    void startDunvale() {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_TEST_BRAND"), QStringLiteral("dunvale"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
    }
    void openFollowing() {
        QVERIFY(clickAndSettle(railFollowing));
    }
    // Opens the first source's actions menu and waits for it to hold still.
    void openSourceActions(const char* shot) {
        m_display->click(m_app->at(sourceActions.x(), sourceActions.y()));
        const auto menu = [this] { return windowPicture().copy(QRect(QPoint(240, 180), QSize(400, 400))); };
        const QImage closed = menu();
        QVERIFY2(QTest::qWaitFor([&] { return menu() != closed && pictureSettled(menu); }, roadBound(10000)),
                 "the source's actions menu did not open");
        saveShot(QString::fromLatin1(shot));
    }

    // On Following, the source's watch settings set to download
    // automatically: the poller downloads the next upload alone, and its
    // toast opens Following on the source.
    void letThePollerDownloadAlone() {
        ROAD_STEP(openSourceActions("following-source-menu"));
        m_display->click(m_app->at(watchSettingsItem.x(), watchSettingsItem.y()));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("following-watch-settings"));
        QVERIFY(clickAndSettle(autoDownloadCard));
        saveShot(QStringLiteral("following-watch-settings-automatic"));
        const QPoint save = saveButton();
        QVERIFY2(!save.isNull(), "the watch settings offer no enabled Save");
        m_display->click(m_app->at(save.x(), save.y()));
        QVERIFY2(QTest::qWaitFor([&] {
                     return count("SELECT COUNT(*) FROM subscribed_channels WHERE watch_mode = 'notifyAndAutoDownload'"
                                  " AND auto_download_lookback_hours = 24 AND auto_download_options_json IS NOT NULL") == 1;
                 }, roadBound(15000)),
                 "the automatic mode was not stored");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));

        // A new upload, and the source paused and resumed, which makes it
        // due at once rather than an hour after its last check: the poller's
        // next tick checks it and downloads the upload, and the tick after
        // tells the desktop of it.
        ROAD_STEP(publish());
        ROAD_STEP(openSourceActions("following-source-menu-again"));
        m_display->click(m_app->at(pauseItem.x(), pauseItem.y()));
        QVERIFY2(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM subscribed_channels WHERE is_paused = 1") == 1; },
                                 roadBound(15000)),
                 "Pause paused nothing");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        ROAD_STEP(openSourceActions("following-paused-menu"));
        m_display->click(m_app->at(pauseItem.x(), pauseItem.y()));
        QVERIFY2(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM subscribed_channels WHERE is_paused = 0") == 1; },
                                 roadBound(15000)),
                 "Resume resumed nothing");
        QCOMPARE(count("SELECT COUNT(*) FROM downloads"), 1);
        QVERIFY2(QTest::qWaitFor([&] { return discoveredUploads() == 4; }, roadBound(150000)),
                 "the poller found no new upload");
        QVERIFY2(waitForStatus(clipUrl(4), {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        QVERIFY2(!completedFile(clipUrl(4), m_clipSeconds).isEmpty(), "the upload was not downloaded whole");
        QCOMPARE(uploadIn(4, "admitted"), 1);
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("following-downloaded-alone"));

        // The toast of that one upload, pressed while Home shows, opens
        // Following on its source.
        QVERIFY2(QTest::qWaitFor([&] { return toastTitled(QStringLiteral("Road Channel")) != 0; }, roadBound(150000)),
                 qPrintable(QStringLiteral("%1 toasts, none of the new upload").arg(m_notifications.calls.size())));
        QVERIFY(clickAndSettle(railHome));
        QVERIFY(!sourceSelected());
        Q_EMIT m_notifications.ActionInvoked(toastTitled(QStringLiteral("Road Channel")), QStringLiteral("default"));
        QVERIFY2(QTest::qWaitFor([&] { return sourceSelected() && screenSettled(); }, roadBound(15000)),
                 "the toast did not open Following on its source");
        saveShot(QStringLiteral("following-toast-opened"));
    }

public:
    FollowingRoadTest() { m_toastCountdownAside = true; }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        QDBusConnection desktop = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("road-desktop"));
        QVERIFY2(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notifications,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals),
                 "the notification server could not be put on the bus");
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        m_clipSeconds = serveMadeClip("/road/clip-[0-9]+.mp4", 3);
        if (QTest::currentTestFailed())
            return;
        m_server.start();
        QVERIFY2(replaceCatalogYtdlp(m_catalog, followingYtdlp(m_server.baseUrl(), publishedFile(), holdFile())),
                 "the catalog took no yt-dlp");
    }
    void cleanup() {
        QFile::remove(holdFile());
        finishRoad();
        stopApp();
    }

    void findFollowAndDownloadByHandThenAlone() {
        m_home->reset();
        QFile::remove(publishedFile());
        ROAD_STEP(startDunvale());
        saveShot(QStringLiteral("following-home"));
        ROAD_STEP(openFollowing());
        saveShot(QStringLiteral("following-empty"));
        const QImage empty = windowPicture();

        ROAD_STEP(followRoadChannel(followSource, "following"));
        QVERIFY2(windowPicture() != empty, "the followed source is not listed");

        ROAD_STEP(checkForTwoUploads(checkNow, "following-new-uploads"));

        // The newest one downloaded from its row: the first download into
        // the library asks for its folder once, known by its own button
        // (Dunvale's dark rail reads as a dimmed window).
        m_display->click(m_app->at(firstDownload.x(), firstDownload.y()));
        QVERIFY2(QTest::qWaitFor([&] { return useThisFolderShowing(); }, roadBound(60000)), "no root confirmation came");
        const auto dialog = [this] { return windowPicture().copy(QRect(QPoint(336, 200), QSize(480, 320))); };
        QVERIFY(QTest::qWaitFor([&] { return pictureSettled(dialog); }, roadBound(10000)));
        saveShot(QStringLiteral("following-root-confirmation"));
        m_display->click(m_app->at(useThisFolder.x(), useThisFolder.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !useThisFolderShowing(); }, roadBound(15000)),
                 "the root confirmation stayed after its \"Use this folder\"");
        ROAD_STEP(expectDownloaded(3));
        ROAD_STEP(openFollowing());
        saveShot(QStringLiteral("following-downloaded"));
        // The same session goes on, its poller ticking at the period the
        // road's build lets it take.
        ROAD_STEP(letThePollerDownloadAlone());
    }

    // An admission the app was killed in fails as interrupted at the next
    // start, and its row downloads it when pressed again.
    void aKilledAdmissionIsOfferedAgain() {
        QVERIFY2(discoveredUploads() == 4, "the first step left no uploads");
        ROAD_STEP(startDunvale());
        ROAD_STEP(openFollowing());
        QFile hold(holdFile());
        QVERIFY(hold.open(QIODevice::WriteOnly));
        hold.close();
        m_display->click(m_app->at(thirdDownload.x(), thirdDownload.y()));
        QVERIFY2(QTest::qWaitFor([&] { return uploadIn(2, "admitting") == 1; }, roadBound(30000)),
                 "the upload's admission did not begin");
        saveShot(QStringLiteral("following-admitting"));
        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        QFile::remove(holdFile());
        QCOMPARE(uploadIn(2, "admitting"), 1);

        ROAD_STEP(startDunvale());
        QVERIFY2(QTest::qWaitFor([&] { return uploadIn(2, "failed", "interrupted") == 1; }, roadBound(30000)),
                 "the cut admission was not failed as interrupted");
        ROAD_STEP(openFollowing());
        saveShot(QStringLiteral("following-interrupted"));
        m_display->click(m_app->at(thirdDownload.x(), thirdDownload.y()));
        QVERIFY2(waitForStatus(clipUrl(2), {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        QVERIFY2(!completedFile(clipUrl(2), m_clipSeconds).isEmpty(), "the upload was not downloaded whole");
        QVERIFY2(QTest::qWaitFor([&] { return uploadIn(2, "admitted") == 1; }, roadBound(30000)), "the upload was not admitted");
    }

    // The same from Ostrane's Explore screen, on its Following tab: a
    // channel followed, its two new uploads found and the newest downloaded.
    void followAndDownloadFromOstranesFollowingTab() {
        m_home->reset();
        QFile::remove(publishedFile());
        // Explore's chart, country guess and suggestions stay on this machine.
        const QString local = m_server.baseUrl();
        ROAD_STEP(storePreferences(
            {{QStringLiteral("youtube_search_endpoints"),
              QStringLiteral(R"({"suggest":"%1","charts":"%1","trace":"%1"})").arg(local)}}));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_TEST_BRAND"), QStringLiteral("ostrane"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(clickAndSettle(ostraneExplore));
        const QImage discover = windowPicture();
        QVERIFY(clickAndSettle(ostraneFollowingTab));
        QVERIFY2(windowPicture() != discover, "the Following tab changed nothing");
        saveShot(QStringLiteral("ostrane-following-empty"));
        const QImage empty = windowPicture();

        ROAD_STEP(followRoadChannel(ostraneFollowSource, "ostrane-following"));
        QVERIFY2(windowPicture() != empty, "the followed source is not listed");
        ROAD_STEP(checkForTwoUploads(ostraneCheckNow, "ostrane-following-new-uploads"));
        m_display->click(m_app->at(ostraneFirstDownload.x(), ostraneFirstDownload.y()));
        ROAD_STEP(expectDownloaded(3));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("ostrane-following-downloaded"));
    }
};

KORVEL_TEST_CLASS(FollowingRoadTest);

#include "tst_following_road.moc"
