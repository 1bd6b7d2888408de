#include "browser_web_engine_program.h"
#include "support/english_translations.h"
#include "support/local_http_server.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString post = u"https://www.tiktok.com/@maker/video/7301234567"_s;

// A TikTok post of two videos, its original sound and three pictures; the
// first video's server wants its own header, and never the page's cookie.
struct TikTokPost final : PlatformCatalogSources {
    std::atomic<int> asked{0};
    QCoro::Task<GalleryDlInfo> tiktokPost(QString url) override {
        ++asked;
        GalleryDlInfo info;
        info.url = url;
        info.title = u"A post"_s;
        const auto item = [](int index, QString name, QString extension) {
            GalleryDlItem entry;
            entry.index = index;
            entry.url = u"https://v16.tiktokcdn.com/video/tos/"_s + name + u'.' + extension;
            entry.extension = extension;
            return entry;
        };
        GalleryDlItem first = item(1, u"first"_s, u"mp4"_s);
        first.label = u"Standard video"_s;
        first.headers = {{u"Referer"_s, u"https://www.tiktok.com/"_s}, {u"Cookie"_s, u"sid=secret"_s}};
        info.items = {first,
                      item(2, u"second"_s, u"mp4"_s),
                      item(3, u"sound"_s, u"m4a"_s),
                      item(4, u"one"_s, u"jpg"_s),
                      item(5, u"two"_s, u"jpg"_s),
                      item(6, u"three"_s, u"webp"_s)};
        co_return info;
    }
    QCoro::Task<GalleryDlInfo> tiktokEmbed(QString) override { throw PlatformCatalogFailure(u"none"_s); }
    std::atomic<int> facebookAsked{0};
    // What the extractor finds on a Facebook page; nothing when empty.
    QList<YtDlpFormat> facebookFormats;
    QCoro::Task<YtDlpVideoInfo> facebookPage(QString) override {
        ++facebookAsked;
        if (facebookFormats.isEmpty())
            throw PlatformCatalogFailure(u"none"_s);
        YtDlpVideoInfo info;
        info.formats = facebookFormats;
        co_return info;
    }
};

// A YouTube watch page with a stand-in for another page agent, which
// reports its findings when the test asks it to.
const char* watchPage = "<html><head><title>watch</title><script>"
                        "function report(count) {"
                        "  document.dispatchEvent(new CustomEvent('__dunvale_media_agent_catalog_status', "
                        "{detail: JSON.stringify("
                        "    {version: 1, count, pageUrl: location.href})}));"
                        "}</script></head><body><p>a video</p></body></html>";

} // namespace

class BrowserAgentTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    std::optional<LocalHttpServer> m_server;
    std::shared_ptr<WebViewEnvironmentService> m_environment;
    std::optional<EnglishTranslations> m_english;
    std::shared_ptr<YouTubeWebViewSnapshotService> m_snapshots;
    std::atomic<int> m_postLoads{0};

    static QString evaluate(BrowserTab& tab, const QString& script) {
        auto running = tab.controller()->runJavaScriptReturningResult(script, std::chrono::seconds(5));
        const std::optional<QVariant> answer = waitTask(std::move(running));
        return answer ? answer->toString() : u"(no answer)"_s;
    }

