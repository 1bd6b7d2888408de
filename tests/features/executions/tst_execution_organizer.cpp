/*
 * Runs the execution organizer against a database and a temporary folder, then checks what it
 * leaves in the session row, the collections, the player playlists and on disk. OrganizerFixture
 * gives one database to the session repository, the library and the organizer, so what one writes
 * the others can read. A storage test accepts an execution, hands its session to the organizer and
 * mostly reads the session again, because the value passed in is a snapshot from before the step.
 * WatchedLibrary sits between organizer and library to count creations and to interrupt one. The
 * first tests need no fixture, as they check static naming functions.
 */
#include "playlist_store/execution_tables_fixture.h"
#include "core/database/database_session.h"
#include "features/download_runtime/data/download_store/user_playlist_queries.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/executions/data/execution_engine.h"
#include "features/executions/data/execution_organizer.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/playlists/domain/playlist_execution_command.h"
#include "features/playlists/domain/playlist_execution_submission.h"
#include "features/library/data/library_repository.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The real collections, with a hook that runs before each creation and a
// count of them.
class WatchedLibrary final : public LibraryRepository {
public:
    // Takes the same database as the rest of the fixture, so collections made here are rows that
    // the organizer's own queries can meet.
    explicit WatchedLibrary(std::shared_ptr<AppDatabase> db)
        : m_real(std::make_shared<LibraryRepositoryImpl>(std::move(db))) {}
    // Raised in createProvisionalCollection alone, so collections a test lays out with
    // createCollection do not disturb it. It counts requests and not successes: the number goes up
    // before the hook runs and before the real library has answered.
    int creations = 0;
    // When empty, creation goes straight through. When set, it is awaited to its end, so whatever
    // it writes to the database is in place before the real creation begins.
    std::function<QCoro::Task<>()> beforeCreate;

    // The overrides that only forward return the inner task itself, so they add no suspension of
    // their own, and they move their arguments because nothing here reads them again.
    QCoro::Task<Result<QList<LibraryCollection>>> getCollections() override { return m_real->getCollections(); }
    QCoro::Task<Result<QString>> resolveCollectionPath(std::optional<QString> id, QString root) override
    {
        return m_real->resolveCollectionPath(std::move(id), std::move(root));
    }
    QCoro::Task<Result<LibraryCollection>> createCollection(QString root, QString name,
                                                            std::optional<QString> parentId) override
    {
        return m_real->createCollection(std::move(root), std::move(name), std::move(parentId));
    }
    QCoro::Task<Result<LibraryCollection>> createProvisionalCollection(QString requestedId, QString root, QString name,
                                                                       std::optional<QString> parentId) override
    {
        ++creations;
        if (beforeCreate) {
            // Kept in a named local, so the hook's task lives in this coroutine's frame for as
            // long as the await may be suspended.
            auto hook = beforeCreate();
            co_await std::move(hook);
        }
        // The arguments are passed on without a move. They stay in this coroutine's frame until
        // the co_return has its answer, so they remain valid while the inner task runs.
        auto creating = m_real->createProvisionalCollection(requestedId, root, name, parentId);
        co_return co_await std::move(creating);
    }
    QCoro::Task<Result<Done>> discardProvisionalCollection(QString id, QString root) override
    {
        return m_real->discardProvisionalCollection(std::move(id), std::move(root));
    }
    QCoro::Task<Result<LibraryCollection>> renameCollection(QString id, QString root, QString name) override
    {
        return m_real->renameCollection(std::move(id), std::move(root), std::move(name));
    }
    QCoro::Task<Result<LibraryCollection>> moveCollection(QString id, QString root, std::optional<QString> parent,
                                                          std::optional<qint64> position) override
    {
        return m_real->moveCollection(std::move(id), std::move(root), std::move(parent), position);
    }
    QCoro::Task<Result<Done>> deleteEmptyCollection(QString id, QString root) override
    {
        return m_real->deleteEmptyCollection(std::move(id), std::move(root));
    }
    QCoro::Task<Result<Done>> recreateCollectionDirectory(QString id, QString root) override
    {
        return m_real->recreateCollectionDirectory(std::move(id), std::move(root));
    }
    QCoro::Task<Result<bool>> isCollectionDirectoryAvailable(QString id, QString root) override
    {
        return m_real->isCollectionDirectoryAvailable(std::move(id), std::move(root));
    }
    QCoro::Task<Result<Done>> moveCompletedDownloads(std::optional<QString> target, QList<qint64> ids,
                                                     QString root) override
    {
        return m_real->moveCompletedDownloads(std::move(target), std::move(ids), std::move(root));
    }
    Watch watchMedia(LibraryMediaQuery query, std::function<void(const QList<LibraryMediaItem>&)> onItems,
                     OnError onError) override
    {
        return m_real->watchMedia(std::move(query), std::move(onItems), std::move(onError));
    }
    Watch watchMediaCount(LibraryMediaQuery query, std::function<void(qint64)> onCount, OnError onError) override
    {
        return m_real->watchMediaCount(std::move(query), std::move(onCount), std::move(onError));
    }
    Watch watchCollectionDirectCounts(std::function<void(const QHash<QString, qint64>&)> onCounts,
                                      OnError onError) override
    {
        return m_real->watchCollectionDirectCounts(std::move(onCounts), std::move(onError));
    }
    QCoro::Task<Result<QList<LibraryMediaItem>>> getCollectionItemsSnapshot(QString id, LibrarySort sort) override
    {
        return m_real->getCollectionItemsSnapshot(std::move(id), sort);
    }

private:
    std::shared_ptr<LibraryRepositoryImpl> m_real;
};

