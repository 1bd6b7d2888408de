/*
 * Runs the collection repository, the destination resolver and the organization scope against a
 * fixture with real folders and a real database, and checks the two stay in step. Failures are
 * compared by their exact text, so rewording a message breaks these tests. The provisional tests
 * follow one id from creation through reuse to discard or adoption, with the journal row showing
 * which state it is in. The last test needs no fixture: it holds a creation open with a signal to
 * see how callers share it.
 */
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/domain/library_organization_scope.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <qcorosignal.h>

using namespace korvel;
using namespace korvel::test;

class LibraryRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void collectionsAreFoldersUnderTheRoot()
    {
        LibraryFixture f;
        // The name is trimmed and inner runs of spaces shrink to one, and the folder on disk uses
        // that cleaned name.
        const LibraryCollection trips = f.create(QStringLiteral(" Summer  Trip "));
        const LibraryCollection day = f.create(QStringLiteral("Day one"), trips.id);
        QVERIFY(trips.id.startsWith(QStringLiteral("col_")));
        QCOMPARE(trips.name, QStringLiteral("Summer Trip"));
        QVERIFY(QFileInfo(f.folder(QStringLiteral("Summer Trip/Day one"))).isDir());
        // Positions count from 0 among siblings, so the second top-level collection gets 1; Day
        // one sits under another parent and does not count.
        QCOMPARE(f.create(QStringLiteral("Second")).siblingPosition, 1);
        QCOMPARE(waitTask(f.repository->resolveCollectionPath(day.id, f.root)).dataOrThrow(),
                 f.folder(QStringLiteral("Summer Trip/Day one")));
        // No collection id means the root itself, returned without the trailing slash.
        QCOMPARE(waitTask(f.repository->resolveCollectionPath(std::nullopt, f.root + QStringLiteral("/"))).dataOrThrow(),
                 f.root);
        // An ordinary create leaves no journal row behind.
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
    }

    void createRefusesWhatCannotBecomeAFolder()
    {
        LibraryFixture f;
        // A plain file blocks the name just as a folder would, even though no collection has it.
        LibraryFixture::writeFile(f.folder(QStringLiteral("Taken")));
        const auto taken = waitTask(f.repository->createCollection(f.root, QStringLiteral("Taken"), std::nullopt));
        QCOMPARE(libraryFailureText(taken), QStringLiteral("A file or Collection with this name already exists"));
        // A path starting with ~ is refused and not expanded, and a blank one counts as no root.
        for (const QString& root : {QStringLiteral("~/Downloads"), QStringLiteral("  ")})
            QCOMPARE(libraryFailureText(waitTask(f.repository->createCollection(root, QStringLiteral("A"), {}))),
                     QStringLiteral("Choose a Library Root first"));
        std::optional<QString> parent;
        // L1 has no parent and each later one goes into the one before, so L8 is the deepest
        // allowed and L9 would be the ninth level.
        for (int depth = 1; depth <= 8; ++depth)
            parent = f.create(QStringLiteral("L%1").arg(depth), parent).id;
        QCOMPARE(libraryFailureText(waitTask(f.repository->createCollection(f.root, QStringLiteral("L9"), parent))),
                 QStringLiteral("Collections can be nested up to 8 levels"));
        // The eight nested collections alone are stored: none of the refused calls left a row.
        QCOMPARE(f.count(QStringLiteral("library_collections")), 8);
    }

    void provisionalCollectionsAreReusedAndDiscarded()
    {
        LibraryFixture f;
        const QString id = newLibraryCollectionId();
        const auto first = waitTask(f.repository->createProvisionalCollection(id, f.root, QStringLiteral("Post"), {}));
        QVERIFY(first.isSuccess());
        // Unlike an ordinary create, this one keeps its journal row after the folder is made,
        // which marks the collection as still provisional.
        QCOMPARE(f.count(QStringLiteral("library_file_operations"),
                         QStringLiteral("kind = 'organization_collection_prepare' AND phase = 'filesystem_applied'")),
                 1);
        // Repeating the call with the same id is allowed: it makes the lost folder again and
        // returns the same collection. The name may differ in case, so post still matches Post.
        QDir(f.folder(QStringLiteral("Post"))).removeRecursively();
        const auto again = waitTask(f.repository->createProvisionalCollection(id, f.root, QStringLiteral("post"), {}));
        QCOMPARE(again.dataOrThrow(), first.dataOrThrow());
        QVERIFY(QFileInfo(f.folder(QStringLiteral("Post"))).isDir());
        // The same id with a really different name is refused and does not rename the collection.
        QCOMPARE(libraryFailureText(
                     waitTask(f.repository->createProvisionalCollection(id, f.root, QStringLiteral("Other"), {}))),
                 QStringLiteral("Provisional Collection identity was reused"));

        LibraryFixture::writeFile(f.folder(QStringLiteral("Post/stray.txt")));
        // Discarding does not delete files it finds in the folder; once the stray file is gone the
        // same call succeeds.
        QCOMPARE(libraryFailureText(waitTask(f.repository->discardProvisionalCollection(id, f.root))),
                 QStringLiteral("Provisional Collection contains files"));
        QFile::remove(f.folder(QStringLiteral("Post/stray.txt")));
        QVERIFY(waitTask(f.repository->discardProvisionalCollection(id, f.root)).isSuccess());
        QVERIFY(!QFileInfo::exists(f.folder(QStringLiteral("Post"))));
        QCOMPARE(f.count(QStringLiteral("library_collections")), 0);
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
        // Nothing provisional left: discarding again does nothing.
        QVERIFY(waitTask(f.repository->discardProvisionalCollection(id, f.root)).isSuccess());
    }

    void anAdoptedProvisionalCollectionStays()
    {
        LibraryFixture f;
        const QString id = newLibraryCollectionId();
        QVERIFY(waitTask(f.repository->createProvisionalCollection(id, f.root, QStringLiteral("Kept"), {})).isSuccess());
        f.exec(QStringLiteral("media_items"),
               QStringLiteral("INSERT INTO media_items (id, created_at, updated_at) VALUES ('m1', 0, 0)"));
        // An assignment to the collection is what makes it adopted.
        f.exec(QStringLiteral("library_collection_assignments"),
               QStringLiteral("INSERT INTO library_collection_assignments (media_item_id, collection_id, assigned_at,"
                              " updated_at) VALUES ('m1', ?, 0, 0)"),
               {id});
        // Discarding an adopted collection succeeds too, but it just clears the journal row and
        // keeps the collection.
        QVERIFY(waitTask(f.repository->discardProvisionalCollection(id, f.root)).isSuccess());
        QCOMPARE(f.count(QStringLiteral("library_collections")), 1);
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
    }

    void theResolverMapsCollectionsAndFolders()
    {
        LibraryFixture f;
        const LibraryDestinationResolver resolver(f.repository);
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        const LibraryCollection gone = f.create(QStringLiteral("Gone"));
        // The root is trimmed before use, and without a collection id it is the destination.
        QCOMPARE(waitTask(resolver.resolve(std::nullopt, QStringLiteral(" ") + f.root + QStringLiteral(" "))).dataOrThrow(),
                 (LibraryDestination{f.root, std::nullopt}));
        QCOMPARE(waitTask(resolver.resolve(music.id, f.root)).dataOrThrow(),
                 (LibraryDestination{f.folder(QStringLiteral("Music")), music.id}));
        QCOMPARE(libraryFailureText(waitTask(resolver.resolve(QStringLiteral("col_deleted"), f.root))),
                 QStringLiteral("Selected destination is no longer available"));
        // The collection is still in the database but its folder is not, which gives another
        // message than the unknown id above.
        QDir().rmdir(f.folder(QStringLiteral("Gone")));
        QCOMPARE(libraryFailureText(waitTask(resolver.resolve(gone.id, f.root))),
                 QStringLiteral("Collection directory is unavailable"));
        QCOMPARE(libraryFailureText(waitTask(resolver.resolve(std::nullopt, QStringLiteral("  ")))),
                 QStringLiteral("Library Root is not configured"));

        // The root itself and a folder outside it give no destination, which is a plain empty
        // result and not a failure.
        QCOMPARE(waitTask(resolver.resolvePickedFolder(f.root, f.root)), std::nullopt);
        QCOMPARE(waitTask(resolver.resolvePickedFolder(f.dir.path(), f.root)), std::nullopt);
        QDir().mkpath(f.folder(QStringLiteral("Loose")));
        QCOMPARE(waitTask(resolver.resolvePickedFolder(f.folder(QStringLiteral("Loose")), f.root)),
                 (LibraryDestination{f.folder(QStringLiteral("Loose")), std::nullopt}));
        // The picked path comes back as it was given, trailing slash included, yet it still
        // matches the Music collection.
        QCOMPARE(waitTask(resolver.resolvePickedFolder(f.folder(QStringLiteral("Music/")), f.root)),
                 (LibraryDestination{f.folder(QStringLiteral("Music/")), music.id}));
        // For the root an empty id is a success, while a folder inside it that has no collection
        // is a failure. Callers have to tell the two apart.
        QCOMPARE(waitTask(resolver.resolveCollectionIdForExactPath(f.root, f.root)).dataOrThrow(), std::nullopt);
        QCOMPARE(libraryFailureText(
                     waitTask(resolver.resolveCollectionIdForExactPath(f.folder(QStringLiteral("Loose")), f.root))),
                 QStringLiteral("Selected destination is no longer available"));
    }

    void aScopeCreatesItsCollectionOnceForEveryCaller()
    {
        const auto scope = std::make_shared<LibraryOrganizationScope>(
            std::nullopt, std::nullopt, LibraryProvisionalCollection{QStringLiteral("col_x"), QStringLiteral("X"), {}},
            std::nullopt);
        int calls = 0;
        bool fail = true;
        auto gate = std::make_shared<LibraryCollectionCreation>();
        // The count goes up before the wait, so it shows how often creation was started. fail is
        // read after the gate opens, so its value at that moment decides the result.
        const LibraryOrganizationScope::CreateCollection create =
            [&calls, &fail, gate](LibraryProvisionalCollection planned) -> QCoro::Task<Result<QString>> {
            ++calls;
            co_await qCoro(gate.get(), &LibraryCollectionCreation::finished);
            if (fail)
                co_return Result<QString>::failure(std::runtime_error("disk full"));
            co_return Result<QString>::success(planned.id);
        };
        std::optional<Result<std::optional<QString>>> a;
        std::optional<Result<std::optional<QString>>> b;
        // The captures live in the lambda object and not in the coroutine, and the result is
        // written through a reference. Both wait and the optional passed to it must therefore
        // outlive the task.
        const auto wait = [scope, create](std::optional<Result<std::optional<QString>>>& into) -> QCoro::Task<> {
            auto resolving = scope->resolveCollectionId(create);
            into = co_await std::move(resolving);
        };
        // QCoro tasks start running at once, so both callers have reached the gate before finished
        // is emitted. An emit that came earlier would be missed and the wait would not end.
        auto ta = wait(a);
        auto tb = wait(b);
        Q_EMIT gate->finished();
        QTRY_VERIFY(a && b);
        // Two callers, one creation: the second joined the one already running, and both get its
        // failure.
        QCOMPARE(calls, 1);
        QVERIFY(a->isFailure() && b->isFailure());
        // A failure is not remembered. The next caller starts a new creation, which makes the
        // count 2, and this time it succeeds.
        fail = false;
        std::optional<Result<std::optional<QString>>> c;
        auto tc = wait(c);
        Q_EMIT gate->finished();
        QTRY_VERIFY(c);
        QCOMPARE(calls, 2);
        QCOMPARE(c->dataOrThrow(), std::optional(QStringLiteral("col_x")));
        // After a success the scope itself files under the new collection, where it had been built
        // with no collection id.
        QCOMPARE(scope->filing().collectionId, std::optional(QStringLiteral("col_x")));
    }
};

KORVEL_TEST_CLASS(LibraryRepositoryTest);
#include "tst_library_repository.moc"
