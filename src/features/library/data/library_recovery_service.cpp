/*
 * Settles the file operations that a stopped run left in the library journal. For each row it
 * checks the kind, fields and paths, looks at the disk on a worker, and decides in a database
 * session whether the operation is finished, dropped or left alone. The decision carries closures
 * that run afterwards, disk work before database work, and the journal row goes in the database
 * step. Rows are handled one after the other, and a failure in one does not stop the next. At the
 * end, working files with no remaining journal row are swept.
 */
#include "features/library/data/library_recovery_service.h"

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/data/download_store/media_queries.h"
#include "features/library/data/library_assignments.h"
#include "features/library/data/library_disk.h"
#include "features/library/data/library_sync.h"
#include "features/library/data/library_file_usage_policy.h"
#include "features/library/data/library_folders.h"
#include "features/library/data/library_journal.h"
#include "features/library/data/library_leftovers.h"
#include "features/library/data/library_media_move.h"
#include "features/library/data/library_tables.h"
#include "features/library/data/library_path_rewrite.h"
#include "features/library/data/library_repository.h"
#include "features/library/domain/collection_name_policy.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

// Recovered and discarded both end with the journal row deleted. Unresolved keeps the row, so the
// next recovery looks at it again.
enum class Outcome { recovered, discarded, unresolved };


// What the disk shows at a row's two paths.
struct DiskFacts {
    LibraryDisk::Entry oldEntry = LibraryDisk::Entry::none;
    LibraryDisk::Entry newEntry = LibraryDisk::Entry::none;
    // True only for a folder with something in it; a plain file at the new path leaves it false.
    bool newHoldsEntries = false;
    // A media move's two files, and whether its part file was published.
    std::optional<LibraryDisk::Facts> oldFile;
    std::optional<LibraryDisk::Facts> newFile;
    bool partPublished = false;
};

// A decision, and what is left to do: first on disk, then in the database.
struct Decision {
    // A decision left at its defaults does nothing on disk or in the database. The recover
    // functions return it as `{}` whenever the evidence does not settle which state is right.
    Outcome outcome = Outcome::unresolved;
    std::function<void()> onDisk;
    std::function<void(DatabaseSession&)> finish;
};

bool isExact(const QString& path)
{
    // Comparing with the cleaned path turns down spellings such as "/lib//A" or "/lib/A/". The
    // separate test catches any ".." part that cleaning leaves in place.
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && !path.split(QLatin1Char('/')).contains(u"..");
}

// A row names only places in the root as the library writes them; anything
// else was not written by it and is left alone.
bool pathsAreSound(const QString& root, const LibraryFileOperation& op)
{
    for (const std::optional<QString>& path : {op.oldPath, op.newPath})
        if (path && !isExact(*path))
            return false;
    // A media move may have taken its file from outside the root; the
    // recovery then never deletes there.
    if (op.kind == LibraryJournal::mediaMove)
        return LibraryPathPolicy::isSameOrInside(root, *op.newPath);
    for (const std::optional<QString>& path : {op.oldPath, op.newPath})
        if (path && !LibraryPathPolicy::isSameOrInside(root, *path))
            return false;
    return true;
}

std::optional<TableRow> collectionRow(DatabaseSession& s, const QString& id)
{
    return s.singleRow(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {id});
}

// The collection whose folder this is; found with none for the root.
std::optional<std::optional<QString>> collectionForDirectory(DatabaseSession& s, const QString& root,
                                                              const QString& folder)
{
    // The result has two levels: an empty outer value means no collection owns the folder, while
    // an empty inner value means the root, where a file has no collection and a collection has no
    // parent.
    if (LibraryFileUsagePolicy::samePath(root, folder))
        return std::optional<QString>();
    const QList<LibraryCollection> collections = readLibraryCollections(s);
    for (const LibraryCollection& c : collections) {
        // A collection whose path can't be resolved is passed over, so one broken entry does not
        // keep the others from being matched.
        const Caught<QString> path = runCatchingSync([&] { return LibraryFolders::resolvePath(root, c.id, collections); });
        if (path.isSuccess() && LibraryFileUsagePolicy::samePath(path.dataOrThrow(), folder))
            return std::optional<QString>(c.id);
    }
    return std::nullopt;
}

std::function<void(DatabaseSession&)> dropRow(const QString& id)
{
    return [id](DatabaseSession& s) { LibraryJournal::deleteOperation(s, id); };
}

