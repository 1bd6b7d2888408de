#include "core/navigation/navigation_notifier.h"
#include "core/utils/process/latch.h"
#include "features/downloads/domain/runtime/download_list_filters.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "shell_container.h"
#include "core/utils/url/uri.h"
#include "core/navigation/navigation_constants.h"
#include "shell_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace korvel;
using namespace korvel::test;

namespace {

// Stands in for the home screen: records the operations the shell calls.
class FakeHomeScreen final : public QObject {
    Q_OBJECT
public:
    QStringList calls;
    Q_INVOKABLE void focusUrl() { calls << QStringLiteral("focusUrl"); }
    Q_INVOKABLE void focusSearch() { calls << QStringLiteral("focusSearch"); }
    Q_INVOKABLE void resetDownloadManagerNavigation() { calls << QStringLiteral("reset"); }
    Q_INVOKABLE void pasteUrlAndStart() { calls << QStringLiteral("paste"); }
    Q_INVOKABLE void pauseAllDownloads() { calls << QStringLiteral("pause all"); }
    Q_INVOKABLE void setUrlAndStart(const QVariant& text) { calls << QStringLiteral("start ") + text.toString(); }
    Q_INVOKABLE void showBatchImport(const QVariant& text) { calls << QStringLiteral("batch ") + text.toString(); }
    Q_INVOKABLE void offerWebsiteDownload(const QVariant& url) { calls << QStringLiteral("offer ") + url.toString(); }
    Q_INVOKABLE void handleWebsiteDownloadDeepLink(const QVariant& url, const QVariant& quality)
    {
        calls << QStringLiteral("link %1 %2").arg(url.toString(), quality.toString()).trimmed();
    }
};

// What the shell asked of the window, the tray and the session.
struct Recorded {
    QStringList steps;
    QStringList stamps;
    int exits = 0;
    bool canHide = true;
    int nativeDownloads = 0;
    std::shared_ptr<Latch> databaseClose;
    std::shared_ptr<Latch> dueWork;
    int ticks = 0;
};

ShellServices servicesFor(const std::shared_ptr<Recorded>& r)
{
    ShellServices s;
    auto step = [r](const char* name) {
        return [r, name]() -> QCoro::Task<> {
            r->steps << QString::fromLatin1(name);
            co_return;
        };
    };
    s.showWindow = step("show");
    s.hideWindow = step("hide");
    s.minimizeWindow = step("minimize");
    s.saveWindowState = step("save window");
    s.closePipForQuit = step("close pip");
    s.endPipSession = step("end pip");
    s.togglePip = step("toggle pip");
    s.quiesceVideoSurfaces = step("quiesce video");
    s.flushAnalytics = step("analytics");
    s.closeDatabase = [r]() -> QCoro::Task<> {
        r->steps << QStringLiteral("database");
        if (r->databaseClose)
            co_await r->databaseClose->wait();
    };
    s.trayUpdateDownloadStatus = [r](int tasks, int conversions) -> QCoro::Task<> {
        r->steps << QStringLiteral("tray %1 %2").arg(tasks).arg(conversions);
        co_return;
    };
    s.trayCanHideWindow = [r]() -> QCoro::Task<bool> { co_return r->canHide; };
    s.notify = [r](QString, QString body) -> QCoro::Task<> {
        r->steps << QStringLiteral("notify ") + body;
        co_return;
    };
    s.activeNativeDownloads = [r]() -> QCoro::Task<int> { co_return r->nativeDownloads; };
    s.startDueScheduledDownloads = [r]() -> QCoro::Task<> {
        ++r->ticks;
        if (r->dueWork)
            co_await r->dueWork->wait();
    };
    s.stampSessionEnded = [r](const QString& reason) { r->stamps << reason; };
    s.hardExit = [r] { ++r->exits; };
    return s;
}

// A shell over a container with the downloads table in memory.
struct ShellFixture : ShellContainer {
    std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>();
    std::unique_ptr<AppScaffoldState> shell;
    FakeHomeScreen home;

