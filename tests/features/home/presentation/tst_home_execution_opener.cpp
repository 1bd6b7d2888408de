/*
 * Drives HomeExecutionOpener over fake ports and checks where opening a playlist run leads: the
 * right panel, a detail dialog or a format choice. OpenerFixture puts the same rows in a fake
 * command target and in a downloads notifier, then hands the opener its ports. open() looks a run
 * up by id in the fake session list, and the outcome is read from the panel and from the lists
 * FakeOpenerScreen keeps. Commands travel back through the execution actions to the fake target,
 * which notes them as text such as "cancel 1". Tests change the session list or the shown view
 * after the opener is built, so the opener has to read both afresh on each call.
 */
#include "../../download_list/list_view_fixture.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/home/presentation/execution_control/failed_items_retry.h"
#include "features/home/presentation/execution_control/home_shown_view.h"
#include "features/home/presentation/home_execution_opener.h"
#include "features/home/presentation/home_execution_screen.h"
#include "features/playlists/domain/playlist_execution_session_list.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The projection is what sets the runs apart here: "item" leads to the right panel, "group" to the
// dialog. The title is built from the id, so "e1" gives the "Run e1" that the panel is checked
// for.
PlaylistExecutionSession executionNamed(const QString& id, const QString& projection)
{
    PlaylistExecutionSession session;
    session.id = id;
    session.sourceKind = QStringLiteral("playlist");
    session.title = QStringLiteral("Run ") + id;
    session.historyProjection = projection;
    return session;
}

// A row belongs to a run when its playlistId equals the run's downloadGroupId(). An empty index
// stands for a row without a place in the playlist.
DownloadEntity executionMember(qint64 id, const QString& group, std::optional<qint64> index)
{
    DownloadEntity row = makeRow(id, DownloadStatus::downloading);
    row.playlistId = group;
    row.playlistIndex = index;
    return row;
}

// The executions as the test lists them.
class FakeOpenerSessions final : public PlaylistExecutionSessionList {
public:
    // Open to the tests, which replace or clear it while the opener holds the same object.
    QList<PlaylistExecutionSession> list;
    const QList<PlaylistExecutionSession>& sessions() const override { return list; }
    bool loaded() const override { return true; }
};

// The home screen while `shown` holds its item: the selection clears it
// counts, the dialogs and format choices it was asked to open, and the
// right panel's retries of failed items.
struct FakeOpenerScreen final : HomeShownView, HomeExecutionScreen, FailedItemsRetry {
    // Must stay above `shown`, whose initializer needs a constructed QObject to track.
    QObject item;
    // Setting this to null stands for the home screen going away.
    QPointer<QObject> shown{&item};
    int cleared = 0;
    QStringList dialogs;
    QStringList choices;
    QStringList retries;

    QPointer<QObject> shownView() const override { return shown; }
    void clearSelection() override { ++cleared; }
    // Notes the id and drops the opener it is given, so the fake does not prolong the opener's
    // life.
    void openExecutionDialog(const QString& executionId, std::shared_ptr<HomeExecutionOpener>) override
    {
        dialogs << executionId;
    }
    void chooseExecutionFormat(const QString& executionId) override { choices << executionId; }
    // The id is taken by value so that the coroutine's frame owns it. The body awaits nothing, so
    // the retry is noted as soon as it runs.
    QCoro::Task<> retryPlaylistExecutionFailedItems(QString executionId) override
    {
        retries << executionId;
        co_return;
    }
};

// An opener over fake executions and a downloads state holding the fake
// target's rows, whose execution actions reach that target.
struct OpenerFixture {
    std::shared_ptr<FakeCommandTarget> fake = std::make_shared<FakeCommandTarget>();
    std::shared_ptr<FakeOpenerSessions> sessions = std::make_shared<FakeOpenerSessions>();
    std::shared_ptr<FakeOpenerScreen> screen = std::make_shared<FakeOpenerScreen>();
    std::shared_ptr<RightPanelNotifier> panel = std::make_shared<RightPanelNotifier>();
    // Built from `fake`, which therefore has to be declared above it.
    DownloadListController::Deps list = fakeListDeps(std::make_shared<DownloadListItemModel>(), fake);
    // Null until deps() runs, since the notifier needs the rows a test chooses.
    std::unique_ptr<NotifierFixture> downloads;

