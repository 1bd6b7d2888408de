#include "../../download_list/list_view_fixture.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "core/theme/theme.h"
#include "core/ui/app_snack_bar.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/tiktok_post_detail_model.h"
#include "features/executions/data/playlist_store/playlist_execution_item_pages.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/executions/data/playlist_store/playlist_execution_sessions.h"
#include "features/playlists/presentation/playlist_execution_detail_dialog.h"
#include "features/playlists/presentation/playlist_execution_item_rows_model.h"
#include "support/database_job.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Korvel_PlaylistsPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_DownloadListPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)

using namespace korvel;
using namespace korvel::test;

namespace {

using Model = PlaylistExecutionDetailDialogModel;

QCoro::Task<> noDetailCommand()
{
    co_return;
}

QString scheduledAt(Instant at)
{
    return QStringLiteral("at %1").arg(std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count());
}

// Notes each command the dialog gives, with its execution.
class RecordedCommands final : public PlaylistExecutionDetailCommands {
public:
    explicit RecordedCommands(QStringList& calls)
        : m_calls(calls)
    {
    }
    QCoro::Task<> runAction(QString id, PlaylistExecutionAction action) override
    {
        return note(id + QLatin1Char(' ') + toString(action));
    }
    QCoro::Task<> retry(QString id) override { return note(id + QStringLiteral(" retry")); }
    QCoro::Task<> retryItem(QString id, QString videoId) override
    {
        return note(id + QStringLiteral(" item ") + videoId);
    }
    QCoro::Task<> changeDestination(QString id) override { return note(id + QStringLiteral(" destination")); }

private:
    QCoro::Task<> note(const QString& call)
    {
        m_calls << call;
        return noDetailCommand();
    }
    QStringList& m_calls;
};

// Fresh pages of the real database, noting those let go of.
class DatabasePages final : public PlaylistExecutionPageSource {
public:
    explicit DatabasePages(std::shared_ptr<AppDatabase> db)
        : m_db(std::move(db))
    {
    }
    std::shared_ptr<PlaylistExecutionPageView> watch(const PlaylistExecutionPageRequest& request) override
    {
        return std::make_shared<PlaylistExecutionItemsPage>(m_db, request);
    }
    void release(const PlaylistExecutionPageRequest& request) override { released << request; }

    QList<PlaylistExecutionPageRequest> released;

private:
    std::shared_ptr<AppDatabase> m_db;
};

} // namespace

// The execution detail dialog over a real database file: the execution, its
// items and the downloads rows live in SQLite; the downloads state mirrors
// the rows; the deletion flow deletes rows for real unless told to decline.
class PlaylistExecutionDetailDialogTest : public QObject, public PlaylistExecutionDetailDownloads {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<EnglishTranslations> m_english;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<PlaylistExecutionRepository> m_repo;
    std::shared_ptr<PlaylistExecutionSessions> m_sessions;
    QList<DownloadEntity> m_state;
    std::shared_ptr<PickedIds> m_picked;
    std::shared_ptr<AppSnackBar> m_snackBar;
    QObject m_view;
    bool m_declines = false;
    // The flow closes the dialog once the commit has begun, and notes
    // whether the commit was still under way then.
    bool m_closesDuringCommit = false;
    bool m_commitUnderWayAtClose = false;
    QList<QList<qint64>> m_flowCalls;
    QStringList m_commands;
    std::shared_ptr<DatabasePages> m_pages;
    std::unique_ptr<Model, DeleteLater> m_model;

