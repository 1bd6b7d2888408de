#include "features/capture/results_only_popup.h"
#include "core/navigation/download_detail_requests.h"
#include "fake_shell_ports.h"
#include "core/navigation/navigation_notifier.h"
#include "core/utils/process/latch.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/capture/presentation/capture_download_coordinator.h"
#include "features/capture/wiring/capture_providers.h"
#include "core/services/uri_scheme/pending_website_download_deep_link.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/shell/presentation/home_commands.h"
#include "features/shell/presentation/capture_dispatch.h"
#include "shell_container.h"
#include "core/utils/url/uri.h"
#include "core/navigation/navigation_constants.h"
#include "shell_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <stdexcept>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace korvel;
using namespace korvel::test;

namespace {

// Stands in for the home screen: records the operations the shell calls.
// Capture hand-overs are noted as "start <url>" and, once `release` (if
// any) opens, "done <url>"; playlists as "playlist <url>".
class FakeHomeScreen final : public QObject, public HomeCommands {
    Q_OBJECT
    Q_INTERFACES(korvel::HomeCommands)
public:
    QStringList calls;
    // Capture hand-overs are kept apart from `calls`, so that a test can compare them exactly
    // without the focus and reset calls that navigation brings along.
    QStringList handed;
    std::vector<CaptureDownloadRequest> requests;
    // While this is null a hand-over finishes at once. With a closed latch it stays between its
    // "start" and its "done", which shows whether the next request waits.
    std::shared_ptr<Latch> release;
    void focusUrl() override { calls << QStringLiteral("focusUrl"); }
    void focusSearch() override { calls << QStringLiteral("focusSearch"); }
    void resetDownloadManagerNavigation() override { calls << QStringLiteral("reset"); }
    void pasteUrlAndStart() override { calls << QStringLiteral("paste"); }
    void pauseAllDownloads() override { calls << QStringLiteral("pause all"); }
    void resumeAllDownloads() override { calls << QStringLiteral("resume all"); }
    void checkClipboard() override { calls << QStringLiteral("clipboard"); }
    void setUrlAndStart(const QString& text) override { calls << QStringLiteral("start ") + text; }
    void showBatchImport(const QString& text) override { calls << QStringLiteral("batch ") + text; }
    void offerWebsiteDownload(const QString& url) override { calls << QStringLiteral("offer ") + url; }
    void handleWebsiteDownloadDeepLink(const QString& url, const QString& quality) override
    {
        // Both values go in with one arg() call, so a percent sequence inside the address is not
        // taken for a place marker. Trimming drops the gaps of empty values: an unusable link
        // gives "link" followed by two spaces, which becomes "link".
        calls << QStringLiteral("link %1 %2").arg(url, quality).trimmed();
    }
    QCoro::Task<> handleCaptureDownloadRequest(CaptureDownloadRequest request, ProxyRouteSnapshot) override
    {
        // Copied out before the request is moved away below, because the "done" note after the
        // wait still needs it.
        const QString url = request.preview.rawUrl;
        handed << QStringLiteral("start ") + url;
        requests.push_back(std::move(request));
        // The local copy keeps the latch alive through the wait, even if the test replaces or
        // clears `release` meanwhile.
        if (const std::shared_ptr<Latch> gate = release)
            co_await gate->wait();
        handed << QStringLiteral("done ") + url;
    }
    QCoro::Task<> handleCapturePlaylistOpen(QString url) override
    {
        handed << QStringLiteral("playlist ") + url;
        co_return;
    }
};

// What the shell asked of the window, the tray and the session.
struct Recorded {
    // The one list that the window, the tray's tooltip, the notifications, the video surfaces and
    // the process's end share, so that the order between them can be compared.
    QStringList steps;
    QStringList stamps;
    int exits = 0;
    // Null lets the database close at once; a closed latch makes the close hang until the test
    // opens it.
    std::shared_ptr<Latch> databaseClose;
    bool databaseClosed = false;
    // The conversion queue and the self-update, as their watches report them.
    std::shared_ptr<FakeConversions> conversions = std::make_shared<FakeConversions>();
    std::shared_ptr<FakeSelfUpdate> update = std::make_shared<FakeSelfUpdate>();
    // Keeps its own steps, where "tray 1 1" means enabled and visible. In the shared `steps` the
    // same word heads the tooltip's counts, so "tray 1 0" there is one download and no other work.
    // trayActions() reads the former.
    std::shared_ptr<FakeUpdateReadySurfaces> ready = std::make_shared<FakeUpdateReadySurfaces>();
    // A tray whose icon is there, unless a test says otherwise.
    std::shared_ptr<FakeShellTray> tray = [] {
        auto shown = std::make_shared<FakeShellTray>();
        shown->canHide = true;
        return shown;
    }();
    std::shared_ptr<FakeVideoSurfaces> video = std::make_shared<FakeVideoSurfaces>();
    std::shared_ptr<FakeShellWindow> window = std::make_shared<FakeShellWindow>();
    std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();
    std::shared_ptr<FakeNativeEngine> engine = std::make_shared<FakeNativeEngine>();
    // The due downloads' starts, over the container the ports are made for.
    std::shared_ptr<FakeDownloadWork> downloads;
    // The shell's ports over `container`, the video surfaces, the window, the
    // notifications and the process's end noting into the steps.
    ShellPorts portsOver(ProviderContainer& container);
    // What the tray's restart entry was set to, in order.
    QStringList trayActions() const { return ready->steps.filter(QStringLiteral("tray ")); }
};

// The end of the process as the steps, the stamps and the exits record it;
// the database closes once its latch, if any, opens.
struct RecordedProcessEnd final : FakeProcessEnd {
    // Keeps a reference, so the Recorded has to outlive the shell that owns this object through
    // its ports.
    explicit RecordedProcessEnd(Recorded& recorded)
        : r(recorded)
    {
    }
    QCoro::Task<> flushAnalytics() override
    {
        r.steps << QStringLiteral("analytics");
        co_return;
    }
    QCoro::Task<> closeDatabase() override
    {
        r.steps << QStringLiteral("database");
        // The wait keeps its latch: the test may drop its own before it opens.
        return closeAfter(r.databaseClose, &r.databaseClosed);
    }
    // Together with exitNow() this replaces the base's bookkeeping: the base's own `stamps` and
    // `exits` stay untouched, and tests read those of the Recorded.
    void stampSessionEnded(const QString& reason) override { r.stamps << reason; }
    void exitNow() override { ++r.exits; }

