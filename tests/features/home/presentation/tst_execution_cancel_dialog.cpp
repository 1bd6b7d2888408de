/*
 * Runs confirmPlaylistExecutionCancel over an execution kept in a database file and checks when it
 * asks the user and what it answers. A test stores execution e1 through the repository, forces its
 * states by SQL, opens a window and passes that window's root item as the place for the dialog.
 * One test clicks a button of the dialog and polls for the answer, the other expects an answer
 * with no dialog at all. The database is made anew for every data row, because the fixed id and
 * the SQL updates assume that e1 is alone in its tables.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/home/presentation/execution_cancel_dialog.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "support/english_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The question before an execution is cancelled, over a real execution record.
class ExecutionCancelDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held from initTestCase to cleanupTestCase, because the expected dialog texts are written in
    // English.
    std::unique_ptr<EnglishTranslations> m_english;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<PlaylistExecutionRepository> m_repo;

    // Stores e1 with one item per entry of itemStates, v0 at position 0, v1 at position 1 and so
    // on. The states are then overwritten in the tables, so a test can start from any mix without
    // downloading anything.
    void execution(const QString& projection, const QStringList& itemStates, const QString& platform = QStringLiteral("youtube"))
    {
        PlaylistExecutionCommand command;
        command.executionId = QStringLiteral("e1");
        command.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
        command.title = QStringLiteral("Mix");
        waitTask(m_repo->accept(command));
        QList<PlaylistExecutionItemSeed> seeds;
        for (int i = 0; i < itemStates.size(); ++i)
            seeds << PlaylistExecutionItemSeed{QStringLiteral("v%1").arg(i), QStringLiteral("https://example.com/%1").arg(i), i};
        QVERIFY(waitTask(m_repo->materializeItems(QStringLiteral("e1"), seeds, 0)));
        // The job holds copies of its inputs, so it does not depend on references into this
        // function. The session update has no WHERE clause and touches all rows, which is right
        // while e1 is the sole execution.
        std::function<void(DatabaseSession&)> job = [projection, platform, itemStates](DatabaseSession& s) {
            s.connection().execute(QStringLiteral("UPDATE playlist_execution_sessions SET history_projection = ?,"
                                                  " source_platform = ?"),
                                   {projection, platform});
            // Position ties a state to its item: with completed, downloading, skeleton the item v1
            // at position 1 becomes downloading.
            for (int i = 0; i < itemStates.size(); ++i)
                s.connection().execute(QStringLiteral("UPDATE playlist_execution_items SET state = ? WHERE position = ?"),
                                       {itemStates[i], i});
        };
        waitTask(runOn(std::shared_ptr<AppDatabase>(m_db), std::move(job)));
    }

    // A static coroutine with by-value parameters: its frame owns the database pointer and the job
    // until the run has finished.
    static QCoro::Task<> runOn(std::shared_ptr<AppDatabase> db, std::function<void(DatabaseSession&)> job)
    {
        co_await db->run(std::move(job));
    }

    // Leaves the answer empty until the question is settled, so a test can poll for it while it
    // works the dialog. The optional is written through a raw pointer and has to outlive the task.
    static QCoro::Task<> answerInto(std::shared_ptr<PlaylistExecutionRepository> repo, QPointer<QObject> context,
                                    std::optional<bool>* answer)
    {
        *answer = co_await confirmPlaylistExecutionCancel(std::move(repo), std::move(context), QStringLiteral("e1"));
    }

    // A window whose root item hosts the dialog.
    static std::unique_ptr<QQuickView> host()
    {
        auto view = std::make_unique<QQuickView>();
        // Lets this engine resolve QML modules that are built into the resources under /qt/qml.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent root(view->engine());
        root.setData("import QtQuick\nRectangle { color: \"#f4f4f4\"; width: 760; height: 480 }", QUrl());
        view->setContent(QUrl(), &root, root.create());
        view->resize(760, 480);
        view->show();
        return view;
    }

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }
    // Qt Test calls this before each data row too, not just once per test function.
    void init()
    {
        m_db = std::make_shared<AppDatabase>(QDir(m_dir.path()).filePath(QStringLiteral("cancel.db")));
        m_repo = std::make_shared<PlaylistExecutionRepository>(m_db);
    }
    void cleanup()
    {
        m_repo.reset();
        // Waited for before the file is removed, so the file is no longer in use. The next row
        // opens the same file name and must not find the old e1 in it.
        QCoro::waitFor(m_db->close());
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("cancel.db")));
    }

    void aGroupAsksWithItsCounts_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("confirmLabel");
        // One of the three items is completed and two are not, hence 2 remaining, 1 of 3
        // downloaded and a button that cancels 2.
        QTest::newRow("items, confirmed") << "youtube" << true
                                          << "2 remaining items will be cancelled.\n1 of 3 items are already downloaded.\n"
                                             "Items that haven't finished will be cancelled.\nFiles already downloaded are kept."
                                          << "Cancel 2 items";
        // The same counts on another platform: the wording changes from items to posts, and this
        // row presses the button that keeps the downloads.
        QTest::newRow("posts, kept") << "tiktok" << false
                                     << "2 remaining posts will be cancelled.\n1 of 3 posts are already downloaded.\n"
                                        "Posts that haven't finished will be cancelled.\nFiles already downloaded are kept."
                                     << "Cancel 2 posts";
    }
    void aGroupAsksWithItsCounts()
    {
        QFETCH(QString, platform);
        QFETCH(bool, confirm);
        execution(QStringLiteral("group"), {QStringLiteral("completed"), QStringLiteral("downloading"), QStringLiteral("skeleton")},
                  platform);
        const auto view = host();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        std::optional<bool> answer;
        // Started but not waited for: the click that settles the question comes further down, so
        // waiting here would never end.
        auto asking = answerInto(std::shared_ptr<PlaylistExecutionRepository>(m_repo), view->rootObject(), &answer);
        QObject* dialog = nullptr;
        // The dialog appears after some turns of the event loop. Waiting for opened, not just for
        // the object, keeps the texts and the picture from being taken halfway through opening.
        QTRY_VERIFY((dialog = view->contentItem()->findChild<QObject*>(QStringLiteral("playlist-execution-cancel-dialog")))
                    && dialog->property("opened").toBool());
        QTEST(dialog->property("message").toString(), "message");
        QTEST(dialog->property("confirmLabel").toString(), "confirmLabel");
        QCOMPARE(dialog->property("cancelLabel").toString(), QStringLiteral("Keep downloading"));
        QDir().mkpath(QStringLiteral("/tmp/shots/home"));
        QVERIFY(view->grabWindow().save(QStringLiteral("/tmp/shots/home/execution_cancel_%1.png").arg(platform)));
        QObject* button = dialog->findChild<QObject*>(confirm ? QStringLiteral("confirm-dialog-confirm")
                                                             : QStringLiteral("confirm-dialog-cancel"));
        QVERIFY(button);
        // Emits the button's signal directly, so the result does not hang on where the button lies
        // in the window.
        QMetaObject::invokeMethod(button, "clicked");
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, confirm);
        // Lets the coroutine finish before the answer it writes to and the window it uses go out
        // of scope.
        waitTask(std::move(asking));
    }

    void nothingIsAskedWhenTheAnswerIsKnown_data()
    {
        QTest::addColumn<QString>("projection");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("cancels");
        // An execution shown as a single history row is cancelled without a question, even with
        // its item still downloading.
        QTest::newRow("one history row") << "item" << QStringList{"downloading"} << true;
        // Completed and failed are both final, so nothing is left to cancel and the answer is
        // false.
        QTest::newRow("everything ended") << "group" << QStringList{"completed", "failed"} << false;
    }
    void nothingIsAskedWhenTheAnswerIsKnown()
    {
        QFETCH(QString, projection);
        QFETCH(QStringList, items);
        execution(projection, items);
        const auto view = host();
        // Waiting directly works here because no click is needed; a dialog would leave the call
        // unanswered.
        QTEST(waitTask(confirmPlaylistExecutionCancel(std::shared_ptr<PlaylistExecutionRepository>(m_repo),
                                                      view->rootObject(), QStringLiteral("e1"))),
              "cancels");
        QVERIFY(!view->contentItem()->findChild<QObject*>(QStringLiteral("playlist-execution-cancel-dialog")));
    }
};

KORVEL_TEST_CLASS(ExecutionCancelDialogTest);
#include "tst_execution_cancel_dialog.moc"
