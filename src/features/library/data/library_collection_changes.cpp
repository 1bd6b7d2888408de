/*
 * Renames, moves and deletes collections so that folders on disk and database rows change
 * together, and finds or recreates a collection's folder. A change checks the root, plans from the
 * database, checks the disk on a worker and only then writes. Folder changes are journaled: the
 * row is written before the disk is touched, marked once the disk is done, marked again in the
 * transaction that changes the data, and deleted last. After a failed commit the disk change is
 * undone where possible, and the first error is rethrown.
 */
#include "features/library/data/library_collection_changes.h"

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "core/utils/files/worker.h"
#include "features/library/data/library_disk.h"
#include "features/library/data/library_sync.h"
#include "features/library/data/library_folders.h"
#include "features/library/data/library_journal.h"
#include "features/library/data/library_tables.h"
#include "features/library/data/library_path_rewrite.h"
#include "features/library/data/library_repository.h"
#include "features/library/data/library_subtree.h"
#include "features/library/domain/collection_name_policy.h"
#include "features/library/domain/collection_tree_policy.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace korvel {

namespace {


ValidationErrors nameError(const QString& problem) { return {{QStringLiteral("collectionName"), problem}}; }

// The result refers into the given list, so it must not outlive that list; the plans copy the
// collection.
const LibraryCollection& findCollection(const QList<LibraryCollection>& collections, const QString& id)
{
    for (const LibraryCollection& c : collections)
        if (c.id == id)
            return c;
    throw AppException::validation(QStringLiteral("Collection no longer exists"));
}

QString parentFolder(const QString& root, const std::optional<QString>& parentId,
                     const QList<LibraryCollection>& collections)
{
    return LibraryFolders::resolvePath(root, parentId, collections);
}

// The disk as a folder change finds it: the old folder there, the new
// name free, and every entry fitting at the new place.
void checkFolderChange(const QString& oldFolder, const QString& newFolder, bool budget, bool targetMustBeFree,
                       std::optional<ValidationErrors> takenErrors)
{
    // The entry check walks the old folder, so it runs only when that folder exists; a missing one
    // goes on to the storage error below.
    if (budget && LibraryDisk::isFolder(oldFolder))
        LibrarySubtree::ensureEntryBudget(oldFolder, newFolder);
    if (!LibraryDisk::isFolder(oldFolder))
        throw AppException::storage(QStringLiteral("Collection directory is unavailable"), oldFolder);
    // A reorder under the same parent passes false for targetMustBeFree: its new folder is the old
    // one, which would count as taken.
    if (targetMustBeFree && LibraryDisk::exists(newFolder))
        throw AppException::validation(QStringLiteral("A file or Collection with this name already exists"),
                                       std::move(takenErrors));
}

// Disk work goes through runOnWorker() with its inputs copied into the lambda, so nothing it uses
// depends on the caller's variables while the coroutine waits.
QCoro::Task<QString> validatedRootOnDisk(QString root)
{
    auto validate = [root] { return LibraryFolders::validatedRoot(root); };
    auto validating = runOnWorker(std::move(validate));
    co_return co_await std::move(validating);
}

QCoro::Task<QList<LibraryCollection>> collectionsOf(std::shared_ptr<AppDatabase> db)
{
    auto reading = db->run(&readLibraryCollections);
    co_return co_await std::move(reading);
}

// A collection's folder under the Library Root, once the root is checked on disk.
QCoro::Task<QString> collectionFolder(std::shared_ptr<AppDatabase> db, QString collectionId, QString root)
{
    auto validating = validatedRootOnDisk(root);
    const QString validRoot = co_await std::move(validating);
    auto reading = collectionsOf(db);
    const QList<LibraryCollection> collections = co_await std::move(reading);
    co_return LibraryFolders::resolvePath(validRoot, collectionId, collections);
}

QCoro::Task<> renameOnDisk(QString from, QString to)
{
    auto rename = [from, to] { LibraryDisk::renameNoReplace(from, to); };
    auto renaming = runOnWorker(std::move(rename));
    co_await std::move(renaming);
}

// The new name must be on the disk before the commit that records it.
QCoro::Task<> waitForRename(QString to, std::shared_ptr<LibrarySync> sync)
{
    auto wait = [to, sync] { LibraryDisk::syncParentFolder(*sync, to); };
    auto waiting = runOnWorker(std::move(wait));
    co_await std::move(waiting);
}

// After a failed commit: the folder gets its old name back when only the
// new one is there. Whether it did.
QCoro::Task<bool> renameBack(QString oldFolder, QString newFolder)
{
    auto undo = [oldFolder, newFolder] {
        // With the new folder missing there is nothing to move, and with the old one present its
        // name is taken. In both cases the disk is left as it is and the answer is false.
        if (!LibraryDisk::exists(newFolder) || LibraryDisk::exists(oldFolder))
            return false;
        LibraryDisk::renameNoReplace(newFolder, oldFolder);
        return true;
    };
    auto undoing = runOnWorker(std::move(undo));
    // An exception during the undo counts as "not moved back", so the caller can still rethrow the
    // error that led here.
    auto undoCaught = caught(std::move(undoing));
    const Caught<bool> undone = co_await std::move(undoCaught);
    co_return undone.isSuccess() && undone.dataOrThrow();
}

// Runs one journal step in a database call of its own. Callers await it before they go on, because
// the next step on disk relies on the row already being written.
QCoro::Task<> journal(std::shared_ptr<AppDatabase> db, std::function<void(DatabaseSession&)> step)
{
    auto writing = db->run([step = std::move(step)](DatabaseSession& s) {
        LibraryJournal::durably(s, [&] { step(s); });
    });
    co_await std::move(writing);
}

// Passed by value, so each coroutine keeps its own copy while it waits. operationId names the
// journal row in every later mark and delete; kind tells a rename from a change of parent.
struct FolderChange {
    QString operationId;
    QString kind;
    QString collectionId;
    QString oldFolder;
    QString newFolder;
};

// A folder change cut short after its rename: the folder gets its old name
// back when it can; the row goes when the folder went back, or always when
// `dropRowOnFailure`, and stays for the recovery otherwise.
QCoro::Task<> undoFolderChange(std::shared_ptr<AppDatabase> db, FolderChange change, bool dropRowOnFailure)
{
    auto undoing = renameBack(change.oldFolder, change.newFolder);
    const bool movedBack = co_await std::move(undoing);
    if (!movedBack && !dropRowOnFailure)
        co_return;
    auto dropping = db->run([id = change.operationId](DatabaseSession& s) { LibraryJournal::deleteOperation(s, id); });
    // A failed delete is swallowed here, since the caller is about to rethrow the error that
    // caused the undo and this one must not take its place.
    auto dropCaught = caught(std::move(dropping));
    co_await std::move(dropCaught);
}

QCoro::Task<> waitAndMarkApplied(std::shared_ptr<AppDatabase> db, std::shared_ptr<LibrarySync> sync,
                                 FolderChange change)
{
    // The order matters: the mark says that the rename is on the disk, so it may be written only
    // after the sync has succeeded.
    auto waiting = waitForRename(change.newFolder, sync);
    co_await std::move(waiting);
    auto writing = journal(db, [change](DatabaseSession& s) {
        LibraryJournal::markOperation(s, change.operationId, LibraryJournal::filesystemApplied);
    });
    co_await std::move(writing);
}

// Journal, rename, wait, mark: the steps before a folder change's commit.
// A failed rename leaves the row at "prepared" for the recovery; a failed
// wait or mark after it undoes the rename at once.
QCoro::Task<> applyFolderChange(std::shared_ptr<AppDatabase> db, std::shared_ptr<LibrarySync> sync, FolderChange change)
{
    {
        // Written before the rename, so that an interruption at any later point leaves a row
        // naming both folders.
        auto writing = journal(db, [change](DatabaseSession& s) {
            LibraryJournal::insertCollectionOperation(s, change.operationId, change.kind, change.collectionId,
                                                      change.oldFolder, change.newFolder);
        });
        co_await std::move(writing);
    }
    auto renaming = renameOnDisk(change.oldFolder, change.newFolder);
    co_await std::move(renaming);
    auto applying = caught(waitAndMarkApplied(db, sync, change));
    const Caught<void> applied = co_await std::move(applying);
    if (applied.isFailure()) {
        // The row is kept when the folder cannot go back, because it is then the record that the
        // disk has the new name while the database still has the old one.
        auto undoing = undoFolderChange(db, change, false);
        co_await std::move(undoing);
        std::rethrow_exception(applied.exceptionOrNull());
    }
}

// The commit of a folder change, then the end of its row. A failed commit
// is undone as far as it can be.
QCoro::Task<> commitFolderChange(std::shared_ptr<AppDatabase> db, FolderChange change,
                                 std::function<void(DatabaseSession&)> commit, bool dropRowOnFailure)
{
    auto committing = db->run([change, commit = std::move(commit)](DatabaseSession& s) {
        LibraryJournal::durably(s, [&] {
            // The data and the databaseCommitted mark share one transaction, so either both are
            // stored or neither is. Written apart, the mark could claim a commit that never
            // happened, or be missing after one that did.
            s.transaction([&] {
                commit(s);
                LibraryJournal::markOperation(s, change.operationId, LibraryJournal::databaseCommitted);
            });
        });
    });
    auto commitCaught = caught(std::move(committing));
    const Caught<void> committed = co_await std::move(commitCaught);
    if (committed.isFailure()) {
        auto undoing = undoFolderChange(db, change, dropRowOnFailure);
        co_await std::move(undoing);
        std::rethrow_exception(committed.exceptionOrNull());
    }
    {
        // The row is deleted in a separate call after the commit. Until then its databaseCommitted
        // mark shows that the change stands and the folder must keep its new name.
        auto writing = journal(db, [id = change.operationId](DatabaseSession& s) { LibraryJournal::deleteOperation(s, id); });
        co_await std::move(writing);
    }
}

// When `unchanged` is set both folders are empty, so test that flag before using them.
struct RenamePlan {
    LibraryCollection collection;
    NormalizedCollectionName name;
    QString oldFolder;
    QString newFolder;
    bool unchanged = false;
};

// Everything is derived from one reading of the collections, so the collection, its parent's
// folder and both paths agree with each other. Nothing is written here.
RenamePlan planRename(DatabaseSession& s, const QString& root, const QString& id, const QString& newName)
{
    const QList<LibraryCollection> collections = readLibraryCollections(s);
    RenamePlan plan{findCollection(collections, id), CollectionNamePolicy::normalize(newName), {}, {}, false};
    // Compared after normalizing, and by name rather than by key: input that normalizes to the
    // current name is no change, while a new name with the same key still counts as a rename.
    if (plan.name.name == plan.collection.name) {
        plan.unchanged = true;
        return plan;
    }
    plan.oldFolder = LibraryFolders::resolvePath(root, id, collections);
    // The new folder is the parent's folder plus the new name: if the parent resolves to
    // /lib/Films and the name is Noir, it is /lib/Films/Noir.
    plan.newFolder = LibraryFolders::containedPath(
        root, QDir(parentFolder(root, plan.collection.parentId, collections)).filePath(plan.name.name));
    LibrarySubtree::ensureFolderBudget(plan.collection, collections, plan.newFolder);
    return plan;
}

// newOrder lists the destination's children with the moved collection already inserted at
// `position`. oldSiblings is filled only when the parent changes, since otherwise newOrder covers
// the same children.
struct MovePlan {
    LibraryCollection collection;
    QString oldFolder;
    QString newFolder;
    bool parentChanges = false;
    bool unchanged = false;
    qint64 position = 0;
    QStringList oldSiblings;
    QStringList newOrder;
};

// The children of `parent` in sibling order, without `except`. An empty parent equals an empty
// parentId, so it lists the top-level collections.
QStringList siblingIds(const QList<LibraryCollection>& collections, const std::optional<QString>& parent,
                       const QString& except)
{
    QList<LibraryCollection> siblings;
    for (const LibraryCollection& c : collections)
        if (c.parentId == parent && c.id != except)
            siblings.append(c);
    // Stable, so children that share a position keep the order in which they were read.
    std::stable_sort(siblings.begin(), siblings.end(), [](const LibraryCollection& a, const LibraryCollection& b) {
        return a.siblingPosition < b.siblingPosition;
    });
    QStringList out;
    for (const LibraryCollection& c : siblings)
        out.append(c.id);
    return out;
}

MovePlan planMove(DatabaseSession& s, const QString& root, const QString& id, const std::optional<QString>& newParent,
                  std::optional<qint64> siblingPosition)
{
    const QList<LibraryCollection> collections = readLibraryCollections(s);
    MovePlan plan{findCollection(collections, id)};
    // Such a move would close a loop in the parent chain, and on disk it would ask for a folder to
    // be renamed into itself.
    if (newParent && (*newParent == id || CollectionTreePolicy::isDescendant(id, *newParent, collections)))
        throw AppException::validation(QStringLiteral("A Collection cannot be moved inside itself"));
    if (newParent && !std::any_of(collections.begin(), collections.end(),
                                  [&](const LibraryCollection& c) { return c.id == *newParent; }))
        throw AppException::validation(QStringLiteral("Destination Collection no longer exists"));
    const QStringList subtree = LibrarySubtree::ids(id, collections);
    const int own = CollectionTreePolicy::depthOf(id, collections);
    // Starts from the collection's own depth, so one without children counts as a single level.
    int deepest = own;
    for (const QString& member : subtree)
        deepest = std::max(deepest, CollectionTreePolicy::depthOf(member, collections));
    // The second part is the height of the moved subtree. With its top at depth 2 and its deepest
    // member at 4, it is 3 levels high: under a parent at depth 5 it reaches 8 and is allowed,
    // under one at depth 6 it reaches 9 and is refused.
    if (CollectionTreePolicy::depthOf(newParent, collections) + (deepest - own + 1) > CollectionTreePolicy::maxDepth)
        throw AppException::validation(QStringLiteral("Collections can be nested up to 8 levels"),
                                       nameError(QStringLiteral("maxDepth")));
    plan.oldFolder = LibraryFolders::resolvePath(root, id, collections);
    plan.newFolder = LibraryFolders::containedPath(
        root, QDir(parentFolder(root, newParent, collections)).filePath(plan.collection.name));
    // Paths get longer or shorter only when the folder changes; a plain reorder keeps them all, so
    // there is nothing to measure.
    if (plan.oldFolder != plan.newFolder)
        LibrarySubtree::ensureFolderBudget(plan.collection, collections, plan.newFolder);
    plan.parentChanges = plan.collection.parentId != newParent;
    if (plan.parentChanges)
        plan.oldSiblings = siblingIds(collections, plan.collection.parentId, id);
    plan.newOrder = siblingIds(collections, newParent, id);
    // The position counts places among the other children. With three of them, no position gives
    // 3, the end, while 10 becomes 3 and -2 becomes 0. The clamp also keeps the insert below
    // within the list.
    plan.position = std::clamp<qint64>(siblingPosition.value_or(plan.newOrder.size()), 0, plan.newOrder.size());
    // Tested before the insert, against the recorded position. With A, B, C at 0, 1, 2, moving A
    // to 0 is no change; moving it to 1 gives B, A, C.
    plan.unchanged = !plan.parentChanges && plan.collection.siblingPosition == plan.position;
    plan.newOrder.insert(int(plan.position), id);
    return plan;
}

// Gives each listed row its index as position, so the children are numbered 0, 1, 2 without gaps
// or duplicates. parent_id is written only on the row of movedId; the others keep theirs.
void numberSiblings(DatabaseSession& s, const QStringList& order, const QDateTime& now,
                    const std::optional<QString>& parentOf, const QString& movedId)
{
    for (int i = 0; i < order.size(); ++i) {
        Companion row(AppSchema::table(kLibraryCollectionsTable));
        row.set(QStringLiteral("sibling_position"), qint64(i)).set(QStringLiteral("updated_at"), now);
        if (order.at(i) == movedId)
            row.set(QStringLiteral("parent_id"), parentOf);
        s.update(row, QStringLiteral("id = ?1"), {order.at(i)});
    }
}

// Reads the subtree afresh in the same database call as the check, so a child added since the plan
// was made is covered too.
QCoro::Task<> ensureSubtreeIdle(std::shared_ptr<AppDatabase> db, QString id, PlaybackFileUseNow playback)
{
    auto checking = db->run([id, playback](DatabaseSession& s) {
        LibrarySubtree::ensureIdle(s, LibrarySubtree::ids(id, readLibraryCollections(s)), playback);
    });
    co_await std::move(checking);
}

} // namespace

