/*
 * Deletes a collection together with its folder on disk, in one of three modes, and measures
 * beforehand what a folder holds. A folder already missing from disk costs only database changes;
 * otherwise the contents move up into the parent or the whole folder is renamed to a staging name,
 * the rows are committed, and the staging folder is removed last. One record in the app settings
 * follows that staged delete through its phases, and recoverPending reads it to restore the folder
 * or finish the cleanup. Changes to disk run on a worker, row changes in database jobs, and the
 * work queue keeps deletions and recovery from overlapping.
 */
#include "features/library/data/library_folder_deletion.h"

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/worker.h"
#include "core/utils/json.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/library/data/library_disk.h"
#include "features/library/data/library_sync.h"
#include "features/library/data/library_folders.h"
#include "features/library/data/library_journal.h"
#include "features/library/data/library_path_rewrite.h"
#include "features/library/data/library_repository.h"
#include "features/library/data/library_subtree.h"
#include "features/library/data/library_tables.h"
#include "features/library/data/library_work_queue.h"
#include "features/library/domain/library_path_policy.h"
#include "features/library/domain/library_repository.h"
#include "features/settings/data/app_settings_queries.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>

namespace korvel {

// A single key holds a single record, so just one staged deletion can be pending at a time. A
// record stored under this key is found again only while the key stays the same.
const QString LibraryFolderDeletionService::journalKey = QStringLiteral("dunvale_library_folder_delete_v1");

namespace {

// A record larger than this was not written by the library.
constexpr qsizetype kMaxRecordBytes = 16 * 1024;

// Every field is optional because a key may be absent from the stored JSON; recoverPending decides
// which ones it cannot do without. The phases written here are "prepared" and
// "database_committed".
struct DeleteRecord {
    std::optional<QString> original;
    std::optional<QString> staging;
    std::optional<QString> collectionId;
    std::optional<QString> phase;
};

// A blank setting counts as no record, which is how clearRecord leaves it.
std::optional<QString> rawRecord(DatabaseSession& s)
{
    const std::optional<QString> raw = AppSettingsSql::getSetting(s, LibraryFolderDeletionService::journalKey);
    if (!raw || raw->trimmed().isEmpty())
        return std::nullopt;
    return raw;
}

DeleteRecord parseRecord(const QString& raw)
{
    if (raw.size() > kMaxRecordBytes)
        throw FormatError(QStringLiteral("The pending folder deletion record is too large"));
    const Json json = parseJsonLenient(raw.toUtf8());
    if (!json.is_object())
        throw FormatError(QStringLiteral("The pending folder deletion record is not a JSON object"));
    // An absent key gives an empty optional, but a key holding a number, null or an object throws:
    // a record of the wrong shape is not acted on.
    const auto field = [&json](const char* key) -> std::optional<QString> {
        if (!json.contains(key))
            return std::nullopt;
        if (!json[key].is_string())
            throw FormatError(QStringLiteral("The pending folder deletion record holds a value that is not text"));
        return toQString(json[key].get<std::string>());
    };
    return {field("original"), field("staging"), field("collectionId"), field("phase")};
}

// Writes the whole record anew, so the phase change replaces the earlier record under the same key
// instead of adding a second one.
void writeRecord(DatabaseSession& s, const QString& original, const QString& staging, const QString& collectionId,
                 const QString& phase)
{
    Json record = Json::object();
    record["original"] = original.toStdString();
    record["staging"] = staging.toStdString();
    record["collectionId"] = collectionId.toStdString();
    record["phase"] = phase.toStdString();
    AppSettingsSql::setSetting(s, LibraryFolderDeletionService::journalKey, toQString(record.dump()));
}

void clearRecord(DatabaseSession& s) { AppSettingsSql::setSetting(s, LibraryFolderDeletionService::journalKey, QString()); }

// The folder of the collection as its names give it; none when a name is
// missing or the chain loops.
std::optional<QString> namedFolder(DatabaseSession& s, const QString& root, const QString& id)
{
    // Any failure to resolve the names becomes "no folder", which folderIsGone answers with false
    // rather than passing the error on.
    const Caught<QString> folder =
        runCatchingSync([&] { return LibraryFolders::resolvePath(root, id, readLibraryCollections(s)); });
    return folder.isSuccess() ? std::optional(folder.dataOrThrow()) : std::nullopt;
}

// True only when the folder's absence is certain enough to drop its rows without touching the
// disk; each doubt answers false, and an unavailable root throws. The parameters are taken by
// value, as in the other coroutines here, because a reference could dangle once the coroutine is
// suspended.
QCoro::Task<bool> folderIsGone(std::shared_ptr<AppDatabase> db, QString rootText, QString collectionId)
{
    const QString trimmed = rootText.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    const QString root = LibraryPathPolicy::canonical(trimmed);
    auto reading = db->run([root, collectionId](DatabaseSession& s) -> std::optional<QString> {
        // While a deletion record or a journaled operation is pending, a folder may be missing
        // just because it was renamed for the moment, so its absence proves nothing.
        if (rawRecord(s) || LibraryJournal::anyOperation(s))
            return std::nullopt;
        return namedFolder(s, root, collectionId);
    });
    const std::optional<QString> folder = co_await std::move(reading);
    auto look = [root, folder] {
        // Checked before the folder itself: with the root's drive unplugged, every folder under it
        // would look deleted.
        if (!LibraryDisk::isFolder(root))
            throw AppException::storage(QStringLiteral("Library Root is unavailable"), root);
        if (!folder || !LibraryPathPolicy::isStrictlyInside(root, *folder) || LibraryDisk::exists(*folder))
            return false;
        // The parent has to be there too. With root /lib, a missing /lib/A/B counts as gone while
        // /lib/A exists; if /lib/A is missing as well, the answer for B is false.
        const QString parent = QFileInfo(*folder).absolutePath();
        return parent == root || LibraryDisk::isFolder(parent);
    };
    auto looking = runOnWorker(std::move(look));
    co_return co_await std::move(looking);
}

// Works in passes, each deleting the rows that no remaining row of the subtree names as parent.
// For A holding B holding C, the passes delete C, then B, then A, so a parent's row never goes
// before its child's.
QStringList deleteSubtreeLeavesFirst(DatabaseSession& s, QStringList subtree, const QList<LibraryCollection>& all)
{
    QStringList deleted;
    while (!subtree.isEmpty()) {
        QStringList leaves;
        // Leaves are collected before any is removed, so the whole pass is judged against one
        // state and the list does not change while it is walked.
        for (const QString& id : subtree) {
            const bool hasChild = std::any_of(all.begin(), all.end(), [&](const LibraryCollection& c) {
                return c.parentId == id && subtree.contains(c.id);
            });
            if (!hasChild)
                leaves << id;
        }
        // Collections whose parents form a loop never yield a leaf. Stopping here prevents an
        // endless loop and leaves those rows in place.
        if (leaves.isEmpty())
            break;
        for (const QString& id : leaves) {
            s.remove(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {id});
            subtree.removeAll(id);
            deleted << id;
        }
    }
    return deleted;
}

// Hands the collection's children and items to its parent, then deletes its row. These are several
// statements, so callers run it inside a transaction; the row goes last, when nothing is left
// pointing to it.
void moveRecordsToParent(DatabaseSession& s, const LibraryCollection& collection)
{
    Companion children(AppSchema::table(kLibraryCollectionsTable));
    children.set(QStringLiteral("parent_id"), collection.parentId);
    s.update(children, QStringLiteral("parent_id = ?1"), {collection.id});
    // A top-level collection has no parent to take its items, so their assignments are dropped and
    // the items belong to no collection. Its children take the empty parent and become top-level
    // themselves.
    if (!collection.parentId) {
        s.remove(QStringLiteral("library_collection_assignments"), QStringLiteral("collection_id = ?1"), {collection.id});
    } else {
        Companion assignment(AppSchema::table(QStringLiteral("library_collection_assignments")));
        assignment.set(QStringLiteral("collection_id"), *collection.parentId).set(QStringLiteral("updated_at"), s.now());
        s.update(assignment, QStringLiteral("collection_id = ?1"), {collection.id});
    }
    s.remove(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {collection.id});
}

[[noreturn]] void refuseClash(const QString& name)
{
    throw AppException::validation(
        QStringLiteral("A file or folder named \"%1\" already exists in the parent folder").arg(name));
}

// Applies the chosen mode to the rows alone. The collections are read again inside the
// transaction, so the checks and the changes see the same state, and a refusal thrown halfway
// undoes everything.
void forgetGoneFolder(DatabaseSession& s, const LibraryCollection& collection, LibraryFolderDeleteMode mode)
{
    s.transaction([&] {
        const QList<LibraryCollection> all = readLibraryCollections(s);
        QList<LibraryCollection> children;
        for (const LibraryCollection& c : all)
            if (c.parentId == collection.id)
                children << c;
        switch (mode) {
        case LibraryFolderDeleteMode::deleteContents: {
            // Only assignments and collections are deleted in this branch; unlike deleteContents,
            // it does not remove media_items rows.
            const QStringList subtree = LibrarySubtree::ids(collection.id, all);
            for (const QString& id : subtree)
                s.remove(QStringLiteral("library_collection_assignments"), QStringLiteral("collection_id = ?1"), {id});
            deleteSubtreeLeavesFirst(s, subtree, all);
            break;
        }
        case LibraryFolderDeleteMode::moveContentsToParent:
            for (const LibraryCollection& child : children)
                for (const LibraryCollection& c : all)
                    if (c.id != collection.id && c.parentId == collection.parentId && c.nameKey == child.nameKey)
                        refuseClash(child.name);
            moveRecordsToParent(s, collection);
            break;
        case LibraryFolderDeleteMode::emptyOnly:
            // One assignment is enough to refuse, so the query stops at the first.
            if (!children.isEmpty() || !s.rows(QStringLiteral("library_collection_assignments"),
                                               QStringLiteral("WHERE collection_id = ?1 LIMIT 1"), {collection.id})
                                            .empty())
                throw AppException::validation(QStringLiteral("Move every item and child Collection before deleting it"),
                                               ValidationErrors{{QStringLiteral("folder"), QStringLiteral("notEmpty")}});
            s.remove(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {collection.id});
            break;
        }
    });
}

// The asset rows whose folder is F or lies in it.
std::vector<TableRow> assetsWithin(DatabaseSession& s, const QString& folder)
{
    std::vector<TableRow> out;
    for (TableRow& asset : s.rows(QStringLiteral("physical_assets")))
        if (LibraryPathPolicy::isSameOrInside(folder, asset.text(QStringLiteral("path"))))
            out.push_back(std::move(asset));
    return out;
}

struct RenamedEntry {
    QString from;
    QString to;
};

// Moves F's entries up into P, stopping at the first failure, then removes
// F. Answers the renames made and what failed, if anything.
std::pair<QList<RenamedEntry>, std::exception_ptr> moveEntriesUp(const QString& folder, const QString& parent)
{
    // Hidden and system entries are listed too; one left behind would keep the folder from being
    // empty when it is removed below.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // All names are checked before the first rename, so a clash is thrown with the disk still
    // untouched. The folder counts as an entry of its parent: a "Jazz" inside the folder "Jazz" is
    // refused here.
    for (const QString& name : names)
        if (QFileInfo::exists(QDir(parent).filePath(name)))
            refuseClash(name);
    QList<RenamedEntry> renamed;
    // From here a failure is returned, not thrown, because the caller needs the list of renames
    // already made in order to undo them.
    try {
        for (const QString& name : names) {
            const RenamedEntry entry{QDir(folder).filePath(name), QDir(parent).filePath(name)};
            LibraryDisk::renameNoReplace(entry.from, entry.to);
            // Added only after its rename succeeded, so the list never names an entry that stayed
            // where it was.
            renamed << entry;
        }
        LibraryDisk::removeEmptyFolder(folder);
    } catch (...) {
        return {renamed, std::current_exception()};
    }
    return {renamed, nullptr};
}

// Puts back what moveEntriesUp moved, newest first. One entry's failure is logged and the rest
// still go back, so a single blocked file does not strand the others.
void undoMoveUp(const QString& folder, const QList<RenamedEntry>& renamed)
{
    // The folder may already have been removed, when all renames succeeded and it was the commit
    // that failed. If it still exists, mkpath changes nothing.
    QDir().mkpath(folder);
    for (auto it = renamed.crbegin(); it != renamed.crend(); ++it) {
        if (!LibraryDisk::exists(it->to))
            continue;
        const Caught<void> undone = runCatchingSync([&] { LibraryDisk::renameNoReplace(it->to, it->from); });
        if (undone.isFailure())
            appLogger().warning(QStringLiteral("Library folder move rollback failed: ") +
                                errorText(undone.exceptionOrNull()));
    }
}

// Rewrites stored paths and hands over the records in one transaction, so rows never show half of
// the move. With folder /lib/A/B and parent /lib/A, an asset at /lib/A/B/x.mp4 is stored as
// /lib/A/x.mp4.
void commitMoveUp(DatabaseSession& s, const LibraryCollection& collection, const QString& folder,
                  const QString& parent)
{
    s.transaction([&] {
        for (const TableRow& asset : assetsWithin(s, folder)) {
            // The dereference relies on assetsWithin having picked only paths at or under the
            // folder; another source of rows would need a check here.
            const QString moved = *LibraryPathRewrite::moved(asset.text(QStringLiteral("path")), folder, parent);
            Companion change(AppSchema::table(QStringLiteral("physical_assets")));
            change.set(QStringLiteral("path"), moved);
            s.update(change, QStringLiteral("id = ?1"), {asset.text(QStringLiteral("id"))});
            // The download keeps its own copy of the path and is found through the media item it
            // shares with the asset.
            Companion download(AppSchema::table(QStringLiteral("downloads")));
            download.set(QStringLiteral("save_path"), moved);
            s.update(download, QStringLiteral("media_item_id = ?1"), {asset.text(QStringLiteral("media_item_id"))});
        }
        moveRecordsToParent(s, collection);
    });
}

// Files move first and rows follow, since a rename can fail for reasons the database cannot
// foresee. If either step fails, the renames made so far are reversed and the first failure is
// passed on.
QCoro::Task<> moveContentsUp(std::shared_ptr<AppDatabase> db, LibraryCollection collection, QString folder,
                             QString parent)
{
    auto move = [folder, parent] { return moveEntriesUp(folder, parent); };
    auto moving = runOnWorker(std::move(move));
    const std::pair<QList<RenamedEntry>, std::exception_ptr> moved = co_await std::move(moving);
    const QList<RenamedEntry> renamed = moved.first;
    std::exception_ptr failed = moved.second;
    if (!failed) {
        // Skipped when the disk step failed, so the rows are not changed for a move that did not
        // complete.
        auto committing = db->run([collection, folder, parent](DatabaseSession& s) {
            commitMoveUp(s, collection, folder, parent);
        });
        auto commitCaught = caught(std::move(committing));
        const Caught<void> committed = co_await std::move(commitCaught);
        failed = committed.isFailure() ? committed.exceptionOrNull() : nullptr;
    }
    if (!failed)
        co_return;
    auto undo = [folder, renamed] { undoMoveUp(folder, renamed); };
    auto undoing = runOnWorker(std::move(undo));
    co_await std::move(undoing);
    // Thrown only after the undo has run. Entries that could not be put back appear in the log,
    // not in this error.
    std::rethrow_exception(failed);
}

// A staging folder that is already absent counts as removed, so the cleanup can be repeated after
// it was interrupted.
void removeStaging(const QString& staging)
{
    // QDir removes links themselves, never what they point to.
    if (LibraryDisk::exists(staging) && !QDir(staging).removeRecursively())
        throw AppException::storage(QStringLiteral("The staging folder could not be deleted"), staging);
}

// Settles the deletion a record describes, going back or forward by its phase. True means a record
// was settled and cleared; false means there was none, it lacks a needed field, or the disk does
// not allow it yet, and then the record stays for a later try.
QCoro::Task<bool> recoverPending(std::shared_ptr<AppDatabase> db)
{
    auto reading = db->run([](DatabaseSession& s) -> std::optional<std::pair<DeleteRecord, bool>> {
        const std::optional<QString> raw = rawRecord(s);
        if (!raw)
            return std::nullopt;
        const DeleteRecord record = parseRecord(*raw);
        // Read in the same database job as the record, so the two describe one moment.
        const bool rowExists = record.collectionId &&
                               s.singleRow(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {*record.collectionId});
        return std::pair{record, rowExists};
    });
    const auto pending = co_await std::move(reading);
    if (!pending)
        co_return false;
    const DeleteRecord record = pending->first;
    const bool rowExists = pending->second;
    if (!record.original || !record.staging || !record.collectionId)
        co_return false;
    const QString original = *record.original;
    const QString staging = *record.staging;
    const bool committed = record.phase == QLatin1String("database_committed");
    auto settle = [original, staging, committed, rowExists] {
        // The rows are gone for good in this phase, so the one thing left is to delete the staging
        // folder. A failure is logged and answers false, which keeps the record.
        if (committed) {
            const Caught<void> removed = runCatchingSync([&] { removeStaging(staging); });
            if (removed.isFailure())
                appLogger().warning(QStringLiteral("Library folder delete cleanup pending: ") +
                                    errorText(removed.exceptionOrNull()));
            return removed.isSuccess();
        }
        // The commit did not happen, so the folder returns to its place: its collection still
        // exists, and nothing else has taken the original path.
        if (rowExists && LibraryDisk::exists(staging) && !LibraryDisk::exists(original)) {
            LibraryDisk::renameNoReplace(staging, original);
            return true;
        }
        // With no staging folder, the rename never took place or was already reversed, and the
        // record can go. Its parent must be present, because on an unplugged drive the staging
        // folder would seem absent too and the record would be lost.
        return !LibraryDisk::exists(staging) && LibraryDisk::isFolder(QFileInfo(staging).absolutePath());
    };
    auto settling = runOnWorker(std::move(settle));
    if (!co_await std::move(settling))
        co_return false;
    // Cleared only after the disk is settled. If the program stops between the two, the next run
    // finds no staging folder and simply clears the record.
    auto clearing = db->run(&clearRecord);
    co_await std::move(clearing);
    co_return true;
}

// The order carries the guarantee: record "prepared", rename to staging, commit the rows together
// with the new phase, then delete the files. Until the commit the folder can be renamed back
// whole, and no file is erased before it.
QCoro::Task<> deleteContents(std::shared_ptr<AppDatabase> db, std::shared_ptr<LibrarySync> sync, QString root,
                             QString folder, QString collectionId)
{
    // Settles a leftover from an earlier deletion first, since a new record would overwrite the
    // only note of where that one's files are.
    auto recovering = recoverPending(db);
    co_await std::move(recovering);
    // Staging lies directly in the Library Root, so the parent that recoverPending checks is the
    // root itself. The new UUID keeps it apart from any earlier staging folder.
    const QString staging = QDir(LibraryPathPolicy::canonical(root))
                                .filePath(QStringLiteral(".dunvale-trash-") +
                                          QUuid::createUuid().toString(QUuid::WithoutBraces));
    auto preparing = db->run([=](DatabaseSession& s) {
        // Still present after the recovery above, so the earlier deletion could not be settled,
        // and this one is refused before it touches anything.
        if (rawRecord(s))
            throw AppException::storage(
                QStringLiteral("An earlier folder deletion is still pending. Retry after its cleanup can finish."));
        // Written durably before the rename, so a stop right after the rename still leaves both
        // paths on record.
        LibraryJournal::durably(s, [&] { writeRecord(s, folder, staging, collectionId, QStringLiteral("prepared")); });
    });
    co_await std::move(preparing);
    auto stage = [folder, staging, sync] {
        LibraryDisk::renameNoReplace(folder, staging);
        // Follows the rename and comes before the commit, so the new folder name is synced before
        // the rows are deleted on the strength of it.
        LibraryDisk::syncParentFolder(*sync, staging);
    };
    auto staging_ = runOnWorker(std::move(stage));
    auto stageCaught = caught(std::move(staging_));
    Caught<void> done = co_await std::move(stageCaught);
    if (done.isSuccess()) {
        auto committing = db->run([=](DatabaseSession& s) {
            LibraryJournal::durably(s, [&] {
                // The turning point: the row deletions and the phase change succeed or fail
                // together. Recovery therefore never finds "database_committed" with the rows
                // still there, nor "prepared" with them gone.
                s.transaction([&] {
                    // The rows still hold paths under the original folder, as the rename to
                    // staging is not stored in them, so the search uses the old location.
                    for (const TableRow& asset : assetsWithin(s, folder))
                        s.remove(QStringLiteral("media_items"), QStringLiteral("id = ?1"),
                                 {asset.text(QStringLiteral("media_item_id"))});
                    const QList<LibraryCollection> all = readLibraryCollections(s);
                    deleteSubtreeLeavesFirst(s, LibrarySubtree::ids(collectionId, all), all);
                    writeRecord(s, folder, staging, collectionId, QStringLiteral("database_committed"));
                });
            });
        });
        auto commitCaught = caught(std::move(committing));
        done = co_await std::move(commitCaught);
    }
    if (done.isFailure()) {
        auto back = [folder, staging] {
            // When the rename to staging itself failed, there is no staging folder and nothing to
            // reverse. An occupied original path is not overwritten.
            if (LibraryDisk::exists(staging) && !LibraryDisk::exists(folder))
                LibraryDisk::renameNoReplace(staging, folder);
        };
        auto backing = runOnWorker(std::move(back));
        // Failures of the two clean-up steps are caught so that the error passed on is the one
        // that stopped the deletion.
        auto backCaught = caught(std::move(backing));
        co_await std::move(backCaught);
        auto clearing = db->run(&clearRecord);
        auto clearCaught = caught(std::move(clearing));
        co_await std::move(clearCaught);
        std::rethrow_exception(done.exceptionOrNull());
    }
    // The same code that recovers after a restart removes the staging folder. If that removal
    // fails, the deletion still counts as done and the record remains for the next recovery.
    auto cleaning = recoverPending(db);
    co_await std::move(cleaning);
}

// Counts everything below the folder, not the folder itself. One 10-byte file plus a subfolder
// holding a 5-byte file and a link add 2 files, 15 bytes, 1 directory and 1 link.
LibraryFolderDeleteImpact countEntries(const QString& folder)
{
    LibraryFolderDeleteImpact impact;
    // Without the FollowSymlinks flag the iterator does not enter linked folders, so what a link
    // points to adds neither entries nor bytes.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        switch (LibraryDisk::entryAt(path)) {
        case LibraryDisk::Entry::file:
            ++impact.fileCount;
            impact.totalBytes += QFileInfo(path).size();
            break;
        case LibraryDisk::Entry::folder:
            ++impact.directoryCount;
            break;
        case LibraryDisk::Entry::link:
            ++impact.linkCount;
            break;
        default:
            break;
        }
    }
    return impact;
}