// The change, if any, committed with the row's mark, then the row gone.
std::function<void(DatabaseSession&)> commitThenDrop(const QString& id,
                                                     std::function<void(DatabaseSession&)> change = nullptr)
{
    // The closures run after the deciding function has returned, in a later database session. They
    // therefore hold copies of their values and use the session passed to them, not the one that
    // made the decision.
    return [id, change = std::move(change)](DatabaseSession& s) {
        s.transaction([&] {
            if (change)
                change(s);
            LibraryJournal::markOperation(s, id, LibraryJournal::databaseCommitted);
        });
        // The row is deleted after the transaction. If a stop comes in between, the row is still
        // there with its mark, and the next run decides again from the disk and the database,
        // where the change is already in place.
        LibraryJournal::deleteOperation(s, id);
    };
}

Decision recoverCreate(DatabaseSession& s, const LibraryFileOperation& op)
{
    // The collection row decides. Without it only the journal entry goes and nothing is touched on
    // disk; with it the folder is created again, parents included, if it is absent.
    if (!collectionRow(s, *op.collectionId))
        return {Outcome::discarded, {}, dropRow(op.id)};
    const QString folder = *op.newPath;
    return {Outcome::recovered, [folder] { QDir().mkpath(folder); },
            commitThenDrop(op.id)};
}

Decision recoverProvisional(DatabaseSession& s, const LibraryFileOperation& op, const DiskFacts& disk)
{
    const QString id = *op.collectionId;
    if (!collectionRow(s, id))
        return {Outcome::discarded, {}, dropRow(op.id)};
    // One assignment is enough to show that the collection is in use, so it stays and only the
    // journal row goes.
    if (!s.rows(QStringLiteral("library_collection_assignments"), QStringLiteral("WHERE collection_id = ?1 LIMIT 1"),
                {id})
             .empty())
        return {Outcome::recovered, {}, dropRow(op.id)};
    // Anything but an empty folder or an empty place may hold someone's files, so collection,
    // folder and journal row all stay as they are.
    if (disk.newEntry != LibraryDisk::Entry::none && (disk.newEntry != LibraryDisk::Entry::folder || disk.newHoldsEntries))
        return {};
    const QString folder = *op.newPath;
    return {Outcome::discarded,
            [folder] {
                // The decision also covers a folder that was never made, so its presence is tested
                // again before removal.
                if (LibraryDisk::isFolder(folder))
                    LibraryDisk::removeEmptyFolder(folder);
            },
            [id, opId = op.id](DatabaseSession& s) {
                // Both rows go in one transaction. Otherwise a stop in between could leave the
                // empty collection with no journal row to clean it up later.
                s.transaction([&] {
                    LibraryJournal::deleteOperation(s, opId);
                    s.remove(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {id});
                });
            }};
}