private Q_SLOTS:
    void initTestCase() {
        m_english.emplace();
        m_snapshots = std::make_shared<YouTubeWebViewSnapshotService>(std::make_shared<SystemClock>());
        m_server.emplace(TestCertificate::create(m_root.path()));
        m_server->server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.path.rfind("/@maker/", 0) == 0) {
                ++m_postLoads;
                response.set_content(
                    "<html><head><title>Post</title></head><body><p>a post</p></body></html>", "text/html");
            } else if (request.path == "/watch")
                response.set_content(watchPage, "text/html");
            else
                response.set_content("<html><head><title>Other</title></head><body>other</body></html>",
                                     "text/html");
        });
        m_server->start();
        // Every site is the local server; its certificate is taken by this
        // test process only.
        resolveEveryHostTo(m_server->port(), "--ignore-certificate-errors");
        m_environment = webEngineEnvironment(m_root.path());
    }

    void cleanupTestCase() {
        m_server->stop();
        m_english.reset();
    }

    // On a TikTok post the agent asks for the post's catalog by itself, and
    // the media panel lists its two videos, its sound and its three
    // pictures; the page moving itself to another post asks again, and a
    // video downloads with the headers its server wants, the cookie left out.
    void aTikTokPostListsItsCatalog() {
        auto sources = std::make_shared<TikTokPost>();
        auto screen =
            std::make_unique<BrowserScreenFixture>(m_environment, m_snapshots, false, true, sources);
        QVERIFY(screen->view);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        state.submitAddress(post);
        BrowserTab& tab = *state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(tab.media().size(), 6, 20000);
        QCOMPARE(sources->asked, 1);
        QStringList kinds;
        for (const BrowserMediaItem& item : tab.media())
            kinds.append(item.kindKey);
        QCOMPARE(kinds.count(u"browser.mediaSniffVideo"_s), 2);
        QCOMPARE(kinds.count(u"browser.mediaSniffAudio"_s), 1);
        QCOMPARE(kinds.count(u"tiktokDownload.photos"_s), 3);
        QCOMPARE(tab.media().at(0).name, u"Standard video"_s);

        state.downloadMedia(0);
        QCOMPARE(screen->downloads->media.size(), 1);
        const BrowserMediaRecord& first = screen->downloads->media.at(0);
        QCOMPARE(first.page.toString(), post);
        QCOMPARE(first.headers, (QMap<QString, QString>{{u"Referer"_s, u"https://www.tiktok.com/"_s}}));

        QObject* sniff = findAnywhere(*screen->view, u"browser-media-found"_s);
        QVERIFY(sniff);
        QMetaObject::invokeMethod(sniff, "clicked");
        QVERIFY(waitForItem(*screen->view, u"browser-sniff-panel"_s));
        (void)waitForStillWindow(screen->view.get());
        screen->view->grabWindow().save(screenshotFolder() + u"/browser-tiktok-catalog.png"_s);

        // Another post by the page's own navigation: asked again, listed afresh.
        evaluate(tab, u"history.pushState({}, '', '/@maker/video/7309999999'); 1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(sources->asked, 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tab.media().size(), 6, 10000);
        QCOMPARE(m_postLoads, 1);
    }

    // On a YouTube watch page the agent shows its button; a script's press
    // opens nothing, a person's press opens the download options; once
    // another agent reports its findings the button goes and stays gone.
    void aWatchPageHasTheButtonUntilAnotherAgentReports() {
        auto screen = std::make_unique<BrowserScreenFixture>(m_environment, m_snapshots);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        state.submitAddress(u"https://www.youtube.com/watch?v=abcdefghijk"_s);
        BrowserTab& tab = *state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(tab.title(), u"watch"_s, 20000);
        const QString button = u"document.getElementById('korvel-page-download')"_s;
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, button + u".textContent"_s), u"Download"_s, 10000);

        evaluate(tab, button + u".click(); 1"_s);
        QQuickItem* page = waitForItem(*screen->view, u"browser-web-view"_s);
        QVERIFY(page);
        const QRect box = QRect(evaluate(tab, button + u".getBoundingClientRect().left"_s).toDouble(),
                                evaluate(tab, button + u".getBoundingClientRect().top"_s).toDouble(), 20, 20);
        QTest::mouseClick(screen->view.get(), Qt::LeftButton, {},
                          page->mapToScene(QPointF(box.center())).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(screen->downloads->media.size(), 1, 10000);
        QCOMPARE(screen->downloads->media.at(0).url.toString(),
                 u"https://www.youtube.com/watch?v=abcdefghijk"_s);

        // A status for another page is ignored; one for this page is heard.
        evaluate(
            tab,
            u"document.dispatchEvent(new CustomEvent('__dunvale_media_agent_catalog_status', {detail: "
            "JSON.stringify({version: 1, count: 0, pageUrl: 'https://www.youtube.com/watch?v=other'})})); 1"_s);
        evaluate(tab, u"report(2); 1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(tab.agentReportedHere(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, u"String("_s + button + u")"_s), u"null"_s, 10000);
        // The page moving itself keeps it gone.
        evaluate(tab, u"history.pushState({}, '', '/watch?v=bcdefghijkl'); 1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(tab.address(), u"https://www.youtube.com/watch?v=bcdefghijkl"_s, 10000);
        QCOMPARE(evaluate(tab, u"String("_s + button + u")"_s), u"null"_s);
    }

    // A Facebook video page is asked about as well; its failure lists nothing.
    void aFacebookVideoAsksForItsCatalog() {
        auto sources = std::make_shared<TikTokPost>();
        auto screen =
            std::make_unique<BrowserScreenFixture>(m_environment, m_snapshots, false, true, sources);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        state.submitAddress(u"https://www.facebook.com/reel/1234567890"_s);
        QTRY_COMPARE_WITH_TIMEOUT(sources->facebookAsked, 1, 20000);
        QVERIFY(state.activeTab()->media().isEmpty());
        QCOMPARE(sources->asked, 0);
    }

    // A Facebook video's formats all lead to the page: each is listed by
    // its own name, and its download hands the page over with that format.
    void aFacebookVideoListsEachFormatOfItsPage() {
        auto sources = std::make_shared<TikTokPost>();
        const auto format = [](const QString& id, int height) {
            YtDlpFormat made;
            made.formatId = id;
            made.ext = u"mp4"_s;
            made.height = height;
            made.vcodec = u"h264"_s;
            made.acodec = u"aac"_s;
            return made;
        };
        sources->facebookFormats = {format(u"hd"_s, 720), format(u"sd"_s, 360)};
        auto screen =
            std::make_unique<BrowserScreenFixture>(m_environment, m_snapshots, false, true, sources);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        const QString page = u"https://www.facebook.com/reel/1234567890"_s;
        state.submitAddress(page);
        BrowserTab& tab = *state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(tab.media().size(), 2, 20000);
        QCOMPARE(tab.media().at(0).name, u"HD - 720p"_s);
        QCOMPARE(tab.media().at(1).name, u"SD - 360p"_s);
        state.downloadMedia(1);
        QCOMPARE(screen->downloads->media.size(), 1);
        QCOMPARE(screen->downloads->media.at(0).url.toString(), page);
        QCOMPARE(screen->downloads->media.at(0).formatId, u"sd"_s);
    }

    // Elsewhere the agent neither asks nor shows anything.
    void otherPagesGetNoButton() {
        auto sources = std::make_shared<TikTokPost>();
        auto screen =
            std::make_unique<BrowserScreenFixture>(m_environment, m_snapshots, false, true, sources);
        BrowserScreenState& state = *screen->state;
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), BrowserScreenState::Ready, 20000);
        state.submitAddress(u"https://www.tiktok.com/@maker"_s);
        BrowserTab& tab = *state.activeTab();
        QTRY_COMPARE_WITH_TIMEOUT(tab.title(), u"Other"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, u"String(!!window[Symbol.for('korvel.pageAgent')])"_s),
                                  u"true"_s, 10000);
        QCOMPARE(evaluate(tab, u"String(document.getElementById('korvel-page-download'))"_s), u"null"_s);
        QCOMPARE(sources->asked, 0);
    }
};

KORVEL_TEST_CLASS(BrowserAgentTest);

#include "tst_browser_agent.moc"
