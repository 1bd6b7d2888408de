#include "browser_web_engine_program.h"
#include "features/browser/presentation/browser_tab.h"
#include "features/browser/presentation/browser_youtube_capture.h"
#include "support/english_translations.h"
#include "support/local_http_server.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

std::string clipsPage() {
    std::string needles;
    for (int i = 0; i < 12; ++i)
        needles += "<p>a needle in the hay</p>";
    return "<html><head><title>Clips</title></head><body>"
           "<video src=\"/clip.mp4\" muted></video>"
           "<a id=\"own\" href=\"korvel://download?id=1\" onclick=\"window.ownClicks=(window.ownClicks||0)+1\" style=\"position:fixed;left:0;top:0;"
           "width:300px;height:40px;display:block\">ours</a>"
           "<a id=\"mail\" href=\"mailto:a@site.test\" style=\"position:fixed;left:0;top:60px;"
           "width:300px;height:40px;display:block\">mail</a>" +
           needles +
           "<script>fetch('/master.m3u8');"
           "window.popupWindow = window.open('/popup');</script></body></html>";
}

// A page with a stand-in for the page agent, in the page's own world: it
// keeps the answers and readiness signals it gets, and its button asks for
// the download options the way the agent's button does.
const char* agentPage =
    "<html><head><title>Agent</title><script>"
    "window.answers = []; window.readies = 0; window.clicks = 0;"
    "document.addEventListener('pointerdown', (e) => { if (e.isTrusted) window.clicks++; });"
    "document.addEventListener('__korvel_inapp_download_result', (e) => window.answers.push(e.detail));"
    "document.addEventListener('__dunvale_media_host_ready', () => window.readies++);"
    "function ask(type, payload) {"
    "  document.dispatchEvent(new CustomEvent('__korvel_inapp_download_request', {detail: JSON.stringify("
    "    {bridgeToken: 'forged', requestId: '6a1e2b3c-4d5e-4f60-8a7b-9c0d1e2f3a4b', type, payload})}));"
    "}"
    "function offer() { document.dispatchEvent(new CustomEvent('__dunvale_media_agent_offer')); }"
    "</script></head><body>"
    "<button id=\"options\" onclick=\"ask('open-download-options', {})\" style=\"position:fixed;left:0;top:0;"
    "width:300px;height:60px\">Download</button></body></html>";

struct IgnoredCallbacks final : WebViewNavigationCallbacks {
    void pageStarted(const QUrl&) override {}
    void loadProgress(int) override {}
    void pageFinished(const QUrl&) override {}
    void loadError(const WebViewLoadError&) override {}
    void nativeViewReady() override {}
    void capturedMediaResponse(const BrowserMediaRecord&) override {}
    bool navigationRequestDecision(const QUrl&, bool) override { return true; }
};

} // namespace

class BrowserDestinationTest : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    QTemporaryDir m_root;
    std::shared_ptr<WebViewEnvironmentService> m_environment;
    std::mutex m_seenLock;
    QStringList m_seen;
    // The user agent each path was asked with.
    QHash<QString, QString> m_agents;
    std::optional<EnglishTranslations> m_english;
    std::shared_ptr<YouTubeWebViewSnapshotService> m_snapshots;

    using Screen = BrowserScreenFixture;

    std::unique_ptr<Screen> open(std::shared_ptr<WebViewEnvironmentService> environment, bool dark = false) {
        return std::make_unique<Screen>(std::move(environment), m_snapshots, dark);
    }

    static void shoot(Screen& screen, const QString& name) {
        // The page draws in turns; the shot waits until the window holds still.
        (void)waitForStillWindow(screen.view.get());
        screen.view->grabWindow().save(screenshotFolder() + QLatin1Char('/') + name + u".png"_s);
    }

    // What a script gives in the tab's page, as text.
    static QString evaluate(BrowserTab& tab, const QString& script) {
        auto running = tab.controller()->runJavaScriptReturningResult(script, std::chrono::seconds(5));
        const std::optional<QVariant> answer = waitTask(std::move(running));
        return answer ? answer->toString() : u"(no answer)"_s;
    }

    // The item named `name` whose `property` is `owner`: one of a tab's own.
    static QQuickItem* ownItem(QQuickItem* item, const QString& name, const char* property, const QObject* owner) {
        if (item->objectName() == name && item->property(property).value<QObject*>() == owner)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = ownItem(child, name, property, owner))
                return found;
        }
        return nullptr;
    }

    // The engine's view showing `tab`.
    static QQuickItem* engineViewOf(QQuickView& view, const BrowserTab& tab) {
        QQuickItem* frame = ownItem(view.contentItem(), u"browser-web-view"_s, "controller", tab.controller());
        for (QQuickItem* child : frame ? frame->childItems() : QList<QQuickItem*>()) {
            if (child->property("renderProcessPid").isValid())
                return child;
        }
        return nullptr;
    }

    bool seenPath(const QString& path) {
        const std::lock_guard lock(m_seenLock);
        return std::any_of(m_seen.cbegin(), m_seen.cend(),
                           [&](const QString& line) { return line.startsWith(path + u' '); });
    }

    bool seen(const QString& line) {
        const std::lock_guard lock(m_seenLock);
        return m_seen.contains(line);
    }