QCoro::Task<LibraryCollection> LibraryCollectionChanges::rename(std::shared_ptr<AppDatabase> db,
                                                                std::shared_ptr<LibrarySync> sync,
                                                                QString collectionId, QString root, QString newName,
                                                                PlaybackFileUseNow playback)
{
    auto validating = validatedRootOnDisk(root);
    const QString validRoot = co_await std::move(validating);
    auto planning = db->run([validRoot, collectionId, newName](DatabaseSession& s) {
        return planRename(s, validRoot, collectionId, newName);
    });
    const RenamePlan plan = co_await std::move(planning);
    // Leaves before the folder and idle checks, so giving a collection the name it has succeeds
    // even while its files are in use.
    if (plan.unchanged)
        co_return plan.collection;
    auto check = [plan] {
        checkFolderChange(plan.oldFolder, plan.newFolder, true, true, nameError(QStringLiteral("alreadyExists")));
    };
    auto checking = runOnWorker(std::move(check));
    co_await std::move(checking);
    // The last check before anything is written: if it throws, there is neither a journal row nor
    // a moved folder to clean up.
    auto idling = ensureSubtreeIdle(db, collectionId, playback);
    co_await std::move(idling);

    const FolderChange change{LibraryJournal::newOperationId(), LibraryJournal::collectionRename, collectionId,
                              plan.oldFolder, plan.newFolder};
    auto applying = applyFolderChange(db, sync, change);
        co_await std::move(applying);
    // Shared with the commit, which fills it in during the database call, so the returned
    // collection carries the same updatedAt as the stored row.
    auto now = std::make_shared<QDateTime>();
    // The closing `true` drops the journal row after a failed commit even when the folder could
    // not go back; move() passes `false` and leaves the row in that case.
    auto committing = commitFolderChange(
        db, change,
        [plan, now](DatabaseSession& s) {
            *now = s.now();
            Companion row(AppSchema::table(kLibraryCollectionsTable));
            row.set(QStringLiteral("name"), plan.name.name)
                .set(QStringLiteral("name_key"), plan.name.key)
                .set(QStringLiteral("updated_at"), *now);
            s.update(row, QStringLiteral("id = ?1"), {plan.collection.id});
            // The folder already has its new name on disk, so the stored paths must change in the
            // same transaction as the collection's name.
            LibraryPathRewrite::rewriteSubtree(s, plan.collection.id, plan.oldFolder, plan.newFolder);
        },
        true);
    co_await std::move(committing);
    // Built from the plan and not read back, so a column added to the commit above has to be set
    // here as well.
    LibraryCollection renamed = plan.collection;
    renamed.name = plan.name.name;
    renamed.nameKey = plan.name.key;
    renamed.updatedAt = *now;
    co_return renamed;
}