// Rename and reparent: the folder is at one of its two places, and the
// database follows the disk.
Decision recoverFolderChange(DatabaseSession& s, const QString& root, const LibraryFileOperation& op, const DiskFacts& disk)
{
    const QString id = *op.collectionId;
    if (!collectionRow(s, id))
        return {};
    const bool oldThere = disk.oldEntry == LibraryDisk::Entry::folder;
    const bool newThere = disk.newEntry == LibraryDisk::Entry::folder;
    // The folder never left its old place, and the database still has to match it there, so only
    // the journal row is dropped.
    if (oldThere && !newThere)
        return {Outcome::discarded, {}, dropRow(op.id)};
    if (oldThere && newThere) {
        // With folders at both places the disk can't decide. The operation counts as done only if
        // the stored collection tree already leads to the new path; otherwise it stays unresolved.
        const QString current = LibraryFolders::resolvePath(root, id, readLibraryCollections(s));
        if (LibraryFileUsagePolicy::samePath(current, *op.newPath))
            return {Outcome::recovered, {}, dropRow(op.id)};
        return {};
    }
    if (!newThere)
        return {};
    const QString oldFolder = *op.oldPath;
    const QString newFolder = *op.newPath;
    if (op.kind == LibraryJournal::collectionRename) {
        // The new name is taken from the folder on disk, so name, key and folder agree even though
        // the journal row carries only paths.
        const NormalizedCollectionName name = CollectionNamePolicy::normalize(QFileInfo(newFolder).fileName());
        return {Outcome::recovered, {}, commitThenDrop(op.id, [=](DatabaseSession& s) {
                    Companion row(AppSchema::table(kLibraryCollectionsTable));
                    row.set(QStringLiteral("name"), name.name)
                        .set(QStringLiteral("name_key"), name.key)
                        .set(QStringLiteral("updated_at"), s.now());
                    s.update(row, QStringLiteral("id = ?1"), {id});
                    LibraryPathRewrite::rewriteSubtree(s, id, oldFolder, newFolder);
                })};
    }
    // The new parent is found from the folder that now holds the moved one. If no collection owns
    // that folder, or the collection would become its own parent, nothing is changed.
    const auto owner = collectionForDirectory(s, root, QFileInfo(newFolder).absolutePath());
    if (!owner || *owner == id)
        return {};
    const std::optional<QString> parent = *owner;
    return {Outcome::recovered, {}, commitThenDrop(op.id, [=](DatabaseSession& s) {
                // The moved collection goes last among its new siblings: after positions 0, 1 and
                // 2 it gets 3, and with no siblings it gets 0. It is left out of the maximum
                // itself, so a repeated recovery gives the same position.
                const SqlValue last = s.connection().scalar(
                    parent ? QStringLiteral("SELECT MAX(sibling_position) FROM library_collections WHERE parent_id = ?1 AND id <> ?2")
                           : QStringLiteral("SELECT MAX(sibling_position) FROM library_collections WHERE parent_id IS NULL AND id <> ?2"),
                    {parent ? SqlValue(*parent) : SqlValue(), id});
                Companion row(AppSchema::table(kLibraryCollectionsTable));
                row.set(QStringLiteral("parent_id"), parent)
                    .set(QStringLiteral("sibling_position"), last.optInt() ? *last.optInt() + 1 : 0)
                    .set(QStringLiteral("updated_at"), s.now());
                s.update(row, QStringLiteral("id = ?1"), {id});
                LibraryPathRewrite::rewriteSubtree(s, id, oldFolder, newFolder);
            })};
}

Decision recoverDelete(DatabaseSession& s, const LibraryFileOperation& op, const DiskFacts& disk)
{
    const QString id = *op.collectionId;
    const bool row = collectionRow(s, id).has_value();
    // Any entry at the old path counts here, not only a folder. Row and entry together mean the
    // delete is dropped; a row alone is removed now; an entry alone stays unresolved; with
    // neither, only the journal row is left to delete.
    const bool folder = disk.oldEntry != LibraryDisk::Entry::none;
    if (row && folder)
        return {Outcome::discarded, {}, dropRow(op.id)};
    if (row)
        return {Outcome::recovered, {}, commitThenDrop(op.id, [id](DatabaseSession& s) {
                    s.remove(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {id});
                })};
    if (folder)
        return {};
    return {Outcome::recovered, {}, dropRow(op.id)};
}

Decision recoverDownloadMove(DatabaseSession& s, const QString& root, const LibraryFileOperation& op, const DiskFacts& disk)
{
    const qint64 downloadId = *op.downloadId;
    const std::optional<TableRow> download = s.singleRow(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {downloadId});
    if (!download)
        return {Outcome::discarded, {}, dropRow(op.id)};
    const QString oldPath = *op.oldPath;
    const QString newPath = *op.newPath;
    const bool same = LibraryFileUsagePolicy::samePath(oldPath, newPath);
    const bool oldExists = disk.oldEntry == LibraryDisk::Entry::file;
    // When both paths name the same place, one file answers for both, so the checks below must not
    // take it for two files.
    const bool newExists = same ? oldExists : disk.newEntry == LibraryDisk::Entry::file;
    const QString stored =
        QDir(download->text(QStringLiteral("save_path"))).filePath(download->text(QStringLiteral("filename")));
    // The database already names the new path and the file is there, so the move was complete but
    // for its journal row.
    if (LibraryFileUsagePolicy::samePath(stored, newPath) && newExists)
        return {Outcome::recovered, {}, dropRow(op.id)};
    if (!same && oldExists && !newExists)
        return {Outcome::discarded, {}, dropRow(op.id)};
    // Either no file is at the new path, or two separate files exist and the database does not
    // name the new one. Neither case tells which file is right, so nothing is changed.
    if (!newExists || (oldExists && !same))
        return {};
    const QFileInfo target(newPath);
    // The collection is derived from the target's folder. A file directly in the root loses its
    // assignment below; one in a collection folder is filed there.
    const auto owner = collectionForDirectory(s, root, target.absolutePath());
    if (!owner)
        return {};
    const std::optional<QString> collection = *owner;
    return {Outcome::recovered, {}, commitThenDrop(op.id, [=](DatabaseSession& s) {
                // Conversion inputs, the download's and asset's location and the assignment change
                // in the same transaction, so no reader finds the file under one path and its
                // collection under another.
                LibraryFileUsagePolicy::rewriteInactiveConversionInputs(s, downloadId, newPath, oldPath);
                MediaSql::updateDownloadAndMediaAssetLocation(s, downloadId, target.fileName(), target.absolutePath());
                if (collection)
                    LibraryAssignments::upsert(s, *collection, downloadId);
                else
                    LibraryAssignments::remove(s, downloadId);
            })};
}