    // Call this before reading `downloads`. The rows go to the target and to the notifier alike,
    // so a command finds the same downloads that the opener picked its ids from.
    HomeExecutionOpener::Deps deps(QList<DownloadEntity> rows)
    {
        fake->current.downloads = rows;
        downloads = std::make_unique<NotifierFixture>(rows);
        downloads->create();
        downloads->settle();
        HomeExecutionOpener::Deps deps;
        deps.sessions = sessions;
        // NotifierFixture owns the notifier, so this pointer gets a deleter that does nothing; a
        // plain shared_ptr would delete it a second time.
        deps.downloads = std::shared_ptr<DownloadsNotifier>(downloads->notifier.get(), [](DownloadsNotifier*) {});
        deps.actions = list.executionActions;
        deps.rightPanel = panel;
        // One object serves three ports, which lets a test hide the view and count dialogs,
        // choices and retries in one place.
        deps.view = screen;
        deps.screen = screen;
        deps.retries = screen;
        return deps;
    }
    // Shared ownership is needed because openExecutionDialog takes the opener as a shared_ptr.
    std::shared_ptr<HomeExecutionOpener> opener(QList<DownloadEntity> rows)
    {
        return std::make_shared<HomeExecutionOpener>(deps(std::move(rows)));
    }
    // A fixture whose deps() was not called has no notifier to dispose of.
    ~OpenerFixture()
    {
        if (downloads)
            downloads->dispose();
    }
};

} // namespace

class HomeExecutionOpenerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // By playlist index, those without one last, ties by id; other groups stay out.
    void downloadsFollowTheirPlaylistIndex()
    {
        const PlaylistExecutionSession run = executionNamed(QStringLiteral("e1"), QStringLiteral("group"));
        // Taken from the run instead of written out, so the rows match whatever id the run
        // derives.
        const QString group = run.downloadGroupId();
        // The rows come in descending id order, so passing them through unsorted fails. Rows 4 and
        // 2 share index 2 and come out as 2, 4; rows 5 and 1 have no index and follow as 1, 5; row
        // 3 is in another group.
        const QList<DownloadEntity> all{executionMember(5, group, std::nullopt), executionMember(4, group, 2),
                                        executionMember(3, QStringLiteral("batch_other"), 1),
                                        executionMember(2, group, 2), executionMember(1, group, std::nullopt)};
        QList<qint64> ids;
        for (const DownloadEntity& d : HomeExecutionOpener::downloadsFor(run, all))
            ids << d.id;
        QCOMPARE(ids, (QList<qint64>{2, 4, 1, 5}));
    }

    // A single-item run opens in the right panel, whose commands act on the
    // run's downloads as they stand, and only while the home screen is shown;
    // a group run and an unknown one open nothing there.
    void aSingleItemRunOpensInTheRightPanel()
    {
        const PlaylistExecutionSession single = executionNamed(QStringLiteral("e1"), QStringLiteral("item"));
        const PlaylistExecutionSession group = executionNamed(QStringLiteral("e2"), QStringLiteral("group"));
        OpenerFixture f;
        f.sessions->list = {single, group};
        const auto opener = f.opener({executionMember(1, single.downloadGroupId(), 1),
                                      executionMember(2, group.downloadGroupId(), 1)});

        // The unknown id must leave the selection alone while the group run clears it, hence a
        // count of 1 after two calls.
        opener->open(QStringLiteral("gone"));
        opener->open(QStringLiteral("e2"));
        QVERIFY(!f.panel->isDetail());
        QCOMPARE(f.screen->cleared, 1);

        opener->open(QStringLiteral("e1"));
        QCOMPARE(f.screen->cleared, 2);
        QCOMPARE(f.panel->executionId(), QStringLiteral("e1"));
        QCOMPARE(f.panel->executionTitle(), QStringLiteral("Run e1"));
        // Kept past the moment the view is hidden, to show that the check is made when a command
        // runs and not when it is handed out.
        const auto commands = f.panel->state()->executionActions;
        QVERIFY(commands);
        waitTask(commands->cancel());
        // Row 2 belongs to the other run, so a cancel reaching it would add a second entry here.
        QCOMPARE(f.fake->calls, QStringList{QStringLiteral("cancel 1")});
        waitTask(commands->retryFailedItems());
        QCOMPARE(f.screen->retries, QStringList{QStringLiteral("e1")});

        // Both commands ran once above, so the sizes below stay at 1 if hiding the view stops
        // them.
        f.screen->shown = nullptr;
        waitTask(commands->cancel());
        waitTask(commands->retryFailedItems());
        QCOMPARE(f.fake->calls.size(), 1);
        QCOMPARE(f.screen->retries.size(), 1);
    }

    // A group run opens its detail dialog; one awaiting a choice asks for
    // its format. The dialog's actions act on the run as it stands, and
    // nothing once the run is gone or the home screen is no longer shown.
    void aGroupRunOpensItsDetailDialog()
    {
        PlaylistExecutionSession group = executionNamed(QStringLiteral("e2"), QStringLiteral("group"));
        PlaylistExecutionSession waiting = executionNamed(QStringLiteral("e3"), QStringLiteral("group"));
        waiting.state = PlaylistExecutionState::awaitingChoice;
        OpenerFixture f;
        f.sessions->list = {group, waiting};
        const auto opener = f.opener({executionMember(2, group.downloadGroupId(), 1)});

        // Both runs have the same projection, so the state alone sends e3 to the format choice and
        // e2 to the dialog. Each open clears the selection once.
        opener->open(QStringLiteral("e3"));
        opener->open(QStringLiteral("e2"));
        QCOMPARE(f.screen->dialogs, QStringList{QStringLiteral("e2")});
        QCOMPARE(f.screen->choices, QStringList{QStringLiteral("e3")});
        QCOMPARE(f.screen->cleared, 2);
        QVERIFY(!f.panel->isDetail());

        waitTask(opener->runAction(QStringLiteral("e2"), PlaylistExecutionAction::cancel));
        QCOMPARE(f.fake->calls, QStringList{QStringLiteral("cancel 2")});
        // Row 2 is still among the downloads; it is the missing session that makes the next cancel
        // do nothing.
        f.sessions->list.clear();
        waitTask(opener->runAction(QStringLiteral("e2"), PlaylistExecutionAction::cancel));
        // The run is put back first, so that the hidden view is the one reason left for the third
        // cancel to do nothing.
        f.sessions->list = {group};
        f.screen->shown = nullptr;
        waitTask(opener->runAction(QStringLiteral("e2"), PlaylistExecutionAction::cancel));
        QCOMPARE(f.fake->calls.size(), 1);
    }

    // Every port the opener uses is required: one left out fails at
    // construction, named.
    void aPortLeftOutIsNamedAtConstruction_data()
    {
        QTest::addColumn<QString>("port");
        // Each name serves twice: it selects the member to unset and is looked for in the error
        // message.
        for (const char* port : {"PlaylistExecutionSessionList", "DownloadsNotifier", "ExecutionActions",
                                 "RightPanelNotifier", "HomeShownView", "HomeExecutionScreen", "FailedItemsRetry"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }
    void aPortLeftOutIsNamedAtConstruction()
    {
        QFETCH(QString, port);
        OpenerFixture f;
        HomeExecutionOpener::Deps deps = f.deps({});
        // The member is taken as auto& because the ports differ in pointer type. A table name that
        // matches none of the calls below would leave all ports in place.
        const auto unset = [&port](const char* name, auto& member) {
            if (port == QLatin1String(name))
                member = nullptr;
        };
        unset("PlaylistExecutionSessionList", deps.sessions);
        unset("DownloadsNotifier", deps.downloads);
        unset("ExecutionActions", deps.actions);
        unset("RightPanelNotifier", deps.rightPanel);
        unset("HomeShownView", deps.view);
        unset("HomeExecutionScreen", deps.screen);
        unset("FailedItemsRetry", deps.retries);
        const QString message = missingPortMessage([&deps] { HomeExecutionOpener built(deps); });
        QVERIFY2(namesMissingPort(message, port), qPrintable(message));
    }
};

KORVEL_TEST_CLASS(HomeExecutionOpenerTest);
#include "tst_home_execution_opener.moc"
