/*
 * Tests the way an address gets into the in-app browser. WebAddress decides which text becomes a
 * web address and which addresses may leave the app; the coordinator and the recovery launcher
 * post the result to the shared navigation requests and switch the navigation to the browser. They
 * differ on a refused address: the coordinator still shows the browser, the launcher does nothing.
 * The last test covers the shortcuts, which reach a screen just while it lives.
 */
#include "core/config/brand_config.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/browser_shortcut_controller.h"
#include "features/browser/domain/in_app_browser_open_coordinator.h"
#include "features/browser/domain/web_address.h"
#include "features/browser/domain/youtube_browser_recovery_launcher.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Counts the calls, so a test can tell a shortcut that arrived from one that merely returned true.
struct RecordingTarget final : BrowserShortcutTarget {
    int finds = 0;
    int closes = 0;
    void showFindInPage() override { ++finds; }
    void closeActiveTab() override { ++closes; }
};

} // namespace

class BrowserOpeningTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty address means that normalize gives no value. Accepted text is trimmed, gets https
    // when it names no scheme, and comes out with scheme and host in lower case.
    void webAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("no scheme") << u"  site.test/clips "_s << u"https://site.test/clips"_s;
        QTest::newRow("http kept") << u"http://site.test/a?b=1"_s << u"http://site.test/a?b=1"_s;
        QTest::newRow("upper-case scheme") << u"HTTPS://Site.Test/"_s << u"https://site.test/"_s;
        // By URL grammar localhost: reads as a scheme, so this form has to be told apart from
        // javascript: and mailto: below.
        QTest::newRow("a port without scheme") << u"localhost:8080/x"_s << u"https://localhost:8080/x"_s;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("javascript, upper case") << u"JavaScript:alert(1)"_s << QString();
        QTest::newRow("file") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << QString();
        QTest::newRow("our own scheme") << u"korvel://download?id=3"_s << QString();
        QTest::newRow("mail") << u"mailto:a@b.test"_s << QString();
        QTest::newRow("ftp") << u"ftp://site.test/"_s << QString();
        QTest::newRow("blank") << u"   "_s << QString();
        QTest::newRow("words") << u"two words"_s << QString();
        QTest::newRow("no host") << u"https:///path"_s << QString();
    }
    void webAddresses() {
        QFETCH(QString, text);
        QFETCH(QString, address);
        const std::optional<QUrl> url = WebAddress::normalize(text);
        QCOMPARE(url ? url->toString() : QString(), address);
    }

    // The URL is judged as it stands, so site.test is refused here although normalize would make
    // it an https address. Mail is the reverse: allowed outside, refused as a page.
    void onlyWebAndMailGoOutside_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << u"https://site.test/"_s << true;
        QTest::newRow("mail") << u"mailto:a@site.test"_s << true;
        QTest::newRow("empty mail") << u"mailto:"_s << false;
        QTest::newRow("our own") << u"korvel://download?id=1"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("no scheme") << u"site.test"_s << false;
    }
    void onlyWebAndMailGoOutside() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(WebAddress::mayOpenOutside(QUrl(url)), allowed);
    }

    void internationalHostsShowAsPunycode() {
        QCOMPARE(WebAddress::displayHost(QUrl(u"https://bücher.test/"_s)), u"xn--bcher-kva.test"_s);
    }

    // Every opening shows the browser; only a web address is loaded, and a
    // new serial tells two openings of one page apart.
    void theCoordinatorPostsAndShowsTheBrowser_data() {
        QTest::addColumn<std::optional<QString>>("url");
        QTest::addColumn<QString>("posted");
        QTest::newRow("a page") << std::optional(u"site.test/clips"_s) << u"https://site.test/clips"_s;
        QTest::newRow("no address") << std::optional<QString>() << QString();
        QTest::newRow("a script") << std::optional(u"javascript:alert(1)"_s) << QString();
        QTest::newRow("a file") << std::optional(u"file:///tmp/x.html"_s) << QString();
    }
    void theCoordinatorPostsAndShowsTheBrowser() {
        QFETCH(std::optional<QString>, url);
        QFETCH(QString, posted);
        auto requests = std::make_shared<BrowserNavigationRequests>();
        auto navigation = std::make_shared<NavigationNotifier>(BrandConfig::current());
        InAppBrowserOpenCoordinator coordinator(requests, navigation);
        QCOMPARE(toString(waitTask(coordinator.open(url))), u"inAppOpened"_s);
        QCOMPARE(navigation->index(), Destination::browser);
        // The serial goes from 0 to 1 even when no address is posted.
        QCOMPARE(requests->state().serial, 1);
        QCOMPARE(requests->state().url ? requests->state().url->toString() : QString(), posted);
        // Leaves the browser first; otherwise the last check would pass on the destination set by
        // the first opening.
        navigation->navigateToHome();
        QCOMPARE(toString(waitTask(coordinator.open(url))), u"inAppOpened"_s);
        QCOMPARE(requests->state().serial, 2);
        QCOMPARE(navigation->index(), Destination::browser);
    }

    // A failed download's page opens with its recovery; no web address, nothing.
    void aRecoveryPostsThePageWithItsDownload() {
        auto requests = std::make_shared<BrowserNavigationRequests>();
        auto navigation = std::make_shared<NavigationNotifier>(BrandConfig::current());
        YouTubeBrowserRecoveryLauncher launcher(requests, navigation);
        // The refusal must come before either shared object is touched: the serial stays 0 and the
        // navigation stays at home, where it starts.
        QVERIFY(!launcher.launch(7, u"javascript:alert(1)"_s));
        QCOMPARE(requests->state().serial, 0);
        QCOMPARE(navigation->index(), Destination::home);
        QVERIFY(launcher.launch(7, u"www.youtube.com/watch?v=abc"_s));
        QCOMPARE(navigation->index(), Destination::browser);
        QCOMPARE(requests->state().url->toString(), u"https://www.youtube.com/watch?v=abc"_s);
        QCOMPARE(requests->state().recovery->downloadId, 7);
    }

    void aMissingPortFailsAtConstruction() {
        // The requests are null but the navigation is real, so the exception can be put down to
        // the first argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 InAppBrowserOpenCoordinator(
                                     nullptr, std::make_shared<NavigationNotifier>(BrandConfig::current())));
    }

    // The shortcuts reach the screen while it exists and answer false after.
    void shortcutsAnswerWhetherAScreenTookThem() {
        BrowserShortcutController controller;
        QVERIFY(!controller.findInPage());
        QVERIFY(!controller.closeActiveTab());
        // Declared outside the block so that it outlives the screen and its counters can still be
        // read afterwards.
        RecordingTarget target;
        {
            QObject screen;
            // The target is a plain struct, so the QObject beside it marks its lifetime. Nothing
            // is detached by hand: the end of the block destroys the screen, and the controller
            // must then stop calling the target.
            controller.attach(&target, &screen);
            QVERIFY(controller.findInPage());
            QVERIFY(controller.closeActiveTab());
            QCOMPARE(target.finds, 1);
            QCOMPARE(target.closes, 1);
        }
        QVERIFY(!controller.findInPage());
        QCOMPARE(target.finds, 1);
    }
};

KORVEL_TEST_CLASS(BrowserOpeningTest);

#include "tst_browser_opening.moc"