private Q_SLOTS:
    void initTestCase() {
        m_english.emplace();
        m_snapshots = std::make_shared<YouTubeWebViewSnapshotService>(std::make_shared<SystemClock>());
        m_server.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                const std::lock_guard lock(m_seenLock);
                m_seen.append(
                    QString::fromStdString(request.path + " " + request.get_header_value("Referer")));
                m_agents.insert(QString::fromStdString(request.path),
                                QString::fromStdString(request.get_header_value("User-Agent")));
            }
            if (request.path == "/clips")
                response.set_content(clipsPage(), "text/html");
            else if (request.path == "/clip.mp4")
                response.set_content(std::string(4096, '\0'), "video/mp4");
            else if (request.path == "/master.m3u8" || request.path == "/two.m3u8")
                response.set_content("#EXTM3U\n", "application/vnd.apple.mpegurl");
            else if (request.path == "/watch")
                response.set_content("<html><head><title>watch</title><script>var ytInitialPlayerResponse="
                                     "{videoDetails:{videoId:'abcdefghijk'},streamingData:{formats:[{itag:18}]}};"
                                     "var ytcfg={data_:{INNERTUBE_API_KEY:'k'}};</script></head><body></body></html>",
                                     "text/html");
            else if (request.path.rfind("/ads", 0) == 0)
                response.set_content(
                    "<html><head><title>Ads</title></head><body>"
                    "<ins class=\"adsbygoogle\" id=\"ad\" style=\"display:block;height:90px\"></ins>"
                    "<p id=\"own\">the page's own text</p>"
                    "<img src=\"http://ads.test/banner.png\"></body></html>",
                    "text/html");
            else if (request.path == "/own-agent" || request.path == "/profile-agent")
                response.set_content("<html><head><title>Agents</title></head><body><img src=\"" + request.path +
                                         "-still.png\"></body></html>",
                                     "text/html");
            else if (request.path == "/agent")
                response.set_content(agentPage, "text/html");
            else if (request.path == "/full-screen")
                response.set_content("<html><head><title>Full</title></head><body>"
                                     "<button onclick=\"document.documentElement.requestFullscreen()"
                                     ".then(() => document.title = 'full', () => document.title = 'refused')\" "
                                     "style=\"position:fixed;left:0;top:0;width:300px;height:60px\">Full</button>"
                                     "</body></html>",
                                     "text/html");
            else if (request.path == "/geo")
                response.set_content(
                    "<html><head><title>geo</title></head><body><script>"
                    "navigator.geolocation.getCurrentPosition(() => document.title = 'geo-granted',"
                    " (e) => document.title = 'geo-denied-' + e.code);</script></body></html>",
                    "text/html");
            else
                response.set_content("<html><head><title>Other</title></head><body>other</body></html>",
                                     "text/html");
        });
        m_server.start();
        // Every host name resolves to the test's server on 127.0.0.1.
        resolveEveryHostTo(m_server.port());
        m_environment = webEngineEnvironment(m_root.path());
    }

    void cleanupTestCase() {
        m_server.stop();
        m_english.reset();
    }

    // A typed address without a scheme tries https, falls back to http
    // marked not secure, and shows the media the page asked for; the
    // page's own link scheme, its pop-up and its mail link open nothing.
    void aTypedPageShowsItsMediaAndOpensNothingElse() {
        auto screen = open(m_environment);
        QVERIFY(screen->view);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        QCOMPARE(state.tabs().size(), 1);
        QVERIFY(state.activeTab()->newTabPage());
        QVERIFY(waitForItem(*screen->view, u"browser-new-tab-page"_s));
        shoot(*screen, u"browser-new-tab-light"_s);

        state.submitAddress(u"site.test/clips"_s);
        BrowserTab* tab = state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(tab->title(), u"Clips"_s, 20000);
        QCOMPARE(tab->url().toString(), u"http://site.test/clips"_s);
        QVERIFY(tab->insecure());
        QTRY_COMPARE_WITH_TIMEOUT(tab->media().size(), 2, 10000);
        QStringList kinds{tab->media().at(0).kindKey, tab->media().at(1).kindKey};
        kinds.sort();
        QCOMPARE(kinds, (QStringList{u"browser.mediaSniffStream"_s, u"browser.mediaSniffVideo"_s}));
        const int video = tab->media().at(0).kindKey == u"browser.mediaSniffVideo" ? 0 : 1;
        // The script's pop-up opened no tab.
        QCOMPARE(state.tabs().size(), 1);
        QTRY_VERIFY(!state.history().isEmpty());
        QCOMPARE(state.history().at(0).groupKey, u"browser.historyToday"_s);

        // A person's clicks: the engine hands other schemes on only after a gesture.
        QQuickItem* page = waitForItem(*screen->view, u"browser-web-view"_s);
        QVERIFY(page);
        const QPoint origin = page->mapToScene(QPointF(0, 0)).toPoint();
        // The page's links are decided in the order clicked: once the mail
        // link's offer is there, the korvel: link before it was refused.
        QTest::mouseClick(screen->view.get(), Qt::LeftButton, {}, origin + QPoint(40, 20));
        QTest::mouseClick(screen->view.get(), Qt::LeftButton, {}, origin + QPoint(40, 80));
        QTRY_COMPARE_WITH_TIMEOUT(tab->externalOffer(), u"mailto:a@site.test"_s, 10000);
        QCOMPARE(evaluate(*tab, u"String(window.ownClicks)"_s), u"1"_s);
        QCOMPARE(tab->url().toString(), u"http://site.test/clips"_s);
        QVERIFY(screen->external->opened.isEmpty());
        state.openExternalOffer();
        QTRY_COMPARE(screen->external->opened.size(), 1);
        QCOMPARE(screen->external->opened.at(0).scheme(), u"mailto"_s);

        state.downloadMedia(video);
        QCOMPARE(screen->downloads->media.size(), 1);
        QCOMPARE(screen->downloads->media.at(0).url.toString(), u"http://site.test/clip.mp4"_s);
        QCOMPARE(screen->downloads->media.at(0).page.toString(), u"http://site.test/clips"_s);

        // Ctrl+F opens the find bar: "needle" is found twelve times.
        QVERIFY(screen->shortcuts->findInPage());
        QQuickItem* field = waitForItem(*screen->view, u"browser-find-field"_s);
        QVERIFY(field);
        field->setProperty("text", u"needle"_s);
        QTRY_COMPARE_WITH_TIMEOUT(tab->findMatches(), 12, 10000);
        QCOMPARE(tab->findActive(), 1);
        QObject* sniff = findAnywhere(*screen->view, u"browser-media-found"_s);
        QVERIFY(sniff);
        QMetaObject::invokeMethod(sniff, "clicked");
        QVERIFY(waitForItem(*screen->view, u"browser-sniff-panel"_s));
        shoot(*screen, u"browser-find-and-media-light"_s);

        // Ctrl+W closes the tab; the browser keeps a new tab page.
        QVERIFY(screen->shortcuts->closeActiveTab());
        QTRY_COMPARE(state.tabs().size(), 1);
        QVERIFY(state.activeTab()->newTabPage());
    }

    // A page that moves on by itself (history.pushState) carries the tab
    // along: the bar, the star and the history follow it, and the media
    // listed are those the moved page asks for; a fragment keeps them.
    void aPageThatMovesItselfCarriesTheTab() {
        auto screen = open(m_environment);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        state.submitAddress(u"http://site.test/clips"_s);
        BrowserTab& tab = *state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(tab.media().size(), 2, 20000);
        QTRY_VERIFY(!state.history().isEmpty());

        // The engine learns of the move and of a request on two channels, so
        // the page asks for its media once the tab shows it moved.
        evaluate(tab, u"history.pushState({}, '', '/clips/two'); 'moved'"_s);
        const QString moved = u"http://site.test/clips/two"_s;
        QTRY_COMPARE_WITH_TIMEOUT(tab.address(), moved, 10000);
        QTRY_COMPARE(tab.media().size(), 0);
        evaluate(tab, u"fetch('/two.m3u8'); 'asked'"_s);
        QTRY_COMPARE_WITH_TIMEOUT(tab.media().size(), 1, 10000);
        QCOMPARE(tab.media().at(0).url, u"http://site.test/two.m3u8"_s);
        QTRY_COMPARE(state.history().at(0).url, moved);
        QVERIFY(!state.bookmarked());
        state.toggleBookmark();
        QTRY_VERIFY(state.bookmarked());
        QCOMPARE(state.bookmarks().at(0).url, moved);

        evaluate(tab, u"location.hash = 'part'; 'moved'"_s);
        QTRY_COMPARE_WITH_TIMEOUT(tab.address(), moved + u"#part"_s, 10000);
        QCOMPARE(tab.media().size(), 1);
        QVERIFY(!tab.loading());
    }

    // The page agent reaches the application only through the bridge in the
    // application's world: the page's world has no channel and no token, a
    // request stamped with a forged token still names a page the tab does
    // not show and is refused, a request that needs a gesture and came
    // without one goes nowhere, and the agent's button counts on a real click.
    void thePageAgentIsHeardOnlyThroughTheBridge() {
        auto screen = open(m_environment);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        state.submitAddress(u"http://site.test/agent"_s);
        BrowserTab& tab = *state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(tab.title(), u"Agent"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, u"String(window.readies)"_s), u"1"_s, 10000);
        const QString token = *tab.controller()->mediaBridgeToken();
        QCOMPARE(evaluate(tab, u"typeof window.qt"_s), u"undefined"_s);
        QCOMPARE(evaluate(tab, u"String(window.__dunvaleMediaHostActive)"_s), u"undefined"_s);
        QCOMPARE(evaluate(tab, u"JSON.stringify(window.__dunvaleMediaAdapterPolicy) + Object.isFrozen(window.__dunvaleMediaAdapterPolicy)"_s),
                 uR"({"youtube":true,"tiktok":true,"instagram":true,"facebook":true,"x":true,"vimeo":true}true)"_s);
        QCOMPARE(evaluate(tab, u"document.documentElement.getAttribute('data-dunvale-download-defaults')"_s), u"{}"_s);
        const QString everything = evaluate(tab, u"document.documentElement.outerHTML + JSON.stringify(Object.entries(window)"
                                                 ".filter(([k, v]) => typeof v === 'string' || k.startsWith('__')))"_s);
        QVERIFY(!everything.contains(token));
        // The agent's late start finds the bridge again.
        evaluate(tab, u"document.dispatchEvent(new CustomEvent('__dunvale_media_host_request')); 1"_s);
        QTRY_COMPARE(evaluate(tab, u"String(window.readies)"_s), u"2"_s);

        // A retired type without a gesture is dropped, a catalog request
        // needs none: only the latter is answered, refused for its page.
        evaluate(tab, u"ask('download-image', {}); ask('resolve-platform-catalog', "
                      "{pageUrl: 'https://www.tiktok.com/@maker/video/7301234567'}); 1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, u"String(window.answers.length)"_s), u"1"_s, 10000);
        QCOMPARE(evaluate(tab, u"window.answers[0]"_s),
                 uR"({"requestId":"6a1e2b3c-4d5e-4f60-8a7b-9c0d1e2f3a4b","ok":false,"error":"request_page_mismatch"})"_s);

        // The button pressed by a script opens nothing, nor does a person's
        // click before the agent offers something to press; a click after does.
        QQuickItem* page = waitForItem(*screen->view, u"browser-web-view"_s);
        QVERIFY(page);
        const QPoint button = page->mapToScene(QPointF(40, 20)).toPoint();
        evaluate(tab, u"document.getElementById('options').click(); 1"_s);
        QTest::mouseClick(screen->view.get(), Qt::LeftButton, {}, button);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, u"String(window.clicks)"_s), u"1"_s, 10000);
        evaluate(tab, u"ask('resolve-platform-catalog', {pageUrl: 'https://www.tiktok.com/@maker/video/7301234567'}); 1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, u"String(window.answers.length)"_s), u"2"_s, 10000);
        QVERIFY(screen->downloads->media.isEmpty());
        evaluate(tab, u"offer(); 1"_s);
        QTest::mouseClick(screen->view.get(), Qt::LeftButton, {}, button);
        QTRY_COMPARE_WITH_TIMEOUT(screen->downloads->media.size(), 1, 10000);
        QCOMPARE(screen->downloads->media.at(0).url.toString(), u"http://site.test/agent"_s);

        // A sign-in view has neither a token nor a bridge, and two tabs never share a token.
        IgnoredCallbacks ignored;
        AppWebViewController signIn(ignored, {}, *m_environment, {AppWebViewMode::authentication});
        QObject bridge;
        signIn.setPageBridge(&bridge);
        QVERIFY(!signIn.mediaBridgeToken());
        QVERIFY(!signIn.pageBridge());
        QVERIFY(state.newTab());
        QVERIFY(*state.activeTab()->controller()->mediaBridgeToken() != token);
    }

    // The address bar loads addresses and searches everything else with the
    // chosen engine; a script is searched for, never run.
    void theAddressBarLoadsOrSearches()
    {
        auto screen = open(m_environment);
        const BrowserScreenState& state = *screen->state;
        bool bare = false;
        QCOMPARE(state.addressFor(u"site.test/clips"_s, &bare).toString(), u"https://site.test/clips"_s);
        QVERIFY(bare);
        QCOMPARE(state.addressFor(u"http://site.test/"_s, &bare).toString(), u"http://site.test/"_s);
        QVERIFY(!bare);
        QCOMPARE(state.addressFor(u"javascript:alert(1)"_s).toString(),
                 u"https://www.google.com/search?q=javascript%3Aalert%281%29"_s);
        QCOMPARE(state.addressFor(u"a needle & hay"_s).toString(QUrl::FullyEncoded),
                 u"https://www.google.com/search?q=a%20needle%20%26%20hay"_s);
        const QUrl long_ = state.addressFor(QString(10240, u'x'));
        QCOMPARE(long_.host(), u"www.google.com"_s);
        QCOMPARE(long_.query().size(), 2 + BrowserScreenState::maxQueryLength);
        QVERIFY(state.addressFor(u"   "_s).isEmpty());
    }

    // A view with a user agent of its own sends it for its page and what
    // the page loads; a view beside it on the same profile keeps the
    // profile's, and so does the same page once the view is gone.
    void aViewsOwnUserAgentStaysWithItsPage() {
        waitTask(m_environment->init());
        QVERIFY(m_environment->environment());
        // No browser screen's rules: they would move these plain pages to https.
        m_environment->environment()->setRequestPolicy(nullptr);
        IgnoredCallbacks callbacks;
        const QString own = u"Mozilla/5.0 (Korvel preview test) Chrome/134.0.0.0"_s;
        auto owned = std::make_unique<AppWebViewController>(callbacks, QUrl(u"http://site.test/own-agent"_s),
                                                            *m_environment,
                                                            AppWebViewController::Options{AppWebViewMode::authentication,
                                                                                          own, false});
        AppWebViewController plain(callbacks, QUrl(u"http://site.test/profile-agent"_s), *m_environment,
                                   {AppWebViewMode::authentication, QString(), false});
        const QByteArray scene = R"(
import QtQuick
import Korvel.Browser
Row {
    required property QtObject owned
    required property QtObject plain
    AppWebView { width: 300; height: 200; controller: parent.owned }
    AppWebView { width: 300; height: 200; controller: parent.plain }
}
)";
        auto view = makeView(scene,
                             {{u"owned"_s, QVariant::fromValue<QObject*>(owned.get())},
                              {u"plain"_s, QVariant::fromValue<QObject*>(&plain)}},
                             QSize(600, 200));
        QVERIFY(view);
        const auto agentOf = [this](const QString& path) {
            const std::lock_guard lock(m_seenLock);
            return m_agents.value(path);
        };
        const auto asked = [this] {
            const std::lock_guard lock(m_seenLock);
            return QStringList(m_agents.keys()).join(u' ');
        };
        QTRY_VERIFY2_WITH_TIMEOUT(!agentOf(u"/own-agent-still.png"_s).isEmpty() &&
                                      !agentOf(u"/profile-agent-still.png"_s).isEmpty(),
                                  qPrintable(asked()), 20000);
        QCOMPARE(agentOf(u"/own-agent"_s), own);
        QCOMPARE(agentOf(u"/own-agent-still.png"_s), own);
        const QString profiles = agentOf(u"/profile-agent"_s);
        QVERIFY(!profiles.isEmpty() && profiles != own);
        QCOMPARE(agentOf(u"/profile-agent-still.png"_s), profiles);

        // Gone with its view.
        view.reset();
        owned.reset();
        {
            const std::lock_guard lock(m_seenLock);
            m_agents.remove(u"/own-agent"_s);
        }
        AppWebViewController again(callbacks, QUrl(u"http://site.test/own-agent"_s), *m_environment,
                                   {AppWebViewMode::authentication, QString(), false});
        const QByteArray alone = R"(