    void sql(const QString& statement, const SqlArgs& args = {}) { runSql(*m_db, statement, args); }
    SqlValue scalar(const QString& statement, const SqlArgs& args = {}) { return runScalar(*m_db, statement, args); }
    int itemCount() { return int(scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_items")).toInt()); }

    // A downloads row in the table and in the downloads state.
    qint64 download(DownloadStatus status, const QString& title, const QString& post = {})
    {
        const qint64 id = runDatabaseJob(*m_db, [status](DatabaseSession& s) {
            return s.connection().insert(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status,"
                                                        " download_method, playlist_id) VALUES ('https://example.com/v',"
                                                        " 'clip.mp4', '/srv/media', ?, 'ytdlp', 'batch_e1')"),
                                         {toString(status)});
        });
        DownloadEntity row;
        row.id = id;
        row.url = QStringLiteral("https://example.com/v%1").arg(id);
        row.title = title;
        row.filename = QStringLiteral("clip %1.mp4").arg(id);
        row.savePath = QStringLiteral("/srv/media");
        row.status = status;
        row.platform = QStringLiteral("youtube");
        row.playlistId = QStringLiteral("batch_e1");
        if (!post.isEmpty()) {
            row.sourceKind = QStringLiteral("tiktok_post");
            row.sourceSelectionId = post;
        }
        m_state << row;
        return id;
    }
    // Execution e1 with items v0.. in the given states.
    void execution(const QStringList& states, const QString& state = QStringLiteral("active"))
    {
        PlaylistExecutionCommand command;
        command.executionId = QStringLiteral("e1");
        command.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
        command.title = QStringLiteral("Road trip");
        command.uploader = QStringLiteral("Open Roads");
        waitTask(m_repo->accept(command));
        QList<PlaylistExecutionItemSeed> seeds;
        for (int i = 0; i < states.size(); ++i)
            seeds << PlaylistExecutionItemSeed{QStringLiteral("v%1").arg(i), QStringLiteral("https://example.com/%1").arg(i), i,
                                               QStringLiteral("Stop %1").arg(i + 1), QStringLiteral("Open Roads")};
        if (!seeds.isEmpty())
            QVERIFY(waitTask(m_repo->materializeItems(QStringLiteral("e1"), seeds, 0)));
        for (int i = 0; i < states.size(); ++i)
            sql(QStringLiteral("UPDATE playlist_execution_items SET state = ? WHERE position = ?"), {states[i], i});
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = ?, source_platform = 'youtube'"), {state});
    }
    void link(const QString& videoId, const QList<qint64>& ids)
    {
        QStringList json;
        for (const qint64 id : ids)
            json << QString::number(id);
        sql(QStringLiteral("UPDATE playlist_execution_items SET download_id = ?, download_ids_json = ?"
                           " WHERE execution_id = 'e1' AND video_id = ?"),
            {ids.first(), QStringLiteral("[%1]").arg(json.join(QLatin1Char(','))), videoId});
    }
    // The sessions list follows committed writes only: nudge it after raw SQL.
    void settleSessions()
    {
        m_sessions = std::make_shared<PlaylistExecutionSessions>(m_db);
        QTRY_VERIFY(!m_sessions->sessions().isEmpty());
    }

    Model::Deps deps()
    {
        Model::Deps d{.feedback = feedbackOn(m_snackBar.get())};
        d.sessions = m_sessions;
        d.itemRemoval = m_repo;
        d.pages = m_pages;
        d.downloads = std::shared_ptr<PlaylistExecutionDetailDownloads>(std::shared_ptr<void>(), this);
        d.selection = DownloadListSelection::over(m_picked);
        auto cards = std::make_shared<DownloadListItemModel>();
        d.cardModel = cards;
        d.cardList = std::make_shared<DownloadListController>(fakeListDeps(cards, std::make_shared<FakeCommandTarget>(), m_picked));
        auto postCards = std::make_shared<DownloadListItemModel>();
        TikTokPostDetailModel::Deps post{.feedback = feedbackOn(m_snackBar.get())};
        post.model = postCards;
        const auto postTarget = std::make_shared<FakeCommandTarget>();
        post.target = postTarget;
        post.list = std::make_shared<DownloadListController>(fakeListDeps(postCards, postTarget));
        d.post = std::make_shared<TikTokPostDetailModel>(post);
        d.formatDateTime = &scheduledAt;
        d.commands = std::make_shared<RecordedCommands>(m_commands);
        return d;
    }
    DownloadRecords rows() const override { return m_state; }
    QSet<qint64> pendingDeletionIds() const override { return {}; }
    QCoro::Task<bool> deleteDownloads(View, QList<DownloadEntity> downloads, Accepted accepted,
                                      std::function<void()>) override
    {
        QList<qint64> ids;
        for (const DownloadEntity& d : downloads)
            ids << d.id;
        m_flowCalls << ids;
        if (m_declines)
            co_return false;
        // The rows go on the database's thread, so the flow goes on from the
        // event loop, as the downloads list's own does.
        auto removing = m_db->run([ids](DatabaseSession& s) {
            for (const qint64 id : ids)
                s.connection().execute(QStringLiteral("DELETE FROM downloads WHERE id = ?"), {id});
            return 0;
        });
        co_await std::move(removing);
        QSet<qint64> deleted;
        for (const qint64 id : ids) {
            m_state.removeIf([id](const DownloadEntity& d) { return d.id == id; });
            deleted.insert(id);
        }
        auto committing = accepted(deleted);
        if (m_closesDuringCommit) {
            m_commitUnderWayAtClose = !committing.isReady();
            delete m_model.release();
        }
        co_await std::move(committing);
        co_return true;
    }
    Model& open()
    {
        m_model.reset(new Model(QStringLiteral("e1"), deps()));
        return *m_model;
    }
    QStringList rowKinds() const
    {
        QStringList kinds;
        for (const ExecutionItemRow& row : m_model->items()->rows())
            kinds << row.key + QLatin1Char(':') + row.kind;
        return kinds;
    }
    const ExecutionItemRow* row(const QString& key) const
    {
        for (const ExecutionItemRow& r : m_model->items()->rows())
            if (r.key == key)
                return &r;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }
    void init()
    {
        m_db = std::make_shared<AppDatabase>(QDir(m_dir.path()).filePath(QStringLiteral("detail.db")));
        m_repo = std::make_shared<PlaylistExecutionRepository>(m_db);
        m_sessions = std::make_shared<PlaylistExecutionSessions>(m_db);
        m_picked = std::make_shared<PickedIds>();
        m_pages = std::make_shared<DatabasePages>(m_db);
        auto clock = std::make_shared<ManualClock>();
        m_snackBar = std::make_shared<AppSnackBar>(clock, std::make_shared<ManualTimerSource>(clock));
        m_state.clear();
        m_flowCalls.clear();
        m_commands.clear();
        m_declines = false;
        m_closesDuringCommit = false;
        m_commitUnderWayAtClose = false;
    }
    void cleanup()
    {
        m_model.reset();
        m_sessions.reset();
        m_repo.reset();
        QCoro::waitFor(m_db->close());
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("detail.db")));
    }

    void pagesFollowTheTotalAndThePageSize()
    {
        QStringList states;
        for (int i = 0; i < 45; ++i)
            states << QStringLiteral("queued");
        execution(states);
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.items()->count(), 20);
        QCOMPARE(model.pageCount(), 3);
        model.goToPage(2);
        QTRY_COMPARE(model.items()->count(), 5);
        QCOMPARE(model.items()->rows().first().key, QStringLiteral("v40"));
        model.toggleItemSelection(QStringLiteral("v40"), true);
        QVERIFY(model.someSelected());
        model.setPageSize(50);
        QCOMPARE(model.pageCount(), 1);
        QCOMPARE(model.shownPage(), 0);
        QVERIFY(!model.someSelected());
        QTRY_COMPARE(model.items()->count(), 45);

        // Fewer items than the page asked for shows the last page; the ask stays.
        model.setPageSize(20);
        model.goToPage(2);
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET resolved_total = 30"));
        waitTask(m_repo->pauseExecution(QStringLiteral("e1"))); // a committed write the sessions list follows
        QTRY_COMPARE(model.pageCount(), 2);
        QCOMPARE(model.shownPage(), 1);
        QCOMPARE(model.requestedPage(), 2);
    }

    void anExecutionWithoutTotalsHasOnePage()
    {
        execution({});
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET resolved_total = NULL, reported_total = NULL"));
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.itemsState(), Model::ItemsState::items);
        QCOMPARE(model.pageCount(), 1);
        QCOMPARE(model.shownPage(), 0);
        QVERIFY(!model.pageHasItems());
    }

    void aFailedExecutionWithoutItemsShowsWhy_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("message");
        QTest::newRow("its summary") << "The playlist is private." << "The playlist is private.";
        QTest::newRow("no summary") << QString() << "Couldn't analyze this playlist.";
    }
    void aFailedExecutionWithoutItemsShowsWhy()
    {
        QFETCH(QString, summary);
        execution({}, QStringLiteral("failed"));
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET error_summary = ?"),
            {summary.isEmpty() ? SqlValue() : SqlValue(summary)});
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.itemsState(), Model::ItemsState::failure);
        QTEST(model.itemsMessage(), "message");
    }

    void itemsShowAsCardsOrPlaceholders()
    {
        execution({QStringLiteral("failed"), QStringLiteral("skeleton"), QStringLiteral("completed"),
                   QStringLiteral("downloading"), QStringLiteral("skeleton")});
        link(QStringLiteral("v2"), {download(DownloadStatus::completed, QStringLiteral("Stop 3"))});
        link(QStringLiteral("v3"), {download(DownloadStatus::completed, QStringLiteral("Post"), QStringLiteral("p9")),
                                    download(DownloadStatus::completed, QStringLiteral("Post"), QStringLiteral("p9")),
                                    download(DownloadStatus::downloading, QStringLiteral("Post"), QStringLiteral("p9"))});
        sql(QStringLiteral("UPDATE playlist_execution_items SET title = NULL, thumbnail = NULL WHERE video_id = 'v4'"));
        sql(QStringLiteral("UPDATE playlist_execution_items SET trigger_kind = 'liveWatch', scheduled_start_at = ?"
                           " WHERE video_id = 'v1'"),
            {QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)});
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.items()->count(), 5);
        QCOMPARE(rowKinds(), (QStringList{"v0:placeholder", "v1:placeholder", "v2:single", "v3:tiktokPost", "v4:placeholder"}));
        QCOMPARE(model.cards()->model()->count(), 2);
        QCOMPARE(row("v2")->firstCard, 0);
        QCOMPARE(row("v3")->firstCard, 1);

        const ExecutionItemRow* failed = row("v0");
        QVERIFY(failed->selectable && failed->retryable);
        QCOMPARE(failed->statusText, QStringLiteral("Failed"));
        QCOMPARE(failed->title, QStringLiteral("Stop 1"));
        QCOMPARE(failed->author, QStringLiteral("Open Roads"));
        // A waiting item offers no checkbox; a scheduled live stream shows its start.
        const ExecutionItemRow* live = row("v1");
        QVERIFY(!live->selectable && !live->retryable);
        QCOMPARE(live->statusText, QStringLiteral("Waiting for the stream to go live  ·  at 1800000000"));
        const ExecutionItemRow* bare = row("v4");
        QVERIFY(bare->skeletonText);
        QCOMPARE(bare->title, QStringLiteral("Video 5"));
        QCOMPARE(model.headerLine(), QStringLiteral("Open Roads"));
    }

    void aFailedPlaceholderIsDeletedWithoutAsking()
    {
        execution({QStringLiteral("failed"), QStringLiteral("queued")});
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.items()->count(), 2);
        model.toggleItemSelection(QStringLiteral("v0"), true);
        QVERIFY(model.deletionOffered());
        QCOMPARE(model.selectAllState(), 1);
        waitTask(model.deleteSelectedItems(&m_view));
        QVERIFY(m_flowCalls.isEmpty());
        QCOMPARE(itemCount(), 1);
        QTRY_COMPARE(rowKinds(), QStringList{"v1:placeholder"});
        QVERIFY(model.selectedItemKeys().isEmpty());
        QVERIFY(model.pendingDeletionKeys().isEmpty());
    }

    void selectedDownloadsGoThroughTheDeletionFlow()
    {
        execution({QStringLiteral("completed"), QStringLiteral("completed"), QStringLiteral("completed")});
        const qint64 only = download(DownloadStatus::completed, QStringLiteral("Stop 1"));
        const qint64 first = download(DownloadStatus::completed, QStringLiteral("Stop 2a"));
        const qint64 second = download(DownloadStatus::completed, QStringLiteral("Stop 2b"));
        const qint64 untouched = download(DownloadStatus::completed, QStringLiteral("Stop 3"));
        link(QStringLiteral("v0"), {only});
        link(QStringLiteral("v1"), {first, second});
        link(QStringLiteral("v2"), {untouched});
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.items()->count(), 3);
        // Picking a card's download selects its item.
        m_picked->set({only, first});
        QTRY_VERIFY(row("v0")->selected && row("v1")->selected && !row("v2")->selected);
        QVERIFY(model.deletionOffered());

        waitTask(model.deleteSelectedItems(&m_view));

        QCOMPARE(m_flowCalls, (QList<QList<qint64>>{{only, first}}));
        QCOMPARE(itemCount(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT download_ids_json FROM playlist_execution_items WHERE video_id = 'v1'")).toText(),
                 QStringLiteral("[%1]").arg(second));
        model.refresh();
        QTRY_COMPARE(rowKinds(), (QStringList{"v1:single", "v2:single"}));
    }

    void decliningTheQuestionLeavesEverything()
    {
        execution({QStringLiteral("completed")});
        const qint64 only = download(DownloadStatus::completed, QStringLiteral("Stop 1"));
        link(QStringLiteral("v0"), {only});
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.items()->count(), 1);
        m_declines = true;
        model.togglePageSelection();
        QCOMPARE(model.selectAllState(), 2);
        QCOMPARE(m_picked->state(), QList<qint64>{only});
        waitTask(model.deleteSelectedItems(&m_view));
        QCOMPARE(m_flowCalls.size(), 1);
        QCOMPARE(itemCount(), 1);
        QVERIFY(model.pendingDeletionKeys().isEmpty());
        QVERIFY(!model.busy());
        model.togglePageSelection();
        QCOMPARE(model.selectAllState(), 0);
        QVERIFY(m_picked->state().isEmpty());
    }

    void closingTheDialogDuringTheCommitStillRemovesTheItems()
    {
        execution({QStringLiteral("completed"), QStringLiteral("completed")});
        const qint64 first = download(DownloadStatus::completed, QStringLiteral("Stop 1"));
        const qint64 second = download(DownloadStatus::completed, QStringLiteral("Stop 2"));
        link(QStringLiteral("v0"), {first});
        link(QStringLiteral("v1"), {second});
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.items()->count(), 2);
        model.toggleItemSelection(QStringLiteral("v0"), true);
        QVERIFY(model.deletionOffered());
        m_closesDuringCommit = true;

        waitTask(model.deleteSelectedItems(&m_view));

        QVERIFY(!m_model);
        QVERIFY(m_commitUnderWayAtClose);
        QCOMPARE(m_flowCalls, (QList<QList<qint64>>{{first}}));
        QCOMPARE(itemCount(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT video_id FROM playlist_execution_items")).toText(), QStringLiteral("v1"));
    }

    void removingTheLastItemClosesTheDialog()
    {
        execution({QStringLiteral("cancelled")});
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.items()->count(), 1);
        QSignalSpy finished(&model, &DialogModel::finished);
        model.toggleItemSelection(QStringLiteral("v0"), true);
        waitTask(model.deleteSelectedItems(&m_view));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_sessions")).toInt(), 0);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!model.found());
    }

    void commandsGoToTheOpenerForTheirExecution()
    {
        execution({QStringLiteral("failed")}, QStringLiteral("failed"));
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET create_folder = 1"));
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.items()->count(), 1);
        QVERIFY(model.offersRetry());
        model.retryItem(QStringLiteral("v0"), &m_view);
        model.retry(&m_view);
        model.changeDestination(&m_view);
        model.runAction(QStringLiteral("removeRecord"), &m_view);
        model.runAction(QStringLiteral("noSuchAction"), &m_view);
        QCOMPARE(m_commands, (QStringList{"e1 item v0", "e1 retry", "e1 destination", "e1 removeRecord"}));
        QVERIFY(!model.actionsMenu().isEmpty());
    }

    void theDialogLetsGoOfTheLastPageItLeaves()
    {
        execution({QStringLiteral("queued")});
        settleSessions();
        open();
        QTRY_COMPARE(m_model->items()->count(), 1);
        m_model->setPageSize(50);
        QCOMPARE(m_pages->released.size(), 1);
        QCOMPARE(m_pages->released.first().limit, qint64(20));
        m_model.reset();
        QTRY_COMPARE(m_pages->released.size(), 2);
        QCOMPARE(m_pages->released.last().limit, qint64(50));
    }

    void aMissingPartIsRefusedWhereTheDialogIsBuilt_data()
    {
        QTest::addColumn<QString>("part");
        QTest::newRow("page source") << QStringLiteral("page source");
        QTest::newRow("downloads") << QStringLiteral("downloads");
        QTest::newRow("selection") << QStringLiteral("selection");
        QTest::newRow("post view") << QStringLiteral("post view");
        QTest::newRow("date formatter") << QStringLiteral("date formatter");
        QTest::newRow("commands") << QStringLiteral("commands");
    }
    void aMissingPartIsRefusedWhereTheDialogIsBuilt()
    {
        QFETCH(QString, part);
        Model::Deps d = deps();
        if (part == QLatin1String("page source"))
            d.pages.reset();
        else if (part == QLatin1String("downloads"))
            d.downloads.reset();
        else if (part == QLatin1String("selection"))
            d.selection = {};
        else if (part == QLatin1String("post view"))
            d.post.reset();
        else if (part == QLatin1String("date formatter"))
            d.formatDateTime = nullptr;
        else
            d.commands.reset();
        try {
            Model model(QStringLiteral("e1"), std::move(d));
            QFAIL("the dialog was built without a part");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(part), error.what());
        }
    }

    void theDialogLooksRight_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theDialogLooksRight()
    {
        QFETCH(bool, dark);
        execution({QStringLiteral("completed"), QStringLiteral("failed"), QStringLiteral("extracting"),
                   QStringLiteral("queued"), QStringLiteral("skeleton")});
        link(QStringLiteral("v0"), {download(DownloadStatus::completed, QStringLiteral("Stop 1 — the coast road"))});
        sql(QStringLiteral("UPDATE playlist_execution_items SET title = NULL WHERE video_id = 'v4'"));
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET resolved_total = 45"));
        settleSessions();
        Model& model = open();
        QTRY_COMPARE(model.items()->count(), 5);
        model.toggleItemSelection(QStringLiteral("v1"), true);

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent root(view.engine());
        root.setData("import QtQuick\nimport Korvel.Theme\nRectangle { color: Theme.roles.background }", QUrl());
        view.setContent(QUrl(), &root, root.create());
        auto* theme = view.engine()->singletonInstance<Theme*>(qmlTypeId("Korvel.Theme", 1, 0, "Theme"));
        QVERIFY(theme);
        theme->setDark(dark);
        theme->setAnimationsDisabled(true);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQmlComponent dialogComponent(view.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Playlists/PlaylistExecutionDetailDialog.qml")));
        QVERIFY2(dialogComponent.isReady(), qPrintable(dialogComponent.errorString()));
        QObject* dialog = dialogComponent.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(&model)},
             {QStringLiteral("parent"), QVariant::fromValue<QObject*>(view.rootObject())}});
        QVERIFY2(dialog, qPrintable(dialogComponent.errorString()));
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(findItem(view.contentItem(), QStringLiteral("playlist-execution-item-status-v2")));
        QQuickItem* deleteButton = findItem(view.contentItem(), QStringLiteral("playlist-execution-delete-selected"));
        QVERIFY(deleteButton && deleteButton->isVisible());
        const QImage shot = view.grabWindow();
        QVERIFY(shot.save(QStringLiteral("/tmp/dlg24-execution-detail-%1.png").arg(dark ? "dark" : "light")));
        delete dialog;
    }
};

KORVEL_TEST_CLASS(PlaylistExecutionDetailDialogTest);
#include "tst_playlist_execution_detail_dialog.moc"