// A loose file moved by the media move. The target is the move's own file
// when the source is gone, when it is the source renamed (one inode), when
// the move's part file is gone from its folder, or when the database
// already names it; only then is the move finished, the source deleted last. Otherwise the source is
// the file, and the row and its move folder go.
Decision recoverMediaMove(DatabaseSession& s, const QString& root, const LibraryFileOperation& op, const DiskFacts& disk,
                          std::shared_ptr<LibrarySync> sync)
{
    const QString source = *op.oldPath;
    const QString target = *op.newPath;
    // The folder name is derived from the target's folder and the operation id, so it can be found
    // again from the journal row alone.
    const QString moveFolder = LibraryMediaMove::moveFolder(QFileInfo(target).absolutePath(), op.id);
    const auto removeMoveFolder = [moveFolder] {
        if (LibraryDisk::isFolder(moveFolder))
            QDir(moveFolder).removeRecursively();
    };
    const std::optional<TableRow> asset = s.singleRow(QStringLiteral("physical_assets"),
                                                      QStringLiteral("media_item_id = ?1"), {*op.mediaItemId});
    // With no asset row there is nothing to point at the target, and with equal paths there is
    // nothing to move; just the working folder and the journal row are cleared.
    if (!asset || LibraryFileUsagePolicy::samePath(source, target))
        return {Outcome::discarded, removeMoveFolder, dropRow(op.id)};
    const QString stored = QDir(asset->text(QStringLiteral("path"))).filePath(asset->text(QStringLiteral("filename")));
    const bool databaseAtTarget = LibraryFileUsagePolicy::samePath(stored, target);
    // Nothing was published, so a source that is still there remains the file. With both gone the
    // row stays unresolved and the working folder is kept, since it may hold the only copy.
    if (!disk.newFile)
        return disk.oldFile ? Decision{Outcome::discarded, removeMoveFolder, dropRow(op.id)} : Decision{};
    // An inode number is unique only within its file system, so the device has to match as well.
    const bool sameFile = disk.oldFile && disk.oldFile->device == disk.newFile->device &&
                          disk.oldFile->inode == disk.newFile->inode;
    // A missing part file alone is not enough; the sizes must agree too. A 500-byte source with a
    // 500-byte target counts as published, but a 300-byte target is taken for another file, and
    // the move is dropped.
    const bool ours = !disk.oldFile || databaseAtTarget || sameFile ||
                      (disk.partPublished && disk.oldFile->size == disk.newFile->size);
    if (!ours)
        return disk.oldFile ? Decision{Outcome::discarded, removeMoveFolder, dropRow(op.id)} : Decision{};
    // A source outside the root is never deleted, even when the target proves to be the move's own
    // file.
    const bool deleteSource = disk.oldFile.has_value() && LibraryPathPolicy::isSameOrInside(root, source);
    const auto onDisk = [=] {
        removeMoveFolder();
        if (deleteSource) {
            // One inode under two names (a link-and-unlink rename cut between
            // its steps) or a complete copy: the source name goes.
            QFile::remove(source);
            LibraryDisk::syncParentFolder(*sync, source);
        }
    };
    // The asset already points at the target, so no location or assignment is written again.
    if (databaseAtTarget)
        return {Outcome::recovered, onDisk, dropRow(op.id)};
    const QFileInfo published(target);
    // If no collection owns the target's folder, the function returns before its disk work is
    // handed on, so both files and the journal row stay.
    const auto owner = collectionForDirectory(s, root, published.absolutePath());
    if (!owner)
        return {};
    const std::optional<QString> collection = *owner;
    const QString mediaItemId = *op.mediaItemId;
    return {Outcome::recovered, onDisk, commitThenDrop(op.id, [=](DatabaseSession& s) {
                Companion row(AppSchema::table(QStringLiteral("physical_assets")));
                row.set(QStringLiteral("path"), published.absolutePath())
                    .set(QStringLiteral("filename"), published.fileName())
                    .set(QStringLiteral("updated_at"), s.now());
                s.update(row, QStringLiteral("media_item_id = ?1"), {mediaItemId});
                LibraryFileUsagePolicy::rewriteInactiveConversionInputs(s, std::nullopt, target, source);
                LibraryAssignments::setForMedia(s, collection, mediaItemId);
            })};
}