// Chooses the route by the state of the disk first and by the mode second. Failures travel as
// exceptions, with dataOrThrow unpacking the repository's results, and the public methods turn
// them back into a Result.
QCoro::Task<> deleteCollectionFolder(std::shared_ptr<AppDatabase> db, std::shared_ptr<LibrarySync> sync,
                                     std::shared_ptr<LibraryRepository> repository,
                                     LibraryCollection collection, QString root, LibraryFolderDeleteMode mode)
{
    auto checking = folderIsGone(db, root, collection.id);
    if (co_await std::move(checking)) {
        // With no folder left there is nothing to rename or erase, so every mode, the empty one
        // included, ends with the row changes.
        auto forgetting = db->run([collection, mode](DatabaseSession& s) { forgetGoneFolder(s, collection, mode); });
        co_await std::move(forgetting);
        co_return;
    }
    if (mode == LibraryFolderDeleteMode::emptyOnly) {
        auto deleting = repository->deleteEmptyCollection(collection.id, root);
        (co_await std::move(deleting)).dataOrThrow();
        co_return;
    }
    auto resolvingFolder = repository->resolveCollectionPath(collection.id, root);
    const QString folder = (co_await std::move(resolvingFolder)).dataOrThrow();
    auto resolvingParent = repository->resolveCollectionPath(collection.parentId, root);
    const QString parent = (co_await std::move(resolvingParent)).dataOrThrow();
    if (mode == LibraryFolderDeleteMode::moveContentsToParent) {
        auto moving = moveContentsUp(db, collection, folder, parent);
        co_await std::move(moving);
    } else {
        auto deleting = deleteContents(db, sync, root, folder, collection.id);
        co_await std::move(deleting);
    }
}