    // Static, with the latch taken by value: the suspended coroutine owns its share of the latch
    // and refers to nothing in this object, which may go with the shell's ports. The flag behind
    // `closed` must still exist when the latch opens.
    static QCoro::Task<> closeAfter(std::shared_ptr<Latch> latch, bool* closed)
    {
        if (latch)
            co_await latch->wait();
        *closed = true;
    }

    Recorded& r;
};

ShellPorts Recorded::portsOver(ProviderContainer& container)
{
    video->note = [this](const QString& step) { steps << step; };
    window->note = video->note;
    tray->note = video->note;
    notifications->note = video->note;
    ShellPorts ports = testShellPorts(container, update, ready, video, window,
                                      std::make_shared<RecordedProcessEnd>(*this), conversions, tray);
    // testShellPorts takes no argument for these ports and fills in quiet ones, so they are
    // swapped afterwards for the ones whose state the tests set and read.
    ports.notifications = notifications;
    ports.nativeEngine = engine;
    // Made on the first call because it needs the container, then kept: a second shell over the
    // same container goes on counting in the same `dueStarts`.
    if (!downloads)
        downloads = std::make_shared<FakeDownloadWork>(container);
    ports.downloadWork = downloads;
    return ports;
}

// A shell over a container with the downloads table in memory.
struct ShellFixture : ShellContainer {
    std::shared_ptr<Recorded> recorded;
    std::unique_ptr<AppScaffoldState> shell;
    FakeHomeScreen home;

    explicit ShellFixture(QList<DownloadEntity> rows = {}, PreferenceEntries settings = {},
                          std::shared_ptr<Recorded> given = std::make_shared<Recorded>(),
                          std::vector<ProviderOverride> overrides = {})
        : ShellContainer(std::move(rows), std::move(settings), std::move(overrides))
        , recorded(std::move(given))
    {
        shell = makeTestShell(*container, recorded->portsOver(*container));
        // The home state is what capture hand-overs reach. Tests of focus, paste, drops or links
        // also pass the same object to setHomeScreen(), the loaded view. The home state is set
        // before start(), so that it is there for whatever the shell takes up on starting.
        shell->setHomeState(&home);
        shell->start();
    }
    // The shell must go first. `home` is declared after `shell` and would otherwise be destroyed
    // before it, while the shell still has its address. The container is disposed later, by the
    // base's destructor.
    ~ShellFixture() { shell.reset(); }
};


// The capture popup as the shell sees it: hides on request, unless told to
// hang, and keeps the results it is sent.
class CapturePopupStandIn final : public korvel::test::ResultsOnlyPopup {
public:
    QStringList steps;
    std::vector<PopupActionResult> results;
    // Null lets hide() return at once. With a closed latch the popup hangs, but the step is noted
    // before the wait, so a test can still see that hiding was asked for.
    std::shared_ptr<Latch> hideHangs;
    QCoro::Task<> hide() override
    {
        steps << QStringLiteral("hide popup");
        if (hideHangs)
            co_await hideHangs->wait();
    }
    QCoro::Task<> setActionResult(PopupActionResult result) override
    {
        results.push_back(std::move(result));
        co_return;
    }
    QCoro::Task<> setOutputSummary(std::optional<Json> summary) override
    {
        summaries.push_back(std::move(summary));
        co_return;
    }
    // Stays true even after hide(), so it does not tell whether the popup was asked to go; `steps`
    // does.
    bool isVisible() const override { return true; }
    // Each element is itself optional, which keeps "sent an empty summary" apart from "sent
    // nothing": the first adds an element without a value, the second leaves the list as it was.
    std::vector<std::optional<Json>> summaries;
};

// Fills in just the id, the address and the direct flag. No preset snapshot is set here, so one
// found on a request at the home screen was added on its way through the shell.
CaptureDownloadRequest captureRequestFor(const QString& url, bool direct, const QString& operationId = QStringLiteral("op"))
{
    CaptureDownloadRequest request;
    request.operationId = operationId;
    request.preview.rawUrl = url;
    request.directDownload = direct;
    return request;
}

// The capture popup the shell's container hands out, made before the container.
struct CapturePopupHolder {
    std::shared_ptr<CapturePopupStandIn> popup = std::make_shared<CapturePopupStandIn>();
};

// A shell whose home screen takes capture requests, one after another,
// each held open until the home screen's `release` opens.
struct CaptureShellFixture : CapturePopupHolder, ShellFixture {
    PlaylistSheetOpenCount& sheets = container->read(playlistSheetOpenCountProvider);
    // The loaded view, which is not the state the hand-overs reach, as in the app.
    QObject view;

    // Bases are built in the order they are listed, so `popup` exists by the time the override is
    // made from it. As a member of this struct it would not be built yet when the ShellFixture
    // constructor runs.
    explicit CaptureShellFixture(QList<DownloadEntity> rows = {})
        : ShellFixture(std::move(rows), {}, std::make_shared<Recorded>(),
                       {floatingWindowProvider.overrideWithShared(popup)})
    {
        // The base constructor has already started a shell over this container. The new one is
        // built before the assignment destroys the old one, and both take their ports from the
        // same Recorded, so the steps may hold notes from either.
        shell = makeTestShell(*container, recorded->portsOver(*container));
        shell->setHomeState(&home);
        shell->start();
        shell->setHomeScreen(&view);
    }
    void put(CaptureDownloadRequest request) { container->read(pendingCaptureDownloadProvider).put(std::move(request)); }
};

DownloadEntity live(qint64 id) { return makeRow(id, DownloadStatus::downloading); }

// Runs a quit to its end, marking when it returned.
QCoro::Task<> quitAndMark(AppScaffoldState* shell, QString reason, bool* ended)
{
    // Returns after a declined quit as well as after a completed one, so `ended` alone does not
    // say that the process ended; tests look at `exits` for that. Both pointers must stay valid
    // until then, as the flag is a local of the test.
    co_await shell->quit(std::move(reason));
    *ended = true;
}

} // namespace

class AppScaffoldStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tests compare questions and toasts word for word in English, so the texts have to be
    // installed before the first of them runs.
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
        // 1017 and -4 are no destinations and leave home current, while 1000 below is one and is
        // taken.
        f.shell->handleNavigationTap(1017);
        QCOMPARE(f.shell->destination(), 0);
        f.shell->handleNavigationTap(-4);
        QCOMPARE(f.shell->destination(), 0);
        f.shell->handleNavigationTap(1000);
        QCOMPARE(f.shell->destination(), 1000);
        // One request for the four taps so far: the tap on the current destination and the two
        // refused ones asked for no focus. It is waited for, as the signal may come after the tap
        // has returned.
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
        // Away from home the search shortcut is dropped and not kept for later: the list is still
        // empty, and further down a second focusSearch() gives exactly one call.
        QVERIFY(f.home.calls.isEmpty());
        f.container->read(filterProvider).selectTab(int(FilterTab::video));
        f.shell->navigateToAllDownloads();
        QCOMPARE(f.shell->destination(), 0);
        // Going to all downloads also puts the filter back from video to all; without that the
        // list would still hide everything but videos.
        QVERIFY(f.container->read(filterProvider).state().selectedTab == FilterTab::all);
        f.shell->focusSearch();
        QCOMPARE(f.home.calls, QStringList{"focusSearch"});
        f.home.calls.clear();
        f.shell->navigateToSettings();
        f.shell->pasteUrlAndStart();
        QCOMPARE(f.shell->destination(), 0);
        // The destination changes at once, but the home screen's calls follow later and are waited
        // for. Their order counts: the navigation is reset and the field focused before the paste.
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
        // The same download again, with just the second argument changed. The subject stays id 7,
        // so the drawer stays open; id 8 below is a new subject and closes it.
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
        // The stamp is a short form of the reason: "tray menu" becomes "quit:tray", and further
        // down "window close button" becomes "quit:window".
        QCOMPARE(f.recorded->stamps, QStringList{"quit:tray"});
        QCOMPARE(f.recorded->exits, 1);
        // The tooltip is refreshed independently of the quit, so its note may stand at any place
        // in the list or be missing. It is taken out before the order is compared.
        f.recorded->steps.removeAll(QStringLiteral("tray 0 0"));
        // The database closes last, after the picture-in-picture window is closed, the window
        // state saved and the analytics flushed.
        QCOMPARE(f.recorded->steps, (QStringList{"close pip", "save window", "analytics", "database"}));
        QCOMPARE(f.recorded->engine->shutdowns, 1);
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
        // The queued third row is not counted: of three listed downloads two are running.
        QCOMPARE(questions.at(0).at(2).toString(), QStringLiteral("2 downloads are still running. Quitting will pause them."));
        // The window is brought up along with the question, since a quit from the tray may come
        // while it is hidden.
        QVERIFY(f.recorded->steps.contains(QStringLiteral("show")));
        // A second request while the question is open shares it.
        f.shell->quitNow(QStringLiteral("keyboard shortcut"));
        // A download starts while the question is open.
        f.store->setStatus(3, DownloadStatus::downloading);
        // This agrees to stopping two downloads, but by now three are running. The answer does not
        // cover the third, so the shell asks again with the new count and has not exited yet.
        f.shell->answerConfirmation(questions.at(0).at(0).toInt(), true);
        QTRY_COMPARE(questions.count(), 2);
        QVERIFY(questions.at(1).at(2).toString().startsWith(QStringLiteral("3 ")));
        QCOMPARE(f.recorded->exits, 0);
        f.shell->answerConfirmation(questions.at(1).at(0).toInt(), true);
        QTRY_VERIFY(ended);
        QCOMPARE(f.recorded->exits, 1);
        // One stamp, carrying the reason of the first request; the shortcut's request joined the
        // open quit and left none of its own.
        QCOMPARE(f.recorded->stamps, QStringList{"quit:tray"});
    }

    // One running download or conversion is named in the singular.
    void theQuitQuestionNamesItsCount_data()
    {
        QTest::addColumn<int>("downloads");
        QTest::addColumn<int>("conversions");
        QTest::addColumn<QString>("question");
        QTest::newRow("one download") << 1 << 0
                                      << QStringLiteral("1 download is still running. Quitting will pause it.");
        QTest::newRow("one conversion") << 0 << 1
                                        << QStringLiteral("1 conversion is still running. Quitting will stop it.");
        QTest::newRow("two conversions") << 0 << 2
                                         << QStringLiteral("2 conversions are still running. Quitting will stop them.");
    }
    void theQuitQuestionNamesItsCount()
    {
        QFETCH(int, downloads);
        QFETCH(int, conversions);
        QFETCH(QString, question);
        QList<DownloadEntity> rows;
        for (int id = 1; id <= downloads; ++id)
            rows.append(live(id));
        ShellFixture f(rows);
        // Both counts are set because the shell can read either: unfinished() answers with
        // `listed`, readUnfinished() with `stored`. With equal numbers the question reads the same
        // whichever is used.
        f.recorded->conversions->listed = conversions;
        f.recorded->conversions->stored = conversions;
        QSignalSpy questions(f.shell.get(), &AppScaffoldState::confirmationRequested);
        bool ended = false;
        auto quitting = quitAndMark(f.shell.get(), QStringLiteral("tray menu"), &ended);
        QTRY_COMPARE(questions.count(), 1);
        QCOMPARE(questions.at(0).at(2).toString(), question);
        // Declining lets the quit's coroutine finish while the fixture and `ended`, which it
        // points to, still exist.
        f.shell->answerConfirmation(questions.at(0).at(0).toInt(), false);
        QTRY_VERIFY(ended);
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
        // A second question shows that the declined quit left nothing open behind it: a quit still
        // in progress would have taken this request in without asking again.
        QTRY_COMPARE(questions.count(), 2);
    }

    void aSlowFlushStillEndsWithinTheLimit()
    {
        ShellFixture f;
        f.recorded->databaseClose = std::make_shared<Latch>();
        bool ended = false;
        auto quitting = quitAndMark(f.shell.get(), QStringLiteral("window close button"), &ended);
        QTRY_VERIFY(f.recorded->steps.contains(QStringLiteral("database")));
        // The database step is noted but its latch is closed, so the quit is still waiting for the
        // flush at this point.
        QVERIFY(!ended);
        // Moves the manual clock to the flush limit, so the test does not spend three real
        // seconds. The quit then stamps and exits although the database has not closed.
        f.timers->advance(std::chrono::seconds(3));
        QTRY_VERIFY(ended);
        QCOMPARE(f.recorded->stamps, QStringList{"quit:window"});
        QCOMPARE(f.recorded->exits, 1);
        // The slow close ends after all: nothing is left waiting on it.
        f.recorded->databaseClose->open();
        // Waited for before the fixture goes, because the late close writes its flag into the
        // Recorded through a plain pointer.
        QTRY_VERIFY(f.recorded->databaseClosed);
    }

    void closeButtonQuitsHidesOrMinimizes_data()
    {
        QTest::addColumn<bool>("minimizeToTray");
        QTest::addColumn<bool>("work");
        QTest::addColumn<bool>("canHide");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("exits");
        // The one row that exits: no work is running and the setting is off. Either of the two is
        // enough to keep the application alive, as the rows below show.
        QTest::newRow("quits when idle") << false << false << true
                                         << QStringList{"close pip", "save window", "analytics", "database"} << 1;
        QTest::newRow("hides to a working tray")
            << false << true << true
            << QStringList{"save window", "hide", "tray 1 0", "notify 1 task keeps running in the background."} << 0;
        // Without a tray icon there would be no way back to a hidden window, so it is minimized,
        // and no notice is shown.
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
        f.recorded->tray->canHide = canHide;
        waitTask(f.shell->closeWindow());
        // Tooltip updates arrive at no fixed place among the steps, so they are removed here and
        // from the expected list below. The "tray" entries in the rows therefore describe what
        // happens but are not compared.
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
        // The drop itself ends the highlight that was set while something hovered over the window.
        QVERIFY(!f.shell->dropHighlight());
        QTRY_VERIFY(f.home.calls.contains(QStringLiteral("start https://example.com/watch?v=1")));

        QTemporaryDir dir;
        QFile list(dir.filePath(QStringLiteral("links.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("https://example.com/a\nhttps://example.com/b\n");
        // Closed before the drop, so that the written lines are on disk when the shell reads the
        // file.
        list.close();
        f.home.calls.clear();
        waitTask(f.shell->drop({list.fileName(), QStringLiteral("/pictures/cat.png")}));
        // One call for the two dropped items: the text file is read and its links are offered as a
        // batch, while the picture beside it is ignored without a toast, as there was something to
        // take.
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
        // The address has a question mark and an equals sign of its own. Percent-encoding keeps it
        // whole as a single value, apart from the link's own "quality".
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
        // The lambda captures nothing and gets everything as parameters. A coroutine keeps its
        // parameters in its own frame but not the lambda object, which is a temporary here and
        // gone once this statement ends.
        auto handling = [](AppScaffoldState* shell, WebsiteDownloadDeepLinkRequest r, bool* done) -> QCoro::Task<> {
            auto handled = shell->handleWebsiteDownloadDeepLink(std::move(r));
            co_await std::move(handled);
            *done = true;
        }(f.shell.get(), request, &ended);
        if (answer >= 0) {
            QTRY_COMPARE(questions.count(), 1);
            // The host has to stand in the question itself, as that is what the user agrees to.
            // For the look-alike row this is "xn--pple-43d.com", although the field gets the
            // address with its original letters.
            QVERIFY2(questions.at(0).at(2).toString().contains(host), qPrintable(questions.at(0).at(2).toString()));
            // Nothing has started, nor playback left the picture-in-picture
            // window, while the question is open.
            QVERIFY(f.home.calls.filter(QStringLiteral("link")).isEmpty());
            QVERIFY(!f.recorded->steps.contains(QStringLiteral("end pip")));
            f.shell->answerConfirmation(questions.at(0).at(0).toInt(), answer == 1);
        }
        QTRY_VERIFY(ended);
        QCOMPARE(questions.count(), answer >= 0 ? 1 : 0);
        // Checked for every row: the shell leaves the settings and comes forward even when the
        // user declines or the link is unusable.
        QCOMPARE(f.shell->destination(), int(Destination::home));
        QVERIFY(f.recorded->steps.contains(QStringLiteral("show")));
        // Anchored at the start, so that focus and reset calls drop out and a word inside an
        // address cannot match.
        QStringList seen = f.home.calls.filter(QRegularExpression(QStringLiteral("^(offer|link)")));
        QCOMPARE(seen, calls);
        // Playback leaves the picture-in-picture window in the agreed row alone; declining, or a
        // link without a question, leaves it as it is.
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
        // One signal for each of the two switches, to dark and back to light. The desktop is left
        // preferring light, so the dark theme below can come from nothing but the explicit mode.
        QCOMPARE(changes.count(), 2);
        // An explicit mode wins over the desktop.
        f.shell->switchTheme(true);
        QTRY_VERIFY(f.shell->darkTheme());
    }

    // Coming back online wakes the due work once; staying online does not.
    void reconnectingWakesTheSchedulerOnce()
    {
        auto connectivity = std::make_shared<FakeConnectivity>();
        struct ConnectedShell : ShellContainer {
            std::unique_ptr<AppScaffoldState> shell;
            std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>();
            explicit ConnectedShell(std::shared_ptr<ConnectivityService> connectivity)
                : ShellContainer({}, {}, {downloadConnectivityProvider.overrideWithShared(std::move(connectivity))})
            {
                shell = makeTestShell(*container, recorded->portsOver(*container));
                shell->start();
            }
            // `recorded` is declared after `shell` and would be destroyed before it, while the
            // shell's process end still refers to it. Dropping the shell here lets it go while
            // everything it uses exists.
            ~ConnectedShell() { shell.reset(); }
        } f(connectivity);
        QVERIFY(f.settleDueWork(*f.shell));
        // Taken after the work has settled, because starting the shell already wakes it; from here
        // on each further start is due to a connection change.
        const int before = f.recorded->downloads->dueStarts;
        connectivity->send({ConnectionKind::none});
        QVERIFY(f.settleDueWork(*f.shell));
        // Losing the connection is a change too, but it wakes nothing.
        QCOMPARE(f.recorded->downloads->dueStarts, before);
        connectivity->send({ConnectionKind::wifi});
        QVERIFY(f.driveDueWorkUntil([&f, before] { return f.recorded->downloads->dueStarts == before + 1; }));
        // The kinds of connection change while the shell stays online, so this is no reconnection
        // and the count stays at one more than before.
        connectivity->send({ConnectionKind::wifi, ConnectionKind::vpn});
        QVERIFY(f.settleDueWork(*f.shell));
        QCOMPARE(f.recorded->downloads->dueStarts, before + 1);
    }

    void wakesDuringATickCoalesceIntoOneMoreTick()
    {
        ShellFixture f;
        QVERIFY(f.settleDueWork(*f.shell));
        const int before = f.recorded->downloads->dueStarts;
        QVERIFY(before >= 1);
        // Keeps the next start of due downloads open, so that the wakes below fall into a tick
        // that is certainly still running.
        f.recorded->downloads->dueHold = std::make_shared<Latch>();
        f.shell->onApplicationResumed();
        QVERIFY(f.driveDueWorkUntil([&f, before] { return f.recorded->downloads->dueStarts == before + 1; }));
        for (int i = 0; i < 50; ++i)
            f.shell->onApplicationResumed();
        // The local copy is needed to open the latch after the member is cleared. Clearing first
        // matters: the follow-up tick reads `dueHold` again and must find nothing to wait on.
        auto running = f.recorded->downloads->dueHold;
        f.recorded->downloads->dueHold.reset();
        running->open();
        QVERIFY(f.settleDueWork(*f.shell));
        // With `before` at 1, the held tick makes it 2 and the fifty wakes together make it 3.
        // None is lost, as one more tick runs, and none piles up.
        QCOMPARE(f.recorded->downloads->dueStarts, before + 2);
        // A second later nothing more has started, so the fifty wakes left no delayed tick behind
        // either.
        f.timers->advance(std::chrono::seconds(1));
        QVERIFY(f.settleDueWork(*f.shell));
        QCOMPARE(f.recorded->downloads->dueStarts, before + 2);
    }

    void progressTicksRunNoListenerOverTheList()
    {
        QList<DownloadEntity> rows;
        for (int i = 1; i <= 2000; ++i)
            rows << makeRow(i, i <= 3 ? DownloadStatus::downloading : DownloadStatus::completed);
        ShellFixture f(rows);
        // The first run comes with the list itself. Waiting for it gives a baseline that later
        // runs can be measured against.
        QTRY_VERIFY(f.shell->trayDownloadListenerRuns() >= 1);
        const int before = f.shell->trayDownloadListenerRuns();
        const int conversionsBefore = f.shell->trayConversionListenerRuns();
        const int updatesBefore = f.shell->trayUpdateListenerRuns();
        // Twenty updates of a list of 2000 rows in which just the received bytes of one row
        // change. The number of running downloads stays at three, so none of the three tray
        // listeners may run.
        for (int tick = 0; tick < 20; ++tick) {
            f.store->find(1)->downloadedBytes += 1000;
            f.store->emitRows();
        }
        // Lets queued deliveries happen before the counts are compared; otherwise a listener that
        // was merely late would pass as one that did not run.
        QCoreApplication::processEvents();
        QCOMPARE(f.shell->trayDownloadListenerRuns() - before, 0);
        QCOMPARE(f.shell->trayConversionListenerRuns() - conversionsBefore, 0);
        QCOMPARE(f.shell->trayUpdateListenerRuns() - updatesBefore, 0);
        // Now the number of running downloads does change, from three to two, and the listener
        // runs once.
        f.store->setStatus(2, DownloadStatus::completed);
        QTRY_COMPARE(f.shell->trayDownloadListenerRuns() - before, 1);
    }

    // A new number of running conversions reaches the tooltip; a progress step
    // of the queue, which leaves the number as it was, does not.
    void conversionCountsReachTheTray()
    {
        ShellFixture f;
        QTRY_VERIFY(f.recorded->steps.contains(QStringLiteral("tray 0 0")));
        // The callback exists once the shell watches the queue; the test calls it below to
        // announce changes, and calling an empty std::function would throw.
        QVERIFY(f.recorded->conversions->changed);
        f.recorded->steps.clear();
        f.recorded->conversions->listed = 2;
        f.recorded->conversions->changed();
        QTRY_COMPARE(f.recorded->steps, QStringList{"tray 0 2"});
        // Announced again with two still listed, as a progress step would be. The tooltip text
        // would be the same, so no second update may follow.
        f.recorded->conversions->changed();
        QCoreApplication::processEvents();
        QCOMPARE(f.recorded->steps, QStringList{"tray 0 2"});
    }

    // An authoritative measurement also counts the jobs the database holds;
    // the larger count applies.
    void authoritativeMeasurementsCountStoredConversions_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("authoritative");
        QTest::newRow("stored, not yet listed") << 0 << 2 << 2;
        QTest::newRow("listed, not yet stored") << 3 << 1 << 3;
    }
    void authoritativeMeasurementsCountStoredConversions()
    {
        QFETCH(int, listed);
        QFETCH(int, stored);
        QFETCH(int, authoritative);
        ShellFixture f;
        f.recorded->conversions->listed = listed;
        f.recorded->conversions->stored = stored;
        // True asks for the authoritative measurement, the larger of the two counts: 0 listed and
        // 2 stored give 2, 3 listed and 1 stored give 3. With false, below, the stored count has
        // no part in the answer.
        QCOMPARE(waitTask(f.shell->activeWorkActivity(true)).conversions, authoritative);
        QCOMPARE(waitTask(f.shell->activeWorkActivity(false)).conversions, listed);
    }

    // The shown list's live rows count wherever they stand among the finished
    // ones (c completed, x failed, d downloading, m merging, v converting);
    // a one-shot post (p) runs but cannot pause.
    void theShownListCountsItsLiveRows_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<int>("unpausable");
        QTest::newRow("finished only") << "ccxcccxc" << 0 << 0;
        QTest::newRow("first") << "dcccxccc" << 1 << 0;
        QTest::newRow("last") << "cccxcccd" << 1 << 0;
        // The live rows are m, d, v and p, which makes four. Merging, converting and the one-shot
        // post cannot pause, so three are unpausable and d alone can be paused.
        QTest::newRow("scattered") << "cmccdcxcvcp" << 4 << 3;
    }
    void theShownListCountsItsLiveRows()
    {
        QFETCH(QString, rows);
        QFETCH(int, downloads);
        QFETCH(int, unpausable);
        QList<DownloadEntity> list;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const char kind = rows.at(i).toLatin1();
            // Every letter not named here counts as downloading. That includes p, whose row
            // differs from d in its download method, set below.
            const DownloadStatus status = kind == 'c'   ? DownloadStatus::completed
                                          : kind == 'x' ? DownloadStatus::failed
                                          : kind == 'm' ? DownloadStatus::merging
                                          : kind == 'v' ? DownloadStatus::converting
                                                        : DownloadStatus::downloading;
            DownloadEntity row = makeRow(i + 1, status);
            if (kind == 'p')
                row.downloadMethod = DownloadMethod::ytdlpPostOnce;
            list << row;
        }
        ShellFixture f(list);
        // The list reaches the shell some time after the fixture is built; measuring earlier would
        // count an empty list.
        QTRY_COMPARE(f.container->read(downloadsNotifierProvider).state().downloads.size(), rows.size());
        const ActiveWorkActivity activity = waitTask(f.shell->activeWorkActivity(false));
        QCOMPARE(activity.downloads, downloads);
        QCOMPARE(activity.unpausableDownloads, unpausable);
        QTRY_VERIFY(f.recorded->steps.contains(QStringLiteral("tray %1 0").arg(downloads)));
    }

    // The restart-to-update entry follows the self-update as it changes.
    void updateChangesRefreshTheReadySurfaces()
    {
        ShellFixture f;
        QTRY_VERIFY(f.recorded->trayActions().contains(QStringLiteral("tray 0 0")));
        QVERIFY(f.recorded->update->changed);
        // The first refresh is waited for and pending events are run before the steps are cleared,
        // so that what is seen afterwards stems from the change made below.
        QCoreApplication::processEvents();
        f.recorded->ready->steps.clear();
        f.recorded->update->authority = true;
        f.recorded->update->changed();
        QTRY_VERIFY(!f.recorded->trayActions().isEmpty());
        // A tray refresh still under way may show the entry a second time, never otherwise.
        QStringList actions = f.recorded->trayActions();
        actions.removeDuplicates();
        QCOMPARE(actions, QStringList{"tray 1 1"});
    }

    // A direct request that starts in the background is done; one whose
    // direct start declines, and every other, goes to the home route.
    void captureRequestsTakeTheirRoute_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("startsDirectly");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("direct, started") << true << true << QStringList{QStringLiteral("direct")};
        QTest::newRow("direct, declined") << true << false << QStringList{QStringLiteral("direct"), QStringLiteral("home")};
        // The direct start would succeed here, yet it must not be tried at all: "direct" is
        // missing from the expected list because the request did not ask for it.
        QTest::newRow("not direct") << false << true << QStringList{QStringLiteral("home")};
    }
    void captureRequestsTakeTheirRoute()
    {
        QFETCH(bool, direct);
        QFETCH(bool, startsDirectly);
        QFETCH(QStringList, expected);
        QStringList taken;
        // This lambda is a coroutine with a capture, so the named object has to outlive its task.
        // It does: waitTask below returns after the whole dispatch is done. The same holds for
        // `start`.
        const CaptureHomeRoute home = [&taken](CaptureDownloadRequest, ProxyRouteSnapshot) -> QCoro::Task<> {
            taken << QStringLiteral("home");
            co_return;
        };
        const CaptureDirectStart start = [&taken, startsDirectly](CaptureDownloadRequest, ProxyRouteSnapshot) -> QCoro::Task<bool> {
            taken << QStringLiteral("direct");
            co_return startsDirectly;
        };
        waitTask(dispatchCaptureDownloadRequest({}, captureRequestFor(QStringLiteral("https://example.com/v"), direct), home, start));
        QCOMPARE(taken, expected);
    }

    // Requests from the popup wait their turn; each hides the popup, brings
    // the window forward and reaches the home screen with the preset that
    // was active when it arrived.
    void captureRequestsReachTheHomeScreenInTurn()
    {
        CaptureShellFixture f;
        f.shell->handleNavigationTap(Destination::settings);
        f.home.release = std::make_shared<Latch>();
        ActivePresetController& presets = f.container->read(activePresetProvider);
        // Read before the requests are put in, as this is the preset each of them must still carry
        // when it reaches the home screen.
        const QString before = presets.state().currentConfig.id;
        f.put(captureRequestFor(QStringLiteral("https://example.com/a"), false, QStringLiteral("a")));
        f.put(captureRequestFor(QStringLiteral("https://example.com/b"), false, QStringLiteral("b")));
        // Taken out of the mailbox at once, although the second request still waits: the shell
        // queues the requests itself, so the mailbox is free for the next one.
        QVERIFY(!f.container->read(pendingCaptureDownloadProvider).value());
        // The closed latch keeps the first request at the home screen, and the second has not been
        // handed over yet.
        QTRY_COMPARE(f.home.handed, QStringList{QStringLiteral("start https://example.com/a")});
        QCOMPARE(f.shell->destination(), int(Destination::home));
        QCOMPARE(f.popup->steps, QStringList{QStringLiteral("hide popup")});
        QVERIFY(f.recorded->steps.contains(QStringLiteral("show")));
        QVERIFY(f.recorded->steps.contains(QStringLiteral("end pip")));
        f.home.release->open();
        // Two notes for each request. The order that follows puts the first one's "done" before
        // the second one's "start", so the two do not overlap.
        QTRY_COMPARE(f.home.handed.size(), 4);
        QCOMPARE(f.home.handed, (QStringList{QStringLiteral("start https://example.com/a"), QStringLiteral("done https://example.com/a"),
                                        QStringLiteral("start https://example.com/b"), QStringLiteral("done https://example.com/b")}));
        for (const CaptureDownloadRequest& request : f.home.requests) {
            QVERIFY(request.presetSnapshot && request.presetSnapshot->activePreset);
            QCOMPARE(request.presetSnapshot->activePreset->id, before);
        }
    }

    // A popup that does not hide within 800 ms holds nothing up; a direct
    // request that cannot reach a home screen tells the popup it failed.
    void aStuckPopupOrAMissingHomeScreenDoesNotStopTheQueue()
    {
        CaptureShellFixture f;
        f.shell->setHomeScreen(nullptr);
        f.popup->hideHangs = std::make_shared<Latch>();
        f.put(captureRequestFor(QStringLiteral("https://example.com/a"), true, QStringLiteral("a")));
        // The clock is moved once hiding has been asked for, so that the 800 ms count from there.
        QTRY_COMPARE(f.popup->steps.size(), 1);
        // One millisecond short of the limit the window must still wait for the popup; the next
        // step brings the clock to exactly 800 ms and lets the request go on.
        f.timers->advance(std::chrono::milliseconds(799));
        QVERIFY(!f.recorded->steps.contains(QStringLiteral("show")));
        f.timers->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(f.recorded->steps.contains(QStringLiteral("show")));
        QTRY_COMPARE(f.popup->results.size(), size_t(1));
        const PopupActionResult failed = f.popup->results.front();
        QCOMPARE(failed.kind, PopupActionResult::Kind::failed);
        // The failure carries the request's own operation id, which tells the popup which of its
        // actions it belongs to.
        QCOMPARE(failed.operationId, std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(failed.message, AppLocalizations::tr(QStringLiteral("downloads.startFailedGeneric")));
        // Lets the hanging hide() finish, so that the next request does not have to sit out the
        // limit.
        f.popup->hideHangs->open();
        // The next request goes on, to the home screen that is there by now.
        f.shell->setHomeScreen(&f.view);
        f.put(captureRequestFor(QStringLiteral("https://example.com/b"), false, QStringLiteral("b")));
        QTRY_COMPARE(f.home.handed.size(), 2);
        // Still the one failure from before: the second request reached the home screen and
        // reported nothing to the popup.
        QCOMPARE(f.popup->results.size(), size_t(1));
    }

    void captureOpensOnlyYouTubePlaylists()
    {
        CaptureShellFixture f;
        CaptureTextMailbox& open = f.container->read(pendingCaptureOpenInAppProvider);
        const QString playlist = QStringLiteral("https://www.youtube.com/playlist?list=PL1234567890");
        open.put(playlist);
        QTRY_COMPARE(f.home.handed, QStringList{QStringLiteral("playlist ") + playlist});
        QVERIFY(!open.value());
        // Anything else is the home screen's to take.
        const QString video = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        open.put(video);
        // Left in the mailbox for the home screen, unlike the playlist above, which the shell took
        // out.
        QCOMPARE(open.value(), std::optional<QString>(video));
    }

    // A saved file plays in the right panel's player when the panel fits,
    // else in the full-window player; unknown, escaping or missing files play nowhere.
    void aCapturedSavedFilePlaysWhereItFits()
    {
        QTemporaryDir folder;
        DownloadEntity song = makeRow(4, DownloadStatus::completed);
        song.savePath = folder.path();
        song.filename = QStringLiteral("song.mp3");
        DownloadEntity gone = makeRow(5, DownloadStatus::completed);
        gone.savePath = folder.path();
        gone.filename = QStringLiteral("gone.mp3");
        DownloadEntity escaping = makeRow(6, DownloadStatus::completed);
        // The folder "inner" joined with "../song.mp3" leads to the very file of download 4. This
        // row stands first in the fixture's list, so a search that merely tidied the paths would
        // find id 6 where 4 is expected.
        escaping.savePath = folder.filePath(QStringLiteral("inner"));
        escaping.filename = QStringLiteral("../song.mp3");
        QFile file(folder.filePath(song.filename));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        CaptureShellFixture f({escaping, song, gone});
        QTRY_COMPARE(f.shell->findDownloadBySavedPath(folder.filePath(QStringLiteral("song.mp3")))->id, qint64(4));
        QVERIFY(!f.shell->findDownloadBySavedPath(folder.filePath(QStringLiteral("other.mp3"))));
        CaptureTextMailbox& play = f.container->read(pendingCapturePlaySavedFileProvider);
        play.put(QString());
        // An empty path is not taken up and stays in the mailbox.
        QCOMPARE(play.value(), std::optional<QString>(QString()));
        f.shell->handleNavigationTap(Destination::settings);
        waitTask(f.shell->handleCapturePlaySavedFile(folder.filePath(QStringLiteral("gone.mp3"))));
        // Download 5 is listed but its file was not written, so nothing plays and the shell does
        // not even go home.
        QCOMPARE(f.shell->destination(), int(Destination::settings));
        // No window: too narrow for the panel.
        waitTask(f.shell->handleCapturePlaySavedFile(folder.filePath(QStringLiteral("song.mp3"))));
        QCOMPARE(f.shell->destination(), int(Destination::home));
        QTRY_COMPARE(f.recorded->video->playersOpened, QList<qint64>{4});
        // The full-window player took the file, so the right panel must not hold it as well.
        QVERIFY(!f.shell->rightPanel()->state()->download);
    }

    // A shell built without one of its ports refuses to exist and names it.
    void aMissingPortIsNamedAtConstruction_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("named");
        QTest::newRow("self-update") << 0 << QStringLiteral("self-update");
        QTest::newRow("ready surfaces") << 1 << QStringLiteral("update-ready surfaces");
        QTest::newRow("pausable work") << 2 << QStringLiteral("the work an update pauses");
        QTest::newRow("video") << 3 << QStringLiteral("video surfaces");
        QTest::newRow("window") << 4 << QStringLiteral("main window");
        QTest::newRow("process end") << 5 << QStringLiteral("the process's end");
        QTest::newRow("conversions") << 6 << QStringLiteral("the conversion queue");
        QTest::newRow("tray") << 7 << QStringLiteral("its tray");
        QTest::newRow("notifications") << 8 << QStringLiteral("the desktop's notifications");
        QTest::newRow("native engine") << 9 << QStringLiteral("the native engine");
        QTest::newRow("download work") << 10 << QStringLiteral("the downloads' due work");
        QTest::newRow("execution runs") << 11 << QStringLiteral("the source executions' runs");
        QTest::newRow("batch selection") << 12 << QStringLiteral("the home list's batch selection");
    }
    void aMissingPortIsNamedAtConstruction()
    {
        QFETCH(int, missing);
        QFETCH(QString, named);
        ShellContainer c;
        ShellPorts ports = testShellPorts(*c.container);
        // The numbers tie each case to its row above. The last port goes through the default, so a
        // port added later needs a row and a case of its own, or its row would remove the batch
        // selection instead.
        switch (missing) {
        case 0: ports.selfUpdate.reset(); break;
        case 1: ports.updateSurfaces.reset(); break;
        case 2: ports.pausableWork.reset(); break;
        case 3: ports.video.reset(); break;
        case 4: ports.window.reset(); break;
        case 5: ports.processEnd.reset(); break;
        case 6: ports.conversions.reset(); break;
        case 7: ports.tray.reset(); break;
        case 8: ports.notifications.reset(); break;
        case 9: ports.nativeEngine.reset(); break;
        case 10: ports.downloadWork.reset(); break;
        case 11: ports.executionRuns.reset(); break;
        default: ports.batchSelection.reset(); break;
        }
        try {
            const auto shell = makeTestShell(*c.container, std::move(ports));
            // Reached if the constructor did not throw. An exception of another type is not caught
            // here and fails the test as well.
            QFAIL("the shell was built without a port");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(named), error.what());
        }
    }

    // A download's detail asked for from outside the window (a toast's
    // click) opens in the right panel; one no longer listed leaves it alone.
    void aDetailRequestOpensTheListedDownload()
    {
        ShellFixture f({makeRow(5, DownloadStatus::completed)});
        // A request is looked up among the listed downloads, so the list has to be there first;
        // otherwise 5 would be as unknown as 99.
        QTRY_VERIFY(!f.container->read(downloadsNotifierProvider).state().downloads.isEmpty());
        DownloadDetailRequests& requests = f.container->read(downloadDetailRequestsProvider);
        requests.request(99);
        QVERIFY(!f.shell->rightPanel()->isDetail());
        requests.request(5);
        QVERIFY(f.shell->rightPanel()->isDetail());
        QCOMPARE(f.shell->rightPanel()->downloadId(), qint64(5));
    }

    // A website link that arrived before the shell listened is taken once it
    // does, and so is every later one.
    void websiteLinksWaitInTheirMailboxForTheShell()
    {
        ShellFixture f;
        // The fixture's shell is already listening and would take the link at once. Dropping it
        // leaves the mailbox without a listener while the link is put in.
        f.shell.reset();
        WebsiteDownloadDeepLinkMailbox& links = f.container->read(pendingWebsiteDownloadDeepLinkProvider);
        // An unusable link suits this test because it raises no question: the home screen is told
        // right away, with nothing for the test to answer.
        const auto unusable = [] { return WebsiteDownloadDeepLinkRequest::fromUri(Uri::parse(QStringLiteral("korvel://download?url=notalink"))); };
        links.put(unusable());
        f.shell = makeTestShell(*f.container, f.recorded->portsOver(*f.container));
        f.shell->setHomeState(&f.home);
        f.shell->setHomeScreen(&f.home);
        // The waiting link is taken during this call, which is why the home state and the home
        // screen are set before it.
        f.shell->start();
        QVERIFY(!links.value());
        QTRY_COMPARE(f.home.calls.filter(QStringLiteral("link")), QStringList{QStringLiteral("link")});
        links.put(unusable());
        QTRY_COMPARE(f.home.calls.filter(QStringLiteral("link")).size(), 2);
        QVERIFY(!links.value());
    }

    // A live popup hears each new output summary, not the one it was made with.
    void aLivePopupHearsEachNewOutputSummary()
    {
        CaptureShellFixture f;
        QVERIFY(f.popup->summaries.empty());
        ActivePresetController& presets = f.container->read(activePresetProvider);
        const bool manual = presets.state().useManualMode;
        // Flips whichever mode is set, so the test does not depend on the default. The fallback's
        // kind must then match the new mode: "ask" when manual mode was switched on, "video" when
        // it was switched off.
        waitTask(presets.setManualMode(!manual));
        QTRY_COMPARE(f.popup->summaries.size(), size_t(1));
        const std::optional<Json>& sent = f.popup->summaries.front();
        QVERIFY(sent);
        QCOMPARE(jsonString(sent->at("fallback").at("kind")), manual ? QStringLiteral("video") : QStringLiteral("ask"));
        waitTask(presets.setManualMode(!manual));
        QCOMPARE(f.popup->summaries.size(), size_t(1));
    }

    // While a playlist sheet is open a captured playlist leaves the
    // destination alone; once it closed the playlist goes home.
    void anOpenPlaylistSheetKeepsTheDestination()
    {
        CaptureShellFixture f;
        f.shell->handleNavigationTap(Destination::settings);
        CaptureTextMailbox& open = f.container->read(pendingCaptureOpenInAppProvider);
        const QString playlist = QStringLiteral("https://www.youtube.com/playlist?list=PL1234567890");
        // The sheet counts as open for as long as this lease is held; reset() below gives it back
        // and brings the count to 0.
        PlaylistSheetOpenCount::Lease sheet = f.sheets.open();
        open.put(playlist);
        QTRY_COMPARE(f.home.handed.size(), 1);
        // The playlist was handed to the home screen all the same; the open sheet holds back the
        // change of destination, not the hand-over.
        QCOMPARE(f.shell->destination(), int(Destination::settings));
        sheet.reset();
        QCOMPARE(f.sheets.count(), 0);
        open.put(playlist);
        QTRY_COMPARE(f.home.handed.size(), 2);
        QCOMPARE(f.shell->destination(), int(Destination::home));
    }
};

KORVEL_TEST_CLASS(AppScaffoldStateTest);
#include "tst_app_scaffold_state.moc"