// The recover functions read these optional fields without testing them, so a row must pass here
// first. Create and prepare need the new path, delete the old one, rename and reparent both. A new
// kind needs its own entry here, in isKnownKind and in decide.
bool hasFields(const LibraryFileOperation& op)
{
    if (op.kind == LibraryJournal::downloadMove)
        return op.downloadId && op.oldPath && op.newPath;
    if (op.kind == LibraryJournal::mediaMove)
        return op.mediaItemId && op.oldPath && op.newPath;
    if (!op.collectionId)
        return false;
    if (op.kind == LibraryJournal::collectionCreate || op.kind == LibraryJournal::collectionPrepare)
        return op.newPath.has_value();
    if (op.kind == LibraryJournal::collectionDelete)
        return op.oldPath.has_value();
    return op.oldPath && op.newPath;
}

bool isKnownKind(const QString& kind)
{
    return kind == LibraryJournal::collectionCreate || kind == LibraryJournal::collectionPrepare ||
           kind == LibraryJournal::collectionRename || kind == LibraryJournal::collectionReparent ||
           kind == LibraryJournal::collectionDelete || kind == LibraryJournal::downloadMove ||
           kind == LibraryJournal::mediaMove;
}

Decision decide(DatabaseSession& s, const QString& root, const LibraryFileOperation& op, const DiskFacts& disk,
                const std::shared_ptr<LibrarySync>& sync)
{
    if (op.kind == LibraryJournal::collectionCreate)
        return recoverCreate(s, op);
    if (op.kind == LibraryJournal::collectionPrepare)
        return recoverProvisional(s, op, disk);
    if (op.kind == LibraryJournal::collectionDelete)
        return recoverDelete(s, op, disk);
    if (op.kind == LibraryJournal::downloadMove)
        return recoverDownloadMove(s, root, op, disk);
    if (op.kind == LibraryJournal::mediaMove)
        return recoverMediaMove(s, root, op, disk, sync);
    // Rename and reparent are the kinds left at this point, because the caller has already turned
    // unknown ones away.
    return recoverFolderChange(s, root, op, disk);
}

DiskFacts lookAt(const LibraryFileOperation& op)
{
    // Reads the disk without changing it, so that deciding needs no file access for these facts
    // while it holds a database session.
    DiskFacts facts;
    if (op.oldPath)
        facts.oldEntry = LibraryDisk::entryAt(*op.oldPath);
    if (op.newPath) {
        facts.newEntry = LibraryDisk::entryAt(*op.newPath);
        facts.newHoldsEntries = facts.newEntry == LibraryDisk::Entry::folder && !LibraryDisk::isEmptyFolder(*op.newPath);
    }
    // Size, device and inode are read only for media moves, and only where a plain file stands;
    // otherwise they stay empty, which the decision takes as no file there.
    if (op.kind == LibraryJournal::mediaMove && op.oldPath && op.newPath) {
        if (facts.oldEntry == LibraryDisk::Entry::file)
            facts.oldFile = LibraryDisk::factsOf(*op.oldPath);
        if (facts.newEntry == LibraryDisk::Entry::file)
            facts.newFile = LibraryDisk::factsOf(*op.newPath);
        const QString moveFolder = LibraryMediaMove::moveFolder(QFileInfo(*op.newPath).absolutePath(), op.id);
        // Without the working folder this stays false: a missing part file then says nothing about
        // whether it was published.
        facts.partPublished = LibraryDisk::isFolder(moveFolder) &&
                              !LibraryDisk::exists(LibraryMediaMove::partFile(moveFolder));
    }
    return facts;
}