QCoro::Task<LibraryCollection> LibraryCollectionChanges::move(std::shared_ptr<AppDatabase> db,
                                                              std::shared_ptr<LibrarySync> sync, QString collectionId,
                                                              QString root, std::optional<QString> newParentId,
                                                              std::optional<qint64> siblingPosition,
                                                              PlaybackFileUseNow playback)
{
    auto validating = validatedRootOnDisk(root);
    const QString validRoot = co_await std::move(validating);
    auto planning = db->run([validRoot, collectionId, newParentId, siblingPosition](DatabaseSession& s) {
        return planMove(s, validRoot, collectionId, newParentId, siblingPosition);
    });
    const MovePlan plan = co_await std::move(planning);
    if (plan.unchanged)
        co_return plan.collection;
    auto check = [plan] {
        checkFolderChange(plan.oldFolder, plan.newFolder, plan.oldFolder != plan.newFolder, plan.parentChanges,
                          std::nullopt);
    };
    auto checking = runOnWorker(std::move(check));
    co_await std::move(checking);
    auto idling = ensureSubtreeIdle(db, collectionId, playback);
    co_await std::move(idling);

    auto now = std::make_shared<QDateTime>();
    // Serves both branches below. When the parent stays the same oldSiblings is empty and the
    // first call does nothing; otherwise it closes the gap the collection left behind.
    auto renumber = [plan, newParentId, now](DatabaseSession& s) {
        *now = s.now();
        numberSiblings(s, plan.oldSiblings, *now, std::nullopt, QString());
        numberSiblings(s, plan.newOrder, *now, newParentId, plan.collection.id);
    };
    // Only a new parent moves a folder, so only this branch needs the journal and the undo.
    if (plan.parentChanges) {
        const FolderChange change{LibraryJournal::newOperationId(), LibraryJournal::collectionReparent, collectionId,
                                  plan.oldFolder, plan.newFolder};
        auto applying = applyFolderChange(db, sync, change);
        co_await std::move(applying);
        auto committing = commitFolderChange(
            db, change,
            [plan, renumber](DatabaseSession& s) {
                renumber(s);
                LibraryPathRewrite::rewriteSubtree(s, plan.collection.id, plan.oldFolder, plan.newFolder);
            },
            false);
        co_await std::move(committing);
    } else {
        // The other branch runs inside the transaction that commitFolderChange() opens; here
        // nothing else does, so the renumbering opens its own and no half-numbered order is
        // stored.
        auto reordering = db->run([renumber](DatabaseSession& s) { s.transaction([&] { renumber(s); }); });
        co_await std::move(reordering);
    }
    LibraryCollection moved = plan.collection;
    moved.parentId = newParentId;
    moved.siblingPosition = plan.position;
    moved.updatedAt = *now;
    co_return moved;
}