// Answers with the root it was built with for its whole life, which keeps the organizer inside the
// fixture's temporary folder.
class FixedLibraryRoot final : public ExecutionLibraryRoot {
public:
    explicit FixedLibraryRoot(QString root) : m_root(std::move(root)) {}
    QString libraryRoot() const override { return m_root; }

private:
    QString m_root;
};

// Members are built in the order they are declared, and root reads rootDir, so it has to stay
// below it. On the way out the destructor body runs first, which closes the tables while the
// library and the organizer still exist.
struct OrganizerFixture {
    ExecutionTablesFixture tables;
    QTemporaryDir rootDir;
    QString root = rootDir.path();
    std::shared_ptr<WatchedLibrary> library;
    std::shared_ptr<ExecutionOrganizer> organizer;
    QStringList logLines;

    OrganizerFixture()
    {
        // Comes before the rest of the body, since the library, the source repository and the
        // organizer are all built from tables.db or tables.repo.
        tables.open();
        library = std::make_shared<WatchedLibrary>(tables.db);
        // The organizer gets the watched library, which is what makes creations count its
        // requests. The log callback drops the level, keeps the text and writes into this fixture,
        // so the organizer must not log after the fixture is gone.
        organizer = std::make_shared<ExecutionOrganizer>(
            tables.repo, std::make_shared<SourceExecutionRepository>(tables.db), library, tables.db,
            std::make_shared<FixedLibraryRoot>(root),
            [this](LogLevel, const QString& line) { logLines << line; });
    }
    ~OrganizerFixture() { tables.close(); }

    // An execution that asks for a library folder and a player playlist.
    PlaylistExecutionSession organised(bool folder, bool playlist, const QString& name = QStringLiteral("Mix"))
    {
        // Starts from the default command of the tables fixture and changes just the fields that
        // concern organization. Folder and playlist ask for the same name, and the destination is
        // the root itself, so the folder belongs at the top.
        PlaylistExecutionCommand command = tables.command();
        command.createFolder = folder;
        command.createPlayerPlaylist = playlist;
        command.destinationPath = root;
        command.requestedCollectionName = name;
        command.requestedPlayerPlaylistName = name;
        waitTask(tables.repo->accept(command));
        // The dereference relies on accept having stored the session under e1, the id of the
        // default command. The result is a copy, so a test that wants to see the organizer's
        // changes has to call getSession again.
        return *waitTask(tables.repo->getSession(QStringLiteral("e1")));
    }
    // A failed read throws here and cannot pass for an empty library, which matters to the tests
    // that expect no collections at all.
    QList<LibraryCollection> collections() { return waitTask(library->getCollections()).dataOrThrow(); }
    // A null answer from the query becomes nullopt, which is how the tests tell that a playlist is
    // gone.
    std::optional<QString> playlistTitle(const QString& id)
    {
        const SqlValue title = tables.scalar(QStringLiteral("SELECT title FROM user_playlists WHERE id = ?"), {id});
        return title.isNull() ? std::nullopt : std::optional<QString>(title.toText());
    }
};

} // namespace