// Parameters are taken by value because a coroutine outlives the call expression that starts it;
// references could dangle after the first suspension.
QCoro::Task<Outcome> recoverOne(std::shared_ptr<AppDatabase> db, std::shared_ptr<LibrarySync> sync, QString root,
                                LibraryFileOperation op)
{
    auto look = [op] { return lookAt(op); };
    auto looking = runOnWorker(std::move(look));
    const DiskFacts disk = co_await std::move(looking);
    auto deciding = db->run([root, op, disk, sync](DatabaseSession& s) { return decide(s, root, op, disk, sync); });
    const Decision decision = co_await std::move(deciding);
    // Disk work comes first and is awaited. If it throws, the database step is not reached and the
    // journal row remains for another attempt.
    if (decision.onDisk) {
        auto acting = runOnWorker(decision.onDisk);
        co_await std::move(acting);
    }
    if (decision.finish) {
        auto finishing = db->run([finish = decision.finish](DatabaseSession& s) {
            LibraryJournal::durably(s, [&] { finish(s); });
        });
        co_await std::move(finishing);
    }
    co_return decision.outcome;
}

} // namespace

LibraryFileOperationRecoveryService::LibraryFileOperationRecoveryService(std::shared_ptr<AppDatabase> database,
                                                                         std::shared_ptr<LibrarySync> sync)
    : m_database(std::move(database))
    , m_sync(std::move(sync))
{
}

QCoro::Task<LibraryRecoveryReport> LibraryFileOperationRecoveryService::recover(QString root) const
{
    // Copies of the shared pointers keep the database and the sync object alive while the
    // coroutine is suspended, and no member is read after the first wait.
    const std::shared_ptr<AppDatabase> db = m_database;
    const std::shared_ptr<LibrarySync> sync = m_sync;
    const QString canonicalRoot = LibraryPathPolicy::canonical(root);
    auto reading = db->run(&LibraryJournal::readOperations);
    const QList<LibraryFileOperation> operations = co_await std::move(reading);
    LibraryRecoveryReport report;
    for (const LibraryFileOperation& op : operations) {
        if (!isKnownKind(op.kind)) {
            ++report.unresolved;
            continue;
        }
        // The fields must be tested before the paths, since the path check reads a media move's
        // new path directly.
        if (!hasFields(op) || !pathsAreSound(canonicalRoot, op)) {
            appLogger().warning(QStringLiteral("Library recovery left ") + op.kind + QLatin1Char('/') + op.id +
                                QStringLiteral(": its row is incomplete or names a place outside the Library Root"));
            ++report.unresolved;
            continue;
        }
        // An exception from one operation is turned into a value here, logged and counted as
        // unresolved, and the loop goes on. The two journal reads are not wrapped, so a failure
        // there ends the whole recovery.
        auto recovering = caught(recoverOne(db, sync, canonicalRoot, op));
        const Caught<Outcome> outcome = co_await std::move(recovering);
        if (outcome.isFailure()) {
            appLogger().error(QStringLiteral("Library recovery failed for ") + op.kind + QLatin1Char('/') + op.id,
                              LogError(outcome.exceptionOrNull()));
            ++report.unresolved;
            continue;
        }
        switch (outcome.dataOrThrow()) {
        case Outcome::recovered:
            ++report.recovered;
            break;
        case Outcome::discarded:
            ++report.discarded;
            break;
        case Outcome::unresolved:
            ++report.unresolved;
            break;
        }
    }
    // The journal is read again because the loop has removed rows. The ids that remain belong to
    // unresolved operations, and the sweep is told of them so that it can tell their working files
    // from leftovers.
    auto remaining = db->run(&LibraryJournal::readOperations);
    const QList<LibraryFileOperation> left = co_await std::move(remaining);
    QSet<QString> live;
    for (const LibraryFileOperation& op : left)
        live.insert(op.id);
    auto sweeping = caught(runOnWorker([canonicalRoot, live] { return LibraryLeftovers::sweep(canonicalRoot, live); }));
    // The sweep's result only reaches the log. If it fails, the report on the operations is still
    // returned unchanged.
    const Caught<int> swept = co_await std::move(sweeping);
    if (swept.isSuccess() && swept.dataOrThrow() > 0)
        appLogger().info(QStringLiteral("Library recovery: removed %1 working files a cut left").arg(swept.dataOrThrow()));
    co_return report;
}

} // namespace korvel
