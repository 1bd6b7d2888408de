#include "../../download_list/list_view_fixture.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/home/presentation/home_execution_opener.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

PlaylistExecutionSession executionNamed(const QString& id, const QString& projection)
{
    PlaylistExecutionSession session;
    session.id = id;
    session.sourceKind = QStringLiteral("playlist");
    session.title = QStringLiteral("Run ") + id;
    session.historyProjection = projection;
    return session;
}

DownloadEntity executionMember(qint64 id, const QString& group, std::optional<qint64> index)
{
    DownloadEntity row = makeRow(id, DownloadStatus::downloading);
    row.playlistId = group;
    row.playlistIndex = index;
    return row;
}

} // namespace

class HomeExecutionOpenerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // By playlist index, those without one last, ties by id; other groups stay out.
    void downloadsFollowTheirPlaylistIndex()
    {
        const PlaylistExecutionSession run = executionNamed(QStringLiteral("e1"), QStringLiteral("group"));
        const QString group = run.downloadGroupId();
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
        auto fake = std::make_shared<FakeCommandTarget>();
        fake->current.downloads = {executionMember(1, single.downloadGroupId(), 1),
                                   executionMember(2, group.downloadGroupId(), 1)};
        auto model = std::make_shared<DownloadListItemModel>();
        const DownloadListController::Deps list = fakeListDeps(model, fake);
        auto panel = std::make_shared<RightPanelNotifier>();
        QObject screen;
        QPointer<QObject> shown(&screen);
        int cleared = 0;
        HomeExecutionOpener::Deps deps;
        deps.sessions = [&] { return QList<PlaylistExecutionSession>{single, group}; };
        deps.downloads = [&fake] { return fake->current.downloads; };
        deps.actions = list.executionActions;
        deps.rightPanel = panel;
        deps.clearSelection = [&cleared] { ++cleared; };
        deps.shownView = [&shown] { return shown; };
        auto opener = std::make_shared<HomeExecutionOpener>(std::move(deps));

        opener->open(QStringLiteral("gone"));
        opener->open(QStringLiteral("e2"));
        QVERIFY(!panel->isDetail());
        QCOMPARE(cleared, 1);

        opener->open(QStringLiteral("e1"));
        QCOMPARE(cleared, 2);
        QCOMPARE(panel->executionId(), QStringLiteral("e1"));
        QCOMPARE(panel->executionTitle(), QStringLiteral("Run e1"));
        const auto commands = panel->state()->executionActions;
        QVERIFY(commands);
        waitTask(commands->cancel());
        QCOMPARE(fake->calls, QStringList{QStringLiteral("cancel 1")});

        shown = nullptr;
        waitTask(commands->cancel());
        QCOMPARE(fake->calls.size(), 1);
    }

    // A group run opens its detail dialog; one awaiting a choice asks for
    // its format. The dialog's actions act on the run as it stands, and
    // nothing once the run is gone or the home screen is no longer shown.
    void aGroupRunOpensItsDetailDialog()
    {
        PlaylistExecutionSession group = executionNamed(QStringLiteral("e2"), QStringLiteral("group"));
        PlaylistExecutionSession waiting = executionNamed(QStringLiteral("e3"), QStringLiteral("group"));
        waiting.state = PlaylistExecutionState::awaitingChoice;
        QList<PlaylistExecutionSession> sessions{group, waiting};
        auto fake = std::make_shared<FakeCommandTarget>();
        fake->current.downloads = {executionMember(2, group.downloadGroupId(), 1)};
        auto model = std::make_shared<DownloadListItemModel>();
        const DownloadListController::Deps list = fakeListDeps(model, fake);
        auto panel = std::make_shared<RightPanelNotifier>();
        QObject screen;
        QPointer<QObject> shown(&screen);
        QStringList dialogs;
        int cleared = 0;
        HomeExecutionOpener::Deps deps;
        deps.sessions = [&sessions] { return sessions; };
        deps.downloads = [&fake] { return fake->current.downloads; };
        deps.actions = list.executionActions;
        deps.rightPanel = panel;
        deps.clearSelection = [&cleared] { ++cleared; };
        deps.shownView = [&shown] { return shown; };
        deps.openDialog = [&dialogs](const QString& id) { dialogs << id; };
        QStringList choices;
        deps.chooseOptions = [&choices](QString id) { choices << id; };
        auto opener = std::make_shared<HomeExecutionOpener>(std::move(deps));

        opener->open(QStringLiteral("e3"));
        opener->open(QStringLiteral("e2"));
        QCOMPARE(dialogs, QStringList{QStringLiteral("e2")});
        QCOMPARE(choices, QStringList{QStringLiteral("e3")});
        QCOMPARE(cleared, 2);
        QVERIFY(!panel->isDetail());

        waitTask(opener->runAction(QStringLiteral("e2"), PlaylistExecutionAction::cancel));
        QCOMPARE(fake->calls, QStringList{QStringLiteral("cancel 2")});
        sessions.clear();
        waitTask(opener->runAction(QStringLiteral("e2"), PlaylistExecutionAction::cancel));
        sessions = {group};
        shown = nullptr;
        waitTask(opener->runAction(QStringLiteral("e2"), PlaylistExecutionAction::cancel));
        QCOMPARE(fake->calls.size(), 1);
    }
};

KORVEL_TEST_CLASS(HomeExecutionOpenerTest);
#include "tst_home_execution_opener.moc"