// Each test that touches storage builds its own OrganizerFixture, so the fixed id e1 can be used
// again and again without one test meeting the rows of another. A slot ending in _data feeds its
// rows to the slot of the same name, which runs once per row.
class ExecutionOrganizerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownedIdsKeepOnlySafeCharacters_data()
    {
        QTest::addColumn<QString>("executionId");
        QTest::addColumn<QString>("owned");
        QTest::newRow("plain") << QStringLiteral("e-1_A") << QStringLiteral("col_exec_e-1_A");
        QTest::newRow("slash and space") << QStringLiteral("a/b c") << QStringLiteral("col_exec_a_b_c");
        // The owned id is the prefix, an underscore and the execution id, with one underscore for
        // each character that is not kept. Here the separator, the accented letter and the dot
        // give three underscores in a row before the x, so the accented letter counts as one
        // character and not as its two UTF-8 bytes.
        QTest::newRow("accent and dot") << QStringLiteral("é.x") << QStringLiteral("col_exec___x");
    }
    void ownedIdsKeepOnlySafeCharacters()
    {
        QFETCH(QString, executionId);
        QFETCH(QString, owned);
        QCOMPARE(ExecutionOrganizer::executionOwnedOrganizationId(QStringLiteral("col_exec"), executionId), owned);
    }

    // The id passed in is a single space, so blank counts as empty. Without the throw, executions
    // with a blank id would all be given the same owned id and could take over each other's
    // playlist.
    void anEmptyExecutionIdOwnsNothing()
    {
        QVERIFY_THROWS_EXCEPTION(ArgumentError, ExecutionOrganizer::executionOwnedOrganizationId(
                                                    QStringLiteral("user_exec"), QStringLiteral(" ")));
    }

    void collectionNamesAreSafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("executionId");
        QTest::addColumn<QString>("safe");
        QTest::newRow("kept") << QStringLiteral("Mix") << QStringLiteral("e1") << QStringLiteral("Mix");
        // Blanks at both ends are dropped and an inner run shrinks to one, so three spaces between
        // the words come out as a single space.
        QTest::newRow("blanks folded") << QStringLiteral("  My   Mix ") << QStringLiteral("e1") << QStringLiteral("My Mix");
        // A name of dots alone cannot be used as a folder name, so it gives way to the placeholder
        // and the first eight characters of the execution id: 1234567890 becomes 12345678.
        QTest::newRow("only dots") << QStringLiteral("...") << QStringLiteral("1234567890") << QStringLiteral("Download 12345678");
        // An id with fewer than eight characters is used whole, with no padding.
        QTest::newRow("short id") << QStringLiteral("..") << QStringLiteral("ab") << QStringLiteral("Download ab");
        // Names are cut at 110: of the 200 characters that go in, the first 110 come out.
        QTest::newRow("200 code points") << QString(200, u'x') << QStringLiteral("e1") << QString(110, u'x');
        // The placeholder word is an acceptable name when the user asks for it, so no id is added
        // to it.
        QTest::newRow("the placeholder itself") << QStringLiteral("Download") << QStringLiteral("e1") << QStringLiteral("Download");
    }
    void collectionNamesAreSafe()
    {
        QFETCH(QString, name);
        QFETCH(QString, executionId);
        QFETCH(QString, safe);
        QCOMPARE(ExecutionOrganizer::safeExecutionCollectionName(name, executionId), safe);
    }

    // With neither half requested the step still has to move the state on to ready, or the
    // execution would keep waiting for it. The collection id stays unset and the library is never
    // asked to create anything.
    void anExecutionAskingForNothingIsReadyWithItsValues()
    {
        OrganizerFixture f;
        f.organised(false, false);
        const PlaylistExecutionSession session =
            waitTask(f.organizer->ensurePlaylistExecutionOrganization(*waitTask(f.tables.repo->getSession("e1"))));
        QCOMPARE(session.organizationState, QStringLiteral("ready"));
        QVERIFY(!session.resolvedCollectionId);
        QVERIFY(f.collections().isEmpty());
        QCOMPARE(f.library->creations, 0);
    }

    // A folder already named like the collection gives the next free name;
    // both halves are recorded on the session under the execution's ids.
    void theFolderAndPlaylistAreMadeUnderTheExecutionsIds()
    {
        OrganizerFixture f;
        // Made on disk alone, with no collection row behind it, so the clash has to be noticed in
        // the file system.
        QVERIFY(QDir(f.root).mkdir(QStringLiteral("Mix")));
        const PlaylistExecutionSession session = f.organised(true, true);
        // prepare answers with a bool where ensure returns the session, so the outcome is read
        // back from the stored row.
        QVERIFY(waitTask(f.organizer->preparePlaylistExecutionOrganization(session)));
        const PlaylistExecutionSession ready = *waitTask(f.tables.repo->getSession("e1"));
        QCOMPARE(ready.organizationState, QStringLiteral("ready"));
        // The two owned ids are the prefixes col_exec and user_exec joined with e1, in the form
        // the naming test above checks.
        QCOMPARE(ready.resolvedCollectionId, QStringLiteral("col_exec_e1"));
        QCOMPARE(ready.resolvedCollectionPath, QDir(f.root).filePath(QStringLiteral("Mix (2)")));
        QVERIFY(QDir(*ready.resolvedCollectionPath).exists());
        QCOMPARE(ready.resolvedPlayerPlaylistId, QStringLiteral("user_exec_e1"));
        QCOMPARE(f.playlistTitle(QStringLiteral("user_exec_e1")), QStringLiteral("Mix"));

        // Ready stays ready without a second step.
        waitTask(f.organizer->ensurePlaylistExecutionOrganization(ready));
        // Both requests belong to the first step: Mix was taken on disk, so creation was asked for
        // once more under the next name. Had the second call run the step again, the count would
        // have gone past two.
        QCOMPARE(f.library->creations, 2);
    }

    // What the user chose before the start is what the step files into:
    // an existing folder and playlist as they are, new ones made (the folder
    // at the top, whatever the header's destination), none as Unsorted.
    void aChoiceMadeBeforeTheStartIsWhatTheStepFilesInto_data()
    {
        // The test body reads the two columns separately, so a mixed row, such as an existing
        // collection with a new playlist, would work without a change there.
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("playlist");
        QTest::newRow("existing both") << "existing" << "existing";
        QTest::newRow("new both") << "new" << "new";
        QTest::newRow("none") << "none" << "none";
    }
    void aChoiceMadeBeforeTheStartIsWhatTheStepFilesInto()
    {
        QFETCH(QString, collection);
        QFETCH(QString, playlist);
        OrganizerFixture f;
        // Header lies inside Music, so the collection that can be chosen and the header's
        // destination are never the same. Filing into the wrong one then shows in the resolved id.
        const LibraryCollection music =
            waitTask(f.library->createCollection(f.root, QStringLiteral("Music"), std::nullopt)).dataOrThrow();
        const LibraryCollection header =
            waitTask(f.library->createCollection(f.root, QStringLiteral("Header"), music.id)).dataOrThrow();
        // Present in every row, chosen or not, so that the last check can show its title was left
        // alone.
        f.tables.sql(QStringLiteral("INSERT INTO user_playlists (id, title) VALUES ('user_trips', 'Trips')"));
        // This is only a plan with an id, a name and no parent. Nothing exists on disk or in the
        // database until the step makes it.
        std::optional<LibraryProvisionalCollection> fresh;
        if (collection == QLatin1String("new"))
            fresh = LibraryProvisionalCollection{newLibraryCollectionId(), QStringLiteral("Road trips"), std::nullopt};
        // In the row with no choice all four arguments are empty. That has to count as a choice of
        // Unsorted: were it taken for no choice at all, the header's destination would apply.
        auto scope = std::make_shared<LibraryOrganizationScope>(
            collection == QLatin1String("existing") ? std::optional<QString>(music.id) : std::nullopt, std::nullopt,
            fresh, playlist == QLatin1String("existing") ? std::optional<QString>(QStringLiteral("user_trips"))
                                                         : std::nullopt);
        if (playlist == QLatin1String("new"))
            scope->setNewUserPlaylist(QStringLiteral("user_x"), QStringLiteral("Trip"));
        // The command is built through playlistExecutionCommand and not through organised, because
        // the scope has to pass through that translation to reach the stored session.
        PlaylistExecutionSubmission submission;
        submission.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
        submission.title = QStringLiteral("Mix");
        submission.selectionMode = QStringLiteral("explicit");
        submission.selectedVideoIds = {QStringLiteral("v0")};
        submission.organization = scope;
        // The header's destination the choice stands in for.
        waitTask(f.tables.repo->accept(ExecutionEngine::playlistExecutionCommand(
            submission, QStringLiteral("e1"), header.id, QDir(f.root).filePath(QStringLiteral("Music/Header")))));

        const PlaylistExecutionSession accepted = *waitTask(f.tables.repo->getSession("e1"));
        QVERIFY(waitTask(f.organizer->preparePlaylistExecutionOrganization(accepted)));
        const PlaylistExecutionSession ready = *waitTask(f.tables.repo->getSession("e1"));
        QCOMPARE(ready.organizationState, QStringLiteral("ready"));
        if (collection == QLatin1String("existing")) {
            QCOMPARE(ready.resolvedCollectionId, music.id);
        } else if (collection == QLatin1String("new")) {
            QCOMPARE(ready.resolvedCollectionPath, QDir(f.root).filePath(QStringLiteral("Road trips")));
            const QList<LibraryCollection> all = f.collections();
            // Searched by the id the session points to, so a collection that merely has the right
            // name would not satisfy the check.
            const auto made = std::find_if(all.cbegin(), all.cend(),
                                           [&](const LibraryCollection& c) { return c.id == ready.resolvedCollectionId; });
            QVERIFY(made != all.cend());
            QCOMPARE(made->name, QStringLiteral("Road trips"));
            QVERIFY(!made->parentId);
        } else {
            QVERIFY(!ready.resolvedCollectionId);
        }
        // Checked in all rows: the header's path was handed in with the command, yet it must not
        // be on the session once a scope has been given.
        QVERIFY(!ready.destinationPath);
        if (playlist == QLatin1String("existing")) {
            QCOMPARE(ready.resolvedPlayerPlaylistId, QStringLiteral("user_trips"));
        } else if (playlist == QLatin1String("new")) {
            // The test does not insist on the id user_x. It takes whatever id the session ended
            // with and checks the title stored under it.
            QVERIFY(ready.resolvedPlayerPlaylistId);
            QCOMPARE(f.playlistTitle(*ready.resolvedPlayerPlaylistId), QStringLiteral("Trip"));
        } else {
            QVERIFY(!ready.resolvedPlayerPlaylistId);
        }
        // With a new playlist this shows that Trip was not written over Trips. With an existing
        // one it shows that filing into a playlist does not rename it after the execution.
        QCOMPARE(f.playlistTitle(QStringLiteral("user_trips")), QStringLiteral("Trips"));
    }

    // Callers at once share one step.
    void oneStepRunsPerExecution()
    {
        OrganizerFixture f;
        const PlaylistExecutionSession session = f.organised(true, false);
        std::optional<PlaylistExecutionSession> first;
        std::optional<PlaylistExecutionSession> second;
        // The coroutine reaches f and session through the closure, which is not copied into its
        // frame, and writes its answer through a reference. The lambda and both results therefore
        // have to stay alive until the two runs are done.
        const auto ask = [&f, &session](std::optional<PlaylistExecutionSession>& into) -> QCoro::Task<> {
            auto organizing = f.organizer->ensurePlaylistExecutionOrganization(session);
            into = co_await std::move(organizing);
        };
        // A QCoro task starts running as soon as it is called, so the second request goes out
        // without waiting for the first to finish. Both tasks are kept in variables while the
        // event loop runs below.
        auto runA = ask(first);
        auto runB = ask(second);
        QTRY_VERIFY(first && second);
        // This is the real proof of sharing. The ids compared next derive from the execution, so
        // they would be equal even if two steps had run.
        QCOMPARE(f.library->creations, 1);
        QCOMPARE(first->resolvedCollectionId, second->resolvedCollectionId);
    }

    // A collection an earlier attempt left under another parent is not
    // taken over: the step fails and the execution needs the user.
    void aFolderLeftUnderAnotherParentFailsTheStep()
    {
        OrganizerFixture f;
        const LibraryCollection other = waitTask(f.library->createCollection(f.root, QStringLiteral("Other"), std::nullopt)).dataOrThrow();
        // Plants the leftover under the very id the step will want, but inside Other, while the
        // execution asks for a folder at the top.
        QVERIFY(waitTask(f.library->createProvisionalCollection(QStringLiteral("col_exec_e1"), f.root, QStringLiteral("Mix"), other.id)).isSuccess());
        const PlaylistExecutionSession session = f.organised(true, false);
        // prepare reports the failure as false and on the session row, whereas ensure throws, as
        // the pausing test below shows.
        QVERIFY(!waitTask(f.organizer->preparePlaylistExecutionOrganization(session)));
        QCOMPARE(f.tables.sessionColumn(QStringLiteral("organization_state")), QStringLiteral("needs_attention"));
        // The row carries a general code, and the precise reason is looked for in the log.
        QCOMPARE(f.tables.sessionColumn(QStringLiteral("error_summary")), QStringLiteral("organization_preparation_failed"));
        QVERIFY(f.logLines.join(QLatin1Char('\n')).contains(QStringLiteral("organization_destination_changed")));
        // Other and the leftover are both still there, so the failed step neither added a third
        // collection nor removed one it had not made.
        QCOMPARE(f.collections().size(), 2);
    }

    // Paused while its folder is made: the step cannot commit and removes
    // the folder it made; a player playlist that was there keeps its place
    // under the requested name. A later call starts a new step.
    void aStepThatCannotCommitRemovesWhatItMade()
    {
        OrganizerFixture f;
        // Puts a playlist under the execution's own id before the step runs, so the cleanup must
        // tell a playlist it found from one it made, though the ids are the same.
        runDatabaseJob(*f.tables.db, [](DatabaseSession& s) {
            UserPlaylistSql::upsertUserPlaylist(s, QStringLiteral("user_exec_e1"), QStringLiteral("Old name"));
            return 0;
        });
        const PlaylistExecutionSession session = f.organised(true, true);
        // Pausing at this point lets the step begin normally and still create its folder, so there
        // is something to remove when the commit is turned down.
        f.library->beforeCreate = [&f]() -> QCoro::Task<> {
            auto pausing = f.tables.repo->pauseExecution(QStringLiteral("e1"));
            co_await std::move(pausing);
        };
        const std::exception_ptr failure = failureOf(f.organizer->ensurePlaylistExecutionOrganization(session));
        QVERIFY(failure);
        QCOMPARE(errorText(failure), QStringLiteral("organization_preparation_commit_rejected"));
        // The collection row and the directory are checked separately, since either one could be
        // left behind without the other.
        QVERIFY(f.collections().isEmpty());
        QVERIFY(!QDir(QDir(f.root).filePath(QStringLiteral("Mix"))).exists());
        QCOMPARE(f.playlistTitle(QStringLiteral("user_exec_e1")), QStringLiteral("Mix"));

        // Without this the next creation would pause the execution again and the second step would
        // fail like the first.
        f.library->beforeCreate = {};
        QVERIFY(waitTask(f.tables.repo->resumeExecution(QStringLiteral("e1"))));
        // The state is put back by hand so that the next call finds work to do. The update needs
        // no condition, because e1 is the only session in this database.
        f.tables.sql(QStringLiteral("UPDATE playlist_execution_sessions SET organization_state = 'pending'"));
        const PlaylistExecutionSession again = waitTask(f.organizer->ensurePlaylistExecutionOrganization(session));
        QCOMPARE(again.organizationState, QStringLiteral("ready"));
        // The plain name and not Mix (2): a directory left over from the first attempt would have
        // pushed this step to the next free name.
        QCOMPARE(again.resolvedCollectionPath, QDir(f.root).filePath(QStringLiteral("Mix")));
    }

    // A player playlist made by a failed step goes again while it is empty.
    void aPlaylistMadeByAFailedStepIsRemoved()
    {
        OrganizerFixture f;
        f.organised(false, true);
        // An id with no row behind it must pass quietly. The empty log expected at the end of the
        // test covers this call as well.
        waitTask(f.organizer->rollbackExecutionOwnedOrganization(std::nullopt, std::nullopt,
                                                                 QStringLiteral("user_exec_missing")));
        // Inserted directly, standing for what a failed step would have left. It holds no items,
        // which is the condition for its removal.
        runDatabaseJob(*f.tables.db, [](DatabaseSession& s) {
            UserPlaylistSql::upsertUserPlaylist(s, QStringLiteral("user_exec_e1"), QStringLiteral("Mix"));
            return 0;
        });
        waitTask(f.organizer->rollbackExecutionOwnedOrganization(std::nullopt, f.root, QStringLiteral("user_exec_e1")));
        QVERIFY(!f.playlistTitle(QStringLiteral("user_exec_e1")));
        QVERIFY(f.logLines.isEmpty());
    }
};

// Q_OBJECT in a source file needs the generated .moc included after the class, as on the line
// below.
KORVEL_TEST_CLASS(ExecutionOrganizerTest);
#include "tst_execution_organizer.moc"