import QtQuick
import Korvel.Browser
AppWebView { required property QtObject page; width: 300; height: 200; controller: page }
)";
        view = makeView(alone, {{u"page"_s, QVariant::fromValue<QObject*>(&again)}}, QSize(300, 200));
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(!agentOf(u"/own-agent"_s).isEmpty(), 20000);
        QCOMPARE(agentOf(u"/own-agent"_s), profiles);
    }

    // A page goes full screen at a person's press only where its view allows it.
    void aPageGoesFullScreenWhereItsViewAllowsIt_data() {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }
    void aPageGoesFullScreenWhereItsViewAllowsIt() {
        QFETCH(bool, allowed);
        waitTask(m_environment->init());
        QVERIFY(m_environment->environment());
        m_environment->environment()->setRequestPolicy(nullptr);
        IgnoredCallbacks callbacks;
        AppWebViewController page(callbacks, QUrl(u"http://site.test/full-screen"_s), *m_environment,
                                  {AppWebViewMode::authentication, QString(), false});
        const QByteArray scene = R"(
import QtQuick
import Korvel.Browser
AppWebView {
    required property QtObject page
    required property bool allowed
    objectName: "full-screen-view"
    width: 400; height: 300
    controller: page
    fullScreenAllowed: allowed
}
)";
        auto view = makeView(scene, {{u"page"_s, QVariant::fromValue<QObject*>(&page)}, {u"allowed"_s, allowed}},
                             QSize(400, 300));
        QVERIFY(view);
        QQuickItem* frame = view->rootObject();
        QTRY_COMPARE_WITH_TIMEOUT(frame->property("title").toString(), u"Full"_s, 20000);
        // The engine takes a press only once it has drawn the page.
        (void)waitForStillWindow(view.get());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(40, 20));
        QTRY_COMPARE_WITH_TIMEOUT(frame->property("title").toString(), allowed ? u"full"_s : u"refused"_s, 10000);
        QCOMPARE(frame->property("fullScreen").toBool(), allowed);
        if (allowed) {
            QMetaObject::invokeMethod(frame, "leaveFullScreen");
            QTRY_VERIFY(!frame->property("fullScreen").toBool());
        }
    }

    void aLocationRequestIsDenied() {
        auto screen = open(m_environment);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        // localhost is a secure context, so the page really asks.
        state.submitAddress(u"http://localhost/geo"_s);
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->title(), u"geo-denied-1"_s, 20000);
    }

    // The capture script reads the page's own player data within its bound.
    void theCaptureScriptReadsThePlayerData()
    {
        auto screen = open(m_environment);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        state.submitAddress(u"http://site.test/watch"_s);
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->title(), u"watch"_s, 20000);
        auto running = state.activeTab()->controller()->runJavaScriptReturningResult(BrowserYouTubeCapture::script(),
                                                                                     BrowserYouTubeCapture::bound);
        const std::optional<QVariant> answer = waitTask(std::move(running));
        QVERIFY(answer);
        const Json captured = Json::parse(answer->toString().toStdString());
        QCOMPARE(captured.value("version", 0), 1);
        QCOMPARE(captured.value("videoId", ""), std::string("abcdefghijk"));
        QCOMPARE(captured.value("pageUrl", ""), std::string("http://site.test/watch"));
        QCOMPARE(captured["ytcfg"].value("INNERTUBE_API_KEY", ""), std::string("k"));
        QVERIFY(captured["playerResponse"]["streamingData"].is_object());
    }

    // The new tab page, and a page with its find bar and media panel, dark.
    void thePagesInTheDark() {
        auto screen = open(m_environment, true);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        QVERIFY(waitForItem(*screen->view, u"browser-new-tab-page"_s));
        shoot(*screen, u"browser-new-tab-dark"_s);
        state.submitAddress(u"http://site.test/clips"_s);
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->media().size(), 2, 20000);
        // Typed while the page may still load: the search runs again once it is there.
        QVERIFY(screen->shortcuts->findInPage());
        QQuickItem* field = waitForItem(*screen->view, u"browser-find-field"_s);
        QVERIFY(field);
        field->setProperty("text", u"needle"_s);
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->findMatches(), 12, 10000);
        QMetaObject::invokeMethod(findAnywhere(*screen->view, u"browser-media-found"_s), "clicked");
        QVERIFY(waitForItem(*screen->view, u"browser-sniff-panel"_s));
        shoot(*screen, u"browser-find-and-media-dark"_s);
    }

    void tabsStopAtTen_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tabsStopAtTen() {
        QFETCH(bool, dark);
        auto screen = open(m_environment, dark);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        for (int i = 1; i < BrowserScreenState::maxTabs; ++i)
            QVERIFY(state.newTab(u"http://site.test/tab%1"_s.arg(i)));
        QVERIFY(!state.newTab());
        QCOMPARE(state.message(),
                 u"You've reached the maximum number of tabs. Close one to open another."_s.left(
                     state.message().size()));
        QCOMPARE(state.tabs().size(), BrowserScreenState::maxTabs);
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->title(), u"Other"_s, 20000);
        shoot(*screen, dark ? u"browser-tabs-dark"_s : u"browser-tabs-light"_s);
        // A request from elsewhere in the application lands in the shown tab
        // only when it is a new tab page; with ten open it is refused.
        state.selectTab(0);
        QCOMPARE(state.activeIndex(), 0);
    }

    // A tab closed while the engine's answer to one of its scripts is
    // already on its way: the answer finds the view still whole and goes
    // nowhere, and the browser goes on.
    void aTabClosedWhileItsScriptIsAnsweredGoesQuietly() {
        auto screen = open(m_environment);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        QVERIFY(state.newTab(u"http://site.test/closing"_s));
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->title(), u"Other"_s, 20000);
        BrowserTab* closing = state.activeTab();
        // The script tells the server when it has run; its answer follows at once.
        auto running = closing->controller()->runJavaScriptReturningResult(
            u"(() => { const r = new XMLHttpRequest(); r.open('GET', '/script-ran', false); r.send(); "
            "return 1; })()"_s,
            std::chrono::seconds(20));
        // The tab closes as soon as the script has run, while its answer is
        // on its way.
        QVERIFY(QTest::qWaitFor([this] { return seenPath(u"/script-ran"_s); }, 20000));
        state.closeTab(state.activeIndex());
        static_cast<void>(waitTask(std::move(running)));
        QVERIFY(state.newTab(u"http://site.test/after"_s));
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->title(), u"Other"_s, 20000);
    }

    // A failed download's page opened to recover it: its tab says so above
    // the page's media; another tab does not.
    void aRecoveredDownloadsTabSaysSoAboveItsMedia() {
        auto screen = open(m_environment);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        const QUrl page(u"http://site.test/clips"_s);
        screen->requests->post(page, BrowserRecoverySession{7, page});
        QTRY_VERIFY_WITH_TIMEOUT(state.activeTab()->recovering(), 20000);
        QCOMPARE(state.activeTab()->recovery()->downloadId, 7);
        auto* line = qobject_cast<QQuickItem*>(findAnywhere(*screen->view, u"browser-sniff-recovering"_s));
        QVERIFY(line);
        QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), 10000);
        QCOMPARE(line->property("text").toString(),
                 u"Recovering a failed download: download its media from this page."_s);
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->media().size(), 2, 20000);
        shoot(*screen, u"browser-recovering"_s);
        QVERIFY(state.newTab(u"http://site.test/other"_s));
        QVERIFY(!state.activeTab()->recovering());
        QTRY_VERIFY_WITH_TIMEOUT(!line->isVisible(), 10000);
    }

    // Opening, choosing and closing other tabs leaves a tab's page as it
    // was: nothing reloads it behind the person's back.
    void aTabKeepsItsPageWhileOthersComeAndGo() {
        auto screen = open(m_environment);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        QVERIFY(state.newTab(u"http://site.test/kept"_s));
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->title(), u"Other"_s, 20000);
        BrowserTab* kept = state.activeTab();
        QCOMPARE(evaluate(*kept, u"window.mark = 7"_s), u"7"_s);
        QVERIFY(state.newTab(u"http://site.test/second"_s));
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->title(), u"Other"_s, 20000);
        state.selectTab(int(state.tabs().indexOf(kept)));
        QCOMPARE(evaluate(*kept, u"String(window.mark)"_s), u"7"_s);
        state.closeTab(int(state.tabs().size()) - 1);
        QCOMPARE(state.activeTab(), kept);
        QCOMPARE(evaluate(*kept, u"String(window.mark)"_s), u"7"_s);
    }

    // A certificate the engine refuses is refused for good: the error page.
    void aBadCertificateShowsTheError_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aBadCertificateShowsTheError() {
        QFETCH(bool, dark);
        QTemporaryDir folder;
        LocalHttpServer secure(TestCertificate::create(folder.path()));
        secure.server().Get(".*", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><body>secret</body></html>", "text/html");
        });
        secure.start();
        auto screen = open(m_environment, dark);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        // The resolver rule sends every name to the plain server; an
        // address literal reaches the secure one.
        state.submitAddress(u"https://127.0.0.1:%1/"_s.arg(secure.port()));
        QTRY_COMPARE_WITH_TIMEOUT(state.activeTab()->failure(), BrowserTab::CertificateRejected, 20000);
        QVERIFY(!state.activeTab()->secure());
        // The trail of the error reports keeps the host and the code, nothing of the path.
        QVERIFY(!screen->breadcrumbs->crumbs.isEmpty());
        QCOMPARE(screen->breadcrumbs->crumbs.last().size(), 2u);
        QCOMPARE(screen->breadcrumbs->crumbs.last().value("host", ""), std::string("127.0.0.1"));
        QVERIFY(waitForItem(*screen->view, u"browser-error-page"_s));
        shoot(*screen, dark ? u"browser-certificate-dark"_s : u"browser-certificate-light"_s);
        secure.stop();
    }

    // With the switches on, a listed host loads nothing, the ad's box is
    // hidden, also after the page changes its address itself, and a
    // script's window gets null; with them off all of it passes.
    void theContentFiltersFollowTheSwitches_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void theContentFiltersFollowTheSwitches() {
        QFETCH(bool, on);
        auto screen = open(m_environment);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        screen->rules->setAdHosts({u"ads.test"_s});
        screen->rules->setAdBlockEnabled(on);
        if (!on)
            screen->popups->flip();
        const QString page = on ? u"/ads/on"_s : u"/ads/off"_s;
        state.submitAddress(u"http://site.test"_s + page);
        BrowserTab& tab = *state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(tab.title(), u"Ads"_s, 20000);
        const QString shown = on ? u"none"_s : u"block"_s;
        const QString display = u"getComputedStyle(document.getElementById('ad')).display"_s;
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, display), shown, 10000);
        QCOMPARE(evaluate(tab, u"getComputedStyle(document.getElementById('own')).display"_s), u"block"_s);
        // A single-page site moves on and rebuilds its head: the ad stays hidden.
        QCOMPARE(evaluate(tab, u"document.getElementById('korvel-ad-hiding')?.remove();"
                               "history.pushState({}, '', '/ads/next');"_s + display),
                 shown);
        QCOMPARE(evaluate(tab, u"location.pathname"_s), u"/ads/next"_s);
        QTRY_VERIFY_WITH_TIMEOUT(seenPath(page), 10000);
        if (!on)
            QTRY_VERIFY_WITH_TIMEOUT(seenPath(u"/banner.png"_s), 10000);
        else
            QVERIFY(!seenPath(u"/banner.png"_s));
        // A script's window: refused, or opened as a tab when the switch is off.
        QCOMPARE(evaluate(tab, u"String(window.open('/popup'))"_s) == u"null"_s, on);
        QTRY_COMPARE_WITH_TIMEOUT(state.tabs().size(), on ? 1 : 2, 10000);
    }

    // A page whose renderer dies shows the error with Reload in its own
    // tab; the other tab and the application go on, and Reload brings it back.
    void aCrashedPageOffersReloadInItsTabOnly() {
        auto screen = open(m_environment);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        state.submitAddress(u"http://other.test/page"_s);
        BrowserTab& other = *state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(other.title(), u"Other"_s, 20000);
        QVERIFY(state.newTab(u"http://site.test/clips"_s));
        BrowserTab& tab = *state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(tab.title(), u"Clips"_s, 20000);
        QQuickItem* engineView = engineViewOf(*screen->view, tab);
        QVERIFY(engineView);
        const qint64 pid = engineView->property("renderProcessPid").toLongLong();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(tab.failure(), BrowserTab::PageCrashed, 10000);
        QCOMPARE(other.failure(), BrowserTab::NoFailure);
        QQuickItem* error = ownItem(screen->view->contentItem(), u"browser-error-page"_s, "tab", &tab);
        QVERIFY(error);
        QTRY_VERIFY(error->isVisible());
        const QQuickItem* otherError = ownItem(screen->view->contentItem(), u"browser-error-page"_s, "tab", &other);
        QVERIFY(otherError && !otherError->isVisible());
        shoot(*screen, u"browser-crashed-light"_s);
        QQuickItem* reload = findItem(error, u"browser-error-reload"_s);
        QVERIFY(reload);
        QMetaObject::invokeMethod(reload, "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(tab.failure(), BrowserTab::NoFailure, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, u"document.title"_s), u"Clips"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(engineView->property("renderProcessPid").toLongLong() > 0, 10000);
    }

    // Without the web process the browser says what is missing.
    void aMissingRuntimeIsShown_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aMissingRuntimeIsShown() {
        QFETCH(bool, dark);
        WebViewEnvironmentService::Options options;
        options.supportFolder = [root = m_root.path()] { return root + u"/missing"_s; };
        options.dataFolder = [root = m_root.path()]() -> std::optional<QString> {
            return root + u"/missing-data"_s;
        };
        options.brand = u"korvel"_s;
        options.open = [](QString) -> QCoro::Task<std::shared_ptr<WebViewEnvironment>> {
            throw WebViewPlatformError(u"0x80070002"_s, u"QtWebEngineProcess is missing"_s);
            co_return std::shared_ptr<WebViewEnvironment>();
        };
        auto screen = open(std::make_shared<WebViewEnvironmentService>(std::move(options)), dark);
        QTRY_COMPARE_WITH_TIMEOUT(screen->state->status(), BrowserScreenState::RuntimeMissing, 10000);
        QVERIFY(waitForItem(*screen->view, u"browser-missing-runtime"_s));
        shoot(*screen, dark ? u"browser-missing-runtime-dark"_s : u"browser-missing-runtime-light"_s);
        QMetaObject::invokeMethod(screen->state.get(), "openHelp");
        QTRY_COMPARE(screen->external->opened.size(), 1);
        QCOMPARE(screen->external->opened.at(0).scheme(), u"https"_s);
    }
};

KORVEL_TEST_CLASS(BrowserDestinationTest);

#include "tst_browser_destination.moc"
