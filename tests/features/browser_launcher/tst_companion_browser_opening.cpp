/*
 * Drives the companion open coordinator with fake install controls and compares what it leaves
 * behind with what each outcome calls for. An Opening holds the controls, the pending link, the
 * page requests and the navigation notifier by shared pointer, and the coordinator works on those
 * same objects, so a test reads its effects from them directly. The open task is waited for first,
 * and then the fakes are read. A fresh Opening per data row keeps one outcome from leaking into
 * the next.
 */
#include "core/config/brand_config.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "fake_install_controls.h"
#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/browser_pending_chromium_url.h"
#include "features/browser/domain/in_app_browser_open_coordinator.h"
#include "features/browser/domain/companion_browser_open_coordinator.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::StringLiterals;

// Under the companion experience a page opens in the companion browser; when
// that browser is missing or fails, the link waits on the launcher, which
// the shell brings forward.
class CompanionBrowserOpeningTest : public QObject {
    Q_OBJECT

    struct Opening {
        // Members are initialised in the order they are declared, so the four shared objects have
        // to stand before the coordinator that is built from them.
        std::shared_ptr<FakeInstallControls> controls = std::make_shared<FakeInstallControls>();
        std::shared_ptr<BrowserPendingChromiumUrl> pending = std::make_shared<BrowserPendingChromiumUrl>();
        std::shared_ptr<BrowserNavigationRequests> requests = std::make_shared<BrowserNavigationRequests>();
        std::shared_ptr<NavigationNotifier> navigation = std::make_shared<NavigationNotifier>(BrandConfig::current());
        CompanionBrowserOpenCoordinator coordinator{
            controls, pending, std::make_shared<InAppBrowserOpenCoordinator>(requests, navigation)};
    };

private Q_SLOTS:
    // Qt Test calls this before eachOutcome and runs that test once per row. In the asked column
    // an absent address is written as an empty string.
    void eachOutcome_data() {
        QTest::addColumn<std::optional<QString>>("url");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("opened") << std::optional(u"site.test/clips"_s) << true << false << u"chromiumForkOpened"_s
                                << QStringList{u"https://site.test/clips"_s} << QString() << 0;
        // The controls are asked even though nothing is installed, and the link is then kept as
        // pending without a refresh.
        QTest::newRow("not installed") << std::optional(u"https://site.test/a"_s) << false << false
                                       << u"chromiumForkUnavailable"_s << QStringList{u"https://site.test/a"_s}
                                       << u"https://site.test/a"_s << 0;
        // A failed start differs from an absent browser in one more effect: the install state is
        // refreshed once.
        QTest::newRow("failed to start") << std::optional(u"https://site.test/a"_s) << true << true
                                         << u"chromiumForkFailed"_s << QStringList{u"https://site.test/a"_s}
                                         << u"https://site.test/a"_s << 1;
        // A list holding one empty string means the controls were asked once without an address.
        QTest::newRow("no address, opened") << std::optional<QString>() << true << false << u"chromiumForkOpened"_s
                                            << QStringList{QString()} << QString() << 0;
        QTest::newRow("no address, not installed") << std::optional<QString>() << false << false
                                                   << u"chromiumForkUnavailable"_s << QStringList{QString()}
                                                   << QString() << 0;
        // Here the list is empty: the script address is turned down before the controls are asked,
        // and it is not kept as pending either.
        QTest::newRow("a script") << std::optional(u"javascript:alert(1)"_s) << true << false
                                  << u"chromiumForkUnavailable"_s << QStringList() << QString() << 0;
    }
    void eachOutcome() {
        QFETCH(std::optional<QString>, url);
        QFETCH(bool, installed);
        QFETCH(bool, fails);
        QFETCH(QString, result);
        QFETCH(QStringList, asked);
        QFETCH(QString, pending);
        QFETCH(int, refreshes);
        Opening f;
        f.controls->installed = installed;
        f.controls->openFails = fails;
        QCOMPARE(toString(waitTask(f.coordinator.open(url))), result);
        QStringList seen;
        for (const std::optional<QString>& page : f.controls->opened)
            seen.append(page.value_or(QString()));
        QCOMPARE(seen, asked);
        QCOMPARE(f.pending->state().value_or(QString()), pending);
        // Retries while the event loop runs, since a refresh may still be under way when the open
        // task has finished.
        QTRY_COMPARE(f.controls->refreshes, refreshes);
        // Only a page that did not open in the companion brings the launcher forward.
        const bool shown = result != u"chromiumForkOpened"_s;
        QCOMPARE(f.navigation->index() == Destination::browser, shown);
        // The shell's own browser never loads the page behind the launcher.
        QVERIFY(!f.requests->state().url);
    }

    // A link already waiting stays when the browser is opened without one.
    void anOpenWithoutAddressKeepsTheWaitingLink() {
        Opening f;
        f.pending->set(u"https://site.test/a"_s);
        f.controls->installed = false;
        QCOMPARE(toString(waitTask(f.coordinator.open(std::nullopt))), u"chromiumForkUnavailable"_s);
        // Compares the optional itself, so a link that was cleared or replaced by an empty one
        // fails the test.
        QCOMPARE(f.pending->state(), std::optional<QString>(u"https://site.test/a"_s));
    }
};

KORVEL_TEST_CLASS(CompanionBrowserOpeningTest);

#include "tst_companion_browser_opening.moc"