QCoro::Task<> LibraryCollectionChanges::deleteEmpty(std::shared_ptr<AppDatabase> db,
                                                    std::shared_ptr<LibrarySync> sync, QString collectionId,
                                                    QString root)
{
    auto validating = validatedRootOnDisk(root);
    const QString validRoot = co_await std::move(validating);
    auto planning = db->run([validRoot, collectionId](DatabaseSession& s) {
        const QList<LibraryCollection> collections = readLibraryCollections(s);
        // The result is not used: the call is here for its exception when the collection is gone.
        findCollection(collections, collectionId);
        // Presence is all that matters, so one row is enough. Child collections and filed items
        // each block the deletion.
        const bool hasChildren =
            !s.rows(kLibraryCollectionsTable, QStringLiteral("WHERE parent_id = ?1 LIMIT 1"), {collectionId}).empty();
        if (hasChildren || !s.rows(QStringLiteral("library_collection_assignments"),
                                   QStringLiteral("WHERE collection_id = ?1 LIMIT 1"), {collectionId})
                                .empty())
            throw AppException::validation(QStringLiteral("Move every item and child Collection before deleting it"),
                                           ValidationErrors{{QStringLiteral("folder"), QStringLiteral("notEmpty")}});
        return LibraryFolders::resolvePath(validRoot, collectionId, collections);
    });
    const QString folder = co_await std::move(planning);
    // The database may list nothing while the folder still holds files the library does not know,
    // so the disk is asked as well.
    auto check = [folder] {
        if (!LibraryDisk::isFolder(folder))
            throw AppException::storage(QStringLiteral("Collection directory is unavailable"), folder);
        if (!LibraryDisk::isEmptyFolder(folder))
            throw AppException::validation(
                QStringLiteral("Collection contains files that are not managed by Dunvale"),
                ValidationErrors{{QStringLiteral("folder"), QStringLiteral("notEmpty")}});
    };
    auto checking = runOnWorker(std::move(check));
    co_await std::move(checking);

    const QString operationId = LibraryJournal::newOperationId();
    {
        // Written before the folder is removed. A deletion has no second folder, hence the empty
        // last argument.
        auto writing = journal(db, [=](DatabaseSession& s) {
        LibraryJournal::insertCollectionOperation(s, operationId, LibraryJournal::collectionDelete, collectionId,
                                                  folder, std::nullopt);
    });
        co_await std::move(writing);
    }
    auto remove = [folder, sync] {
        LibraryDisk::removeEmptyFolder(folder);
        LibraryDisk::syncParentFolder(*sync, folder);
    };
    auto removing = runOnWorker(std::move(remove));
    // A failed removal or sync is not caught, so it reaches the caller and the journal row stays
    // behind.
    co_await std::move(removing);
    auto committing = db->run([=](DatabaseSession& s) {
        // filesystemApplied is marked before the transaction opens, and databaseCommitted inside
        // it, together with the removal of the collection's row. The journal row goes last, once
        // the transaction has gone through.
        LibraryJournal::durably(s, [&] {
            LibraryJournal::markOperation(s, operationId, LibraryJournal::filesystemApplied);
            s.transaction([&] {
                s.remove(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {collectionId});
                LibraryJournal::markOperation(s, operationId, LibraryJournal::databaseCommitted);
            });
            LibraryJournal::deleteOperation(s, operationId);
        });
    });
    auto commitCaught = caught(std::move(committing));
    const Caught<void> committed = co_await std::move(commitCaught);
    if (committed.isFailure()) {
        // The folder was empty, so making it again is the whole undo. This step and the row's
        // deletion are both caught, so the caller gets the commit's error and not one from the
        // cleanup.
        auto restore = [folder] { QDir().mkpath(folder); };
        auto restoring = runOnWorker(std::move(restore));
        auto restoreCaught = caught(std::move(restoring));
        co_await std::move(restoreCaught);
        auto dropping = db->run([operationId](DatabaseSession& s) { LibraryJournal::deleteOperation(s, operationId); });
        auto dropCaught = caught(std::move(dropping));
        co_await std::move(dropCaught);
        std::rethrow_exception(committed.exceptionOrNull());
    }
}