QCoro::Task<LibraryFolderDeleteImpact> measureFolder(std::shared_ptr<AppDatabase> db,
                                                     std::shared_ptr<LibraryRepository> repository,
                                                     QString collectionId, QString root)
{
    // A missing folder is measured as an empty impact instead of an error, so its collection can
    // still be offered for deletion.
    auto checking = folderIsGone(db, root, collectionId);
    if (co_await std::move(checking))
        co_return LibraryFolderDeleteImpact{};
    auto resolving = repository->resolveCollectionPath(collectionId, root);
    const QString folder = (co_await std::move(resolving)).dataOrThrow();
    // Counting walks the whole tree, so it runs on a worker and not on the caller's thread.
    auto count = [folder] { return countEntries(folder); };
    auto counting = runOnWorker(std::move(count));
    co_return co_await std::move(counting);
}

} // namespace

LibraryFolderDeletionService::LibraryFolderDeletionService(std::shared_ptr<AppDatabase> database,
                                                           std::shared_ptr<LibraryRepository> repository,
                                                           std::shared_ptr<LibraryWorkQueue> queue,
                                                           std::shared_ptr<LibrarySync> sync)
    : m_database(std::move(database))
    , m_repository(std::move(repository))
    , m_queue(std::move(queue))
    , m_sync(std::move(sync))
{
}

