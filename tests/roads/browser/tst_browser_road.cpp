#include "road_fixture.h"
#include "support/test_registry.h"

#include <QColor>
#include <QMutex>
#include <QProcessEnvironment>
#include <httplib.h>

using namespace korvel::test;

// A person on a seasoned home opens the Browser from the rail and sees the
// new tab page, types the address of a page that plays a clip and reads a
// stream manifest, and sees both found on it. Downloading the clip from the
// panel completes a row whose file ffprobe reads, asked for as the page
// asked for it. The page's ad is hidden and its listed ad host is never
// asked, while its own pictures host is. Ctrl+F finds the page's text, the tab is still there after
// a visit to Home, and Ctrl+W closes it. A
// failed link's offer on the home screen opens its page in the Browser.
class BrowserRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720).
    static constexpr QPoint railBrowser{100, 234};
    static constexpr QPoint railHome{100, 138};
    static constexpr QPoint addressBar{600, 106};
    static constexpr QPoint mediaFound{1010, 106};
    static constexpr QPoint firstDownload{1080, 266};
    // The agent page's own button, at the page's top left.
    static constexpr QPoint pageButton{400, 200};
    // The application's agent's button on a watch page, at the page's top right.
    static constexpr QPoint agentButton{1075, 224};
    static constexpr QPoint sniffClose{1120, 164};
    // The home header's download button, which offers the browser after a failed analysis.
    static constexpr QPoint headerButton{810, 140};

    QMutex m_lock;
    QStringList m_requests;
    double m_seconds = 0;

    bool requested(const QString& line)
    {
        const QMutexLocker locker(&m_lock);
        return m_requests.contains(line);
    }
    QString requests()
    {
        const QMutexLocker locker(&m_lock);
        return m_requests.join(QLatin1Char('\n'));
    }
    bool settle() { return QTest::qWaitFor([&] { return screenSettled(); }, roadBound(20000)); }

    // "Ask each time" on, the agent page open: its script's presses of its
    // own button, all done, opened nothing.
    void openAgentPageAskingEachTime()
    {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(storePreferences({{QStringLiteral("use_manual_mode"), true}}));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(settle());
        QVERIFY(clickAndSettle(m_app->at(railBrowser.x(), railBrowser.y())));
        m_display->click(m_app->at(addressBar.x(), addressBar.y()));
        m_display->type(localHost() + QStringLiteral("/agent"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return requested(QStringLiteral("page /clip.mp4 <- ") + localHost() +
                                                        QStringLiteral("/agent")); },
                                 roadBound(60000)),
                 qPrintable(requests()));
        QVERIFY2(QTest::qWaitFor([&] { return requested(QStringLiteral("page /agent-done <- ") + localHost() +
                                                        QStringLiteral("/agent")); },
                                 roadBound(30000)),
                 qPrintable(requests()));
        QVERIFY(settle());
        QVERIFY2(!modalShowing(), "the page's own script opened the sheet");
    }
    QString localHost() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }

private Q_SLOTS:
    void initTestCase()
    {
        ROAD_STEP(prepareSuite());
        m_server.server().set_logger([this](const httplib::Request& request, const httplib::Response&) {
            const QMutexLocker locker(&m_lock);
            // The web engine names itself in its user agent; the downloader does not.
            const bool engine = request.get_header_value("User-Agent").find("QtWebEngine") != std::string::npos;
            m_requests.append(QString::fromStdString((engine ? "page " : "tool ") + request.path + " <- " +
                                                     request.get_header_value("Referer")));
        });
        std::string needles;
        for (int i = 0; i < 12; ++i)
            needles += "<p>a needle in the hay</p>";
        const std::string page = "<!DOCTYPE html><html><head><title>Clips</title></head><body>"
                                 "<video id=\"clip\" src=\"/clip.mp4\" muted preload=\"auto\"></video>"
                                 "<ins class=\"adsbygoogle\" style=\"display:block;height:120px;background:#12ab34\">"
                                 "</ins><img src=\"http://pictures.test/own.gif\">"
                                 "<img src=\"http://ads.doubleclick.net/banner.gif\">" +
                                 needles +
                                 "<script>document.getElementById('clip').addEventListener('loadedmetadata',"
                                 " () => fetch('/master.m3u8'));</script></body></html>";
        m_server.server().Get("/clips", [page](const httplib::Request&, httplib::Response& response) {
            response.set_content(page, "text/html");
        });
        // A page whose own script presses its download button every half
        // second for five seconds, in its first three seconds and after, and
        // the person presses it later: the stand-in for the page agent fires
        // the agent's event from the page's world either way.
        const std::string agent =
            "<!DOCTYPE html><html><head><title>Agent</title></head><body>"
            "<video src=\"/clip.mp4\" muted preload=\"auto\"></video>"
            "<button id=\"options\" style=\"position:fixed;left:0;top:0;width:400px;height:120px\" onclick=\""
            "document.dispatchEvent(new CustomEvent('__korvel_inapp_download_request', {detail: JSON.stringify("
            "{requestId: '6a1e2b3c-4d5e-4f60-8a7b-9c0d1e2f3a4b', type: 'open-download-options', payload: {}})}))\">"
            "Download</button><script>"
            "const offer = () => document.dispatchEvent(new CustomEvent('__dunvale_media_agent_offer'));"
            "offer(); document.addEventListener('__dunvale_media_host_ready', offer);"
            "let presses = 0; const pressing = setInterval(() => {"
            " document.getElementById('options').click();"
            " if (++presses === 10) { clearInterval(pressing); fetch('/agent-done'); } }, 500);</script></body></html>";
        m_server.server().Get("/agent", [agent](const httplib::Request&, httplib::Response& response) {
            response.set_content(agent, "text/html");
        });
        // A watch page of the video site, served here under its own name.
        m_server.server().Get("/watch", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!DOCTYPE html><html><head><title>Watch</title></head><body>"
                                 "<video src=\"/clip.mp4\" muted preload=\"auto\"></video></body></html>",
                                 "text/html");
        });
        m_server.server().Get("/agent-done", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("done", "text/plain");
        });
        m_server.server().Get("/gone/.*", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html><body><h1>Not here any more</h1></body></html>", "text/html");
        });
        m_server.server().Get("/master.m3u8", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow.m3u8\n",
                                 "application/vnd.apple.mpegurl");
        });
        m_seconds = serveMadeClip("/clip\\.mp4", 3);
        QVERIFY(m_seconds > 0);
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aPagesMediaDownloadsAndItsTabCloses()
    {
        ROAD_STEP(useSeasonedHome());
        // A listed ad host and the page's own pictures host both lead to the road's server.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                           QStringLiteral("--host-resolver-rules=\"MAP ads.doubleclick.net 127.0.0.1:%1, "
                                          "MAP pictures.test 127.0.0.1:%1\"")
                               .arg(m_server.port()));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(settle());
        QVERIFY(clickAndSettle(m_app->at(railBrowser.x(), railBrowser.y())));
        QVERIFY(settle());
        saveShot(QStringLiteral("browser-new-tab"));

        // The address without a scheme: https first, then http, not secure.
        const QString host = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
        m_display->click(m_app->at(addressBar.x(), addressBar.y()));
        m_display->type(host + QStringLiteral("/clips"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return requested(QStringLiteral("page /master.m3u8 <- http://") + host +
                                                        QStringLiteral("/clips")); },
                                 roadBound(60000)),
                 qPrintable(requests()));
        // Another site is told only the page's origin.
        QVERIFY2(QTest::qWaitFor([&] { return requested(QStringLiteral("page /own.gif <- http://") + host +
                                                        QStringLiteral("/")); },
                                 roadBound(30000)),
                 qPrintable(requests()));
        QVERIFY(settle());
        saveShot(QStringLiteral("browser-page"));
        const QImage shown = windowPicture();
        bool adShown = false;
        for (int y = 0; y < shown.height() && !adShown; y += 4) {
            for (int x = 0; x < shown.width() && !adShown; x += 4)
                adShown = shown.pixelColor(x, y) == QColor(0x12, 0xab, 0x34);
        }
        QVERIFY2(!adShown, "the page's ad is shown");

        QVERIFY(clickAndSettle(m_app->at(mediaFound.x(), mediaFound.y())));
        saveShot(QStringLiteral("browser-media-found"));
        const QString clip = QStringLiteral("http://") + host + QStringLiteral("/clip.mp4");
        m_display->click(m_app->at(firstDownload.x(), firstDownload.y()));
        QVERIFY2(waitForStatus(clip, {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        const QString file = completedFile(clip, m_seconds);
        QVERIFY2(!file.isEmpty(), qPrintable(describe(rows())));
        QVERIFY2(durationOf(file) > m_seconds - 1, qPrintable(file));
        // The clip was asked for as the page asked for it.
        QVERIFY2(requested(QStringLiteral("tool /clip.mp4 <- http://") + host + QStringLiteral("/clips")),
                 qPrintable(requests()));
        saveShot(QStringLiteral("browser-downloaded"));
        QVERIFY2(!requests().contains(QStringLiteral("/banner.gif")), qPrintable(requests()));

        m_display->key(QStringLiteral("ctrl+f"));
        QVERIFY(settle());
        m_display->type(QStringLiteral("needle"));
        QVERIFY(settle());
        saveShot(QStringLiteral("browser-find"));

        // Leaving the Browser and coming back finds the tab as it was.
        m_display->key(QStringLiteral("Escape"));
        QVERIFY(settle());
        // The tab strip and the address bar: the rail shows where the pointer
        // is, and the page draws its selection by the window's focus.
        const QRect browserArea(240, 40, 912, 92);
        const QImage kept = windowPicture().copy(browserArea);
        QVERIFY(clickAndSettle(m_app->at(railHome.x(), railHome.y())));
        QVERIFY(clickAndSettle(m_app->at(railBrowser.x(), railBrowser.y())));
        QVERIFY(settle());
        QVERIFY2(windowPicture().copy(browserArea) == kept, "the tab did not survive leaving the Browser");

        const QImage before = windowPicture();
        m_display->key(QStringLiteral("ctrl+w"));
        QVERIFY(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(20000)));
        saveShot(QStringLiteral("browser-tab-closed"));
    }

    // Download in the media panel opens the quick download sheet and starts nothing.
    void askingEachTimeTheMediaPanelOpensTheQuickSheet()
    {
        ROAD_STEP(openAgentPageAskingEachTime());
        QVERIFY(clickAndSettle(m_app->at(mediaFound.x(), mediaFound.y())));
        m_display->click(m_app->at(firstDownload.x(), firstDownload.y()));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(90000)), "Download opened no sheet");
        QVERIFY(settle());
        saveShot(QStringLiteral("browser-manual-sheet"));
        QVERIFY2(rows().isEmpty(), qPrintable(describe(rows())));
    }

    // The page's own button, pressed by the person, opens the sheet for the page.
    void thePagesButtonOpensTheSheetOnAPersonsPress()
    {
        ROAD_STEP(openAgentPageAskingEachTime());
        m_display->click(m_app->at(pageButton.x(), pageButton.y()));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(90000)),
                 "the page's button opened no sheet");
        QVERIFY(settle());
        saveShot(QStringLiteral("browser-page-button-sheet"));
        QVERIFY2(rows().isEmpty(), qPrintable(describe(rows())));
    }

    // On a watch page of the video site the application's own agent shows
    // its button beside the page's media; the person's press of it takes the
    // page down the home screen's road.
    void aWatchPageOffersTheAgentsButton()
    {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(storePreferences({{QStringLiteral("use_manual_mode"), true}}));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                           QStringLiteral("--host-resolver-rules=\"MAP www.youtube.com 127.0.0.1:%1\"")
                               .arg(m_server.port()));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(settle());
        QVERIFY(clickAndSettle(m_app->at(railBrowser.x(), railBrowser.y())));
        m_display->click(m_app->at(addressBar.x(), addressBar.y()));
        m_display->type(QStringLiteral("www.youtube.com/watch?v=abcdefghijk"));
        m_display->key(QStringLiteral("Return"));
        const QString page = QStringLiteral("http://www.youtube.com/watch?v=abcdefghijk");
        QVERIFY2(QTest::qWaitFor([&] { return requested(QStringLiteral("page /clip.mp4 <- ") + page); },
                                 roadBound(60000)),
                 qPrintable(requests()));
        QVERIFY(settle());
        saveShot(QStringLiteral("browser-agent-button"));
        QVERIFY(clickAndSettle(m_app->at(mediaFound.x(), mediaFound.y())));
        saveShot(QStringLiteral("browser-agent-media"));
        QVERIFY(clickAndSettle(m_app->at(sniffClose.x(), sniffClose.y())));
        // The video site itself is out of reach here: the sheet's analysis
        // of the page is what the press leads to.
        m_display->click(m_app->at(agentButton.x(), agentButton.y()));
        QVERIFY2(waitForLogLine(QRegularExpression(QStringLiteral("\\[youtube\\] abcdefghijk")), roadBound(90000)),
                 "the agent's button led nowhere");
        QVERIFY(settle());
        saveShot(QStringLiteral("browser-agent-pressed"));
    }

    // A link whose page is gone: the header's button offers the browser,
    // which opens on that page.
    void aFailedLinksBrowserOfferOpensItsPage()
    {
        const QString url = m_server.baseUrl() + QStringLiteral("/gone/page");
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(pasteIntoUrlField(url));
        m_display->key(QStringLiteral("Return"));
        QVERIFY(waitForStatus(url, {QStringLiteral("failed")}, roadBound(90000)));
        QVERIFY(settle());
        saveShot(QStringLiteral("browser-offered"));
        m_display->click(m_app->at(headerButton.x(), headerButton.y()));
        QVERIFY2(QTest::qWaitFor([&] { return requested(QStringLiteral("page /gone/page <- ")); }, roadBound(60000)),
                 qPrintable(requests()));
        QVERIFY(settle());
        saveShot(QStringLiteral("browser-opened-from-home"));
    }
};

KORVEL_TEST_CLASS(BrowserRoadTest);

#include "tst_browser_road.moc"