QCoro::Task<> LibraryCollectionChanges::recreateFolder(std::shared_ptr<AppDatabase> db, QString collectionId,
                                                       QString root)
{
    auto resolving = collectionFolder(db, collectionId, root);
    const QString folder = co_await std::move(resolving);
    auto make = [folder] {
        LibraryPathPolicy::ensureCollectionDirectory(folder);
        const LibraryDisk::Entry entry = LibraryDisk::entryAt(folder);
        // A folder that is already there passes, and mkpath() then leaves it alone, so the call
        // can be repeated. Anything else at the path is refused; missing parent folders are made
        // too.
        if (entry != LibraryDisk::Entry::none && entry != LibraryDisk::Entry::folder)
            throw AppException::storage(QStringLiteral("Collection path is occupied by a file"), folder);
        QDir().mkpath(folder);
    };
    auto making = runOnWorker(std::move(make));
    co_await std::move(making);
}

QCoro::Task<bool> LibraryCollectionChanges::isFolderAvailable(std::shared_ptr<AppDatabase> db, QString collectionId,
                                                              QString root)
{
    auto resolving = collectionFolder(db, collectionId, root);
    const QString folder = co_await std::move(resolving);
    // isDir() follows links, so a link to a folder counts as available. `false` speaks only of the
    // disk: an error while finding the path is thrown instead.
    auto look = [folder] { return QFileInfo(folder).isDir(); };
    auto looking = runOnWorker(std::move(look));
    co_return co_await std::move(looking);
}

} // namespace korvel