// Reads only, so it takes no turn in the queue. The numbers describe the moment of counting and
// may differ from what a later deletion finds.
QCoro::Task<Result<LibraryFolderDeleteImpact>> LibraryFolderDeletionService::measure(QString collectionId,
                                                                                     QString root) const
{
    auto measuring = caught(measureFolder(m_database, m_repository, collectionId, root));
    co_return co_await std::move(measuring);
}

QCoro::Task<Result<LibraryFolderDeletionService::Done>>
LibraryFolderDeletionService::deleteFolder(LibraryCollection collection, QString root, LibraryFolderDeleteMode mode) const
{
    // The repository's own changes take turns in the same queue: the empty
    // delete runs through it, so this one waits only for the others.
    if (mode == LibraryFolderDeleteMode::emptyOnly) {
        auto deleting = caught(deleteCollectionFolder(m_database, m_sync, m_repository, collection, root, mode));
        co_return co_await std::move(deleting);
    }
    // Copied into the coroutine before it waits: the turn may come much later, and from here on no
    // member is used, so the service may be gone by then.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<LibraryRepository> repository = m_repository;
    const std::shared_ptr<LibraryWorkQueue> queue = m_queue;
    const std::shared_ptr<LibrarySync> sync = m_sync;
    // Held in a local until the coroutine ends, so the turn covers the whole deletion, clean-up
    // included.
    const auto turn = co_await queue->enter();
    auto deleting = caught(deleteCollectionFolder(database, sync, repository, collection, root, mode));
    co_return co_await std::move(deleting);
}

// Waits for a turn because a running deletion looks just like an interrupted one: its "prepared"
// record and staging folder would be rolled back under it. deleteContents calls recoverPending
// directly, as it already runs within a turn.
QCoro::Task<bool> LibraryFolderDeletionService::recoverPendingDelete() const
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<LibraryWorkQueue> queue = m_queue;
    const auto turn = co_await queue->enter();
    auto recovering = recoverPending(database);
    co_return co_await std::move(recovering);
}

} // namespace korvel