    explicit ShellFixture(QList<DownloadEntity> rows = {}, PreferenceEntries settings = {})
        : ShellContainer(std::move(rows), std::move(settings))
    {
        shell = std::make_unique<AppScaffoldState>(*container, servicesFor(recorded));
        shell->start();
    }
    ~ShellFixture() { shell.reset(); }
};

DownloadEntity live(qint64 id) { return makeRow(id, DownloadStatus::downloading); }

// Runs a quit to its end, marking when it returned.
QCoro::Task<> quitAndMark(AppScaffoldState* shell, QString reason, bool* ended)
{
    co_await shell->quit(std::move(reason));
    *ended = true;
}

} // namespace

class AppScaffoldStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installTranslations(); }
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    void navigationTapsResolveAndCloseTheDrawer()
    {
        ShellFixture f;
        f.shell->toggleHistoryDrawer();
        QVERIFY(f.shell->historyDrawerOpen());
        QSignalSpy focus(f.shell.get(), &AppScaffoldState::destinationFocusRequested);
        // Home is current: the drawer closes and focus stays.
        f.shell->handleNavigationTap(0);
        QVERIFY(!f.shell->historyDrawerOpen());
        f.shell->handleNavigationTap(1017);
        QCOMPARE(f.shell->destination(), 0);
        f.shell->handleNavigationTap(-4);
        QCOMPARE(f.shell->destination(), 0);
        f.shell->handleNavigationTap(1000);
        QCOMPARE(f.shell->destination(), 1000);
        QTRY_COMPARE(focus.count(), 1);
        QVERIFY(!f.shell->browserVisited());
        // Any route to the browser marks it visited; leaving keeps it.
        f.container->read(navigationProvider).navigateToTab(3000);
        QVERIFY(f.shell->browserVisited());
        f.shell->handleNavigationTap(0);
        QVERIFY(f.shell->browserVisited());
    }

    void jumpsReachTheHomeScreenOnlyWhereItCounts()
    {
        ShellFixture f;
        f.shell->setHomeScreen(&f.home);
        f.shell->navigateToSettings();
        f.shell->focusSearch();
        QVERIFY(f.home.calls.isEmpty());
        f.container->read(filterProvider).selectTab(int(FilterTab::video));
        f.shell->navigateToAllDownloads();
        QCOMPARE(f.shell->destination(), 0);
        QVERIFY(f.container->read(filterProvider).state().selectedTab == FilterTab::all);
        f.shell->focusSearch();
        QCOMPARE(f.home.calls, QStringList{"focusSearch"});
        f.home.calls.clear();
        f.shell->navigateToSettings();
        f.shell->pasteUrlAndStart();
        QCOMPARE(f.shell->destination(), 0);
        QTRY_COMPARE(f.home.calls, (QStringList{"reset", "focusUrl", "paste"}));
    }

    void panelSubjectChangesCloseTheDrawer()
    {
        ShellFixture f;
        DownloadEntity seven = makeRow(7, DownloadStatus::completed);
        DownloadEntity eight = makeRow(8, DownloadStatus::completed);
        RightPanelNotifier* panel = f.shell->rightPanel();
        panel->showDetail(seven);
        f.shell->toggleHistoryDrawer();
        panel->showDetail(seven, true);
        QVERIFY(f.shell->historyDrawerOpen());
        panel->showDetail(eight);
        QVERIFY(!f.shell->historyDrawerOpen());
        f.shell->toggleHistoryDrawer();
        panel->showQuickStart();
        QVERIFY(!f.shell->historyDrawerOpen());
        // With the drawer closed no panel change opens or touches it.
        panel->showDetail(seven);
        QVERIFY(!f.shell->historyDrawerOpen());
    }

    void trayQuitWithoutWorkFlushesStampsAndEnds()
    {
        ShellFixture f;
        QSignalSpy questions(f.shell.get(), &AppScaffoldState::confirmationRequested);
        waitTask(f.shell->quit(QStringLiteral("tray menu")));
        QCOMPARE(questions.count(), 0);
        QCOMPARE(f.recorded->stamps, QStringList{"quit:tray"});
        QCOMPARE(f.recorded->exits, 1);
        f.recorded->steps.removeAll(QStringLiteral("tray 0 0"));
        QCOMPARE(f.recorded->steps, (QStringList{"close pip", "save window", "analytics", "database"}));
        // Once quitting, a later request only logs.
        waitTask(f.shell->quit(QStringLiteral("keyboard shortcut")));
        QCOMPARE(f.recorded->exits, 1);
    }

    void runningDownloadsAreAskedAboutAgainWhenMoreStart()
    {
        ShellFixture f({live(1), live(2), makeRow(3, DownloadStatus::queued)});
        QSignalSpy questions(f.shell.get(), &AppScaffoldState::confirmationRequested);
        bool ended = false;
        auto quitting = quitAndMark(f.shell.get(), QStringLiteral("tray menu"), &ended);
        QTRY_COMPARE(questions.count(), 1);
        QCOMPARE(questions.at(0).at(2).toString(), QStringLiteral("2 downloads are still running. Quitting will pause them."));
        QVERIFY(f.recorded->steps.contains(QStringLiteral("show")));
        // A second request while the question is open shares it.
        f.shell->quitNow(QStringLiteral("keyboard shortcut"));
        // A download starts while the question is open.
        f.store->setStatus(3, DownloadStatus::downloading);
        f.shell->answerConfirmation(questions.at(0).at(0).toInt(), true);
        QTRY_COMPARE(questions.count(), 2);
        QVERIFY(questions.at(1).at(2).toString().startsWith(QStringLiteral("3 ")));
        QCOMPARE(f.recorded->exits, 0);
        f.shell->answerConfirmation(questions.at(1).at(0).toInt(), true);
        QTRY_VERIFY(ended);
        QCOMPARE(f.recorded->exits, 1);
        QCOMPARE(f.recorded->stamps, QStringList{"quit:tray"});
    }

    void decliningKeepsTheApplicationRunning()
    {
        ShellFixture f({live(1), live(2)});
        QSignalSpy questions(f.shell.get(), &AppScaffoldState::confirmationRequested);
        bool ended = false;
        auto quitting = quitAndMark(f.shell.get(), QStringLiteral("keyboard shortcut"), &ended);
        QTRY_COMPARE(questions.count(), 1);
        f.shell->answerConfirmation(questions.at(0).at(0).toInt(), false);
        QTRY_VERIFY(ended);
        QVERIFY(!f.shell->quitting());
        QCOMPARE(f.recorded->exits, 0);
        // The quit lease was never taken: new work is still admitted.
        f.shell->quitNow(QStringLiteral("keyboard shortcut"));
        QTRY_COMPARE(questions.count(), 2);
    }

    void aSlowFlushStillEndsWithinTheLimit()
    {
        ShellFixture f;
        f.recorded->databaseClose = std::make_shared<Latch>();
        bool ended = false;
        auto quitting = quitAndMark(f.shell.get(), QStringLiteral("window close button"), &ended);
        QTRY_VERIFY(f.recorded->steps.contains(QStringLiteral("database")));
        QVERIFY(!ended);
        f.timers->advance(std::chrono::seconds(3));
        QTRY_VERIFY(ended);
        QCOMPARE(f.recorded->stamps, QStringList{"quit:window"});
        QCOMPARE(f.recorded->exits, 1);
    }

    void closeButtonQuitsHidesOrMinimizes_data()
    {
        QTest::addColumn<bool>("minimizeToTray");
        QTest::addColumn<bool>("work");
        QTest::addColumn<bool>("canHide");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("exits");
        QTest::newRow("quits when idle") << false << false << true
                                         << QStringList{"close pip", "save window", "analytics", "database"} << 1;
        QTest::newRow("hides to a working tray")
            << false << true << true
            << QStringList{"save window", "hide", "tray 1 0", "notify 1 tasks keep running in the background."} << 0;
        QTest::newRow("minimizes without a tray") << false << true << false << QStringList{"save window", "minimize"}
                                                  << 0;
        QTest::newRow("the setting hides when idle") << true << false << true
                                                     << QStringList{"save window", "hide", "tray 0 0"} << 0;
    }
    void closeButtonQuitsHidesOrMinimizes()
    {
        QFETCH(bool, minimizeToTray);
        QFETCH(bool, work);
        QFETCH(bool, canHide);
        QFETCH(QStringList, steps);
        QFETCH(int, exits);
        ShellFixture f(work ? QList<DownloadEntity>{live(1)} : QList<DownloadEntity>{},
                       {{QStringLiteral("minimize_to_tray"), flag(minimizeToTray)}});
        f.recorded->canHide = canHide;
        waitTask(f.shell->closeWindow());
        f.recorded->steps.removeAll(QStringLiteral("tray 1 0"));
        f.recorded->steps.removeAll(QStringLiteral("tray 0 0"));
        QStringList expected = steps;
        expected.removeAll(QStringLiteral("tray 1 0"));
        expected.removeAll(QStringLiteral("tray 0 0"));
        QCOMPARE(f.recorded->steps, expected);
        QCOMPARE(f.recorded->exits, exits);
        if (work && canHide) {
            // The background notice is shown on the first hide only.
            waitTask(f.shell->closeWindow());
            QCOMPARE(f.recorded->steps.filter(QStringLiteral("notify")).size(), 1);
        }
    }

    void dropsReachTheHomeScreen()
    {
        ShellFixture f;
        f.shell->setHomeScreen(&f.home);
        QSignalSpy toasts(f.shell.get(), &AppScaffoldState::toastRequested);
        f.shell->setDropHighlight(true);
        waitTask(f.shell->drop({QStringLiteral("https://example.com/watch?v=1")}));
        QVERIFY(!f.shell->dropHighlight());
        QTRY_VERIFY(f.home.calls.contains(QStringLiteral("start https://example.com/watch?v=1")));

        QTemporaryDir dir;
        QFile list(dir.filePath(QStringLiteral("links.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("https://example.com/a\nhttps://example.com/b\n");
        list.close();
        f.home.calls.clear();
        waitTask(f.shell->drop({list.fileName(), QStringLiteral("/pictures/cat.png")}));
        QCOMPARE(f.home.calls.size(), 1);
        QVERIFY(f.home.calls.first().startsWith(QStringLiteral("batch https://example.com/a")));

        waitTask(f.shell->drop({QStringLiteral("/pictures/cat.png")}));
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.at(0).at(1).toString(), QStringLiteral("No valid links found."));
        // The converter's screen takes its own drops: no toast there.
        f.shell->handleNavigationTap(3);
        waitTask(f.shell->drop({QStringLiteral("/pictures/cat.png")}));
        QCOMPARE(toasts.count(), 1);
    }

    // A website link comes forward into the field and starts only once the
    // user agrees to download from its host; an unusable link is told.
    void websiteLinksStartOnlyOnceTheUserAgrees_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("answer"); // -1: no question is asked
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("calls");
        const QString video = QStringLiteral("https://video.example.com/watch?v=1");
        QTest::newRow("agreed") << QStringLiteral("korvel://download?url=%1&quality=1080").arg(QString::fromLatin1(QUrl::toPercentEncoding(video)))
                                << 1 << QStringLiteral("video.example.com")
                                << QStringList{"offer " + video, "link " + video + " 1080"};
        QTest::newRow("declined") << QStringLiteral("korvel://download?url=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(video))) << 0
                                  << QStringLiteral("video.example.com") << QStringList{"offer " + video};
        // Look-alike letters are named in their ASCII form.
        QTest::newRow("look-alike host")
            << QStringLiteral("korvel://download?url=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("https://\u0430pple.com/v"))))
            << 0 << QStringLiteral("xn--pple-43d.com") << QStringList{QStringLiteral("offer https://\u0430pple.com/v")};
        QTest::newRow("unusable") << QStringLiteral("korvel://download?url=notalink") << -1 << QString()
                                  << QStringList{"link"};
    }
    void websiteLinksStartOnlyOnceTheUserAgrees()
    {
        QFETCH(QString, link);
        QFETCH(int, answer);
        QFETCH(QString, host);
        QFETCH(QStringList, calls);
        ShellFixture f;
        f.shell->setHomeScreen(&f.home);
        f.shell->handleNavigationTap(Destination::settings);
        QSignalSpy questions(f.shell.get(), &AppScaffoldState::confirmationRequested);
        const auto request = WebsiteDownloadDeepLinkRequest::fromUri(Uri::parse(link));
        bool ended = false;
        auto handling = [](AppScaffoldState* shell, WebsiteDownloadDeepLinkRequest r, bool* done) -> QCoro::Task<> {
            auto handled = shell->handleWebsiteDownloadDeepLink(std::move(r));
            co_await std::move(handled);
            *done = true;
        }(f.shell.get(), request, &ended);
        if (answer >= 0) {
            QTRY_COMPARE(questions.count(), 1);
            QVERIFY2(questions.at(0).at(2).toString().contains(host), qPrintable(questions.at(0).at(2).toString()));
            // Nothing has started, nor playback left the picture-in-picture
            // window, while the question is open.
            QVERIFY(f.home.calls.filter(QStringLiteral("link")).isEmpty());
            QVERIFY(!f.recorded->steps.contains(QStringLiteral("end pip")));
            f.shell->answerConfirmation(questions.at(0).at(0).toInt(), answer == 1);
        }
        QTRY_VERIFY(ended);
        QCOMPARE(questions.count(), answer >= 0 ? 1 : 0);
        QCOMPARE(f.shell->destination(), int(Destination::home));
        QVERIFY(f.recorded->steps.contains(QStringLiteral("show")));
        QStringList seen = f.home.calls.filter(QRegularExpression(QStringLiteral("^(offer|link)")));
        QCOMPARE(seen, calls);
        QCOMPARE(f.recorded->steps.contains(QStringLiteral("end pip")), answer == 1);
    }

    void shortcutsAndTheDesktopThemeReachTheirTargets()
    {
        ShellFixture f;
        f.shell->setHomeScreen(&f.home);
        f.shell->pauseAllDownloads();
        QCOMPARE(f.home.calls, QStringList{"pause all"});
        f.shell->togglePip();
        QTRY_VERIFY(f.recorded->steps.contains(QStringLiteral("toggle pip")));
        f.shell->onSystemSuspend();
        QTRY_VERIFY(f.recorded->steps.contains(QStringLiteral("quiesce video")));
        // The system theme mode follows the desktop's preference once it states one.
        QSignalSpy changes(f.shell.get(), &AppScaffoldState::darkThemeChanged);
        f.shell->setSystemPrefersDark(true);
        QVERIFY(f.shell->darkTheme());
        f.shell->setSystemPrefersDark(false);
        QVERIFY(!f.shell->darkTheme());
        QCOMPARE(changes.count(), 2);
        // An explicit mode wins over the desktop.
        f.shell->switchTheme(true);
        QTRY_VERIFY(f.shell->darkTheme());
    }

    void wakesDuringATickCoalesceIntoOneMoreTick()
    {
        ShellFixture f;
        // The first tick runs on the loop's next turn.
        f.timers->advance(Microseconds(0));
        QTRY_COMPARE(f.recorded->ticks, 1);
        f.recorded->dueWork = std::make_shared<Latch>();
        f.shell->onApplicationResumed();
        f.timers->advance(Microseconds(0));
        QTRY_COMPARE(f.recorded->ticks, 2);
        for (int i = 0; i < 50; ++i)
            f.shell->onApplicationResumed();
        auto running = f.recorded->dueWork;
        f.recorded->dueWork.reset();
        running->open();
        for (int i = 0; i < 5; ++i) {
            f.timers->advance(Microseconds(0));
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(f.recorded->ticks, 3);
        f.timers->advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
        QCOMPARE(f.recorded->ticks, 3);
    }

    void progressTicksRunNoListenerOverTheList()
    {
        QList<DownloadEntity> rows;
        for (int i = 1; i <= 2000; ++i)
            rows << makeRow(i, i <= 3 ? DownloadStatus::downloading : DownloadStatus::completed);
        ShellFixture f(rows);
        QTRY_VERIFY(f.shell->trayDownloadListenerRuns() >= 1);
        const int before = f.shell->trayDownloadListenerRuns();
        for (int tick = 0; tick < 20; ++tick) {
            f.store->find(1)->downloadedBytes += 1000;
            f.store->emitRows();
        }
        QCoreApplication::processEvents();
        QCOMPARE(f.shell->trayDownloadListenerRuns() - before, 0);
        f.store->setStatus(2, DownloadStatus::completed);
        QTRY_COMPARE(f.shell->trayDownloadListenerRuns() - before, 1);
    }
};

KORVEL_TEST_CLASS(AppScaffoldStateTest);
#include "tst_app_scaffold_state.moc"
