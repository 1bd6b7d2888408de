/*
 * Moves completed downloads into the folder of a collection, as one batch that is either recorded
 * whole or undone. The request is read and checked in the database, free names are chosen on a
 * worker, and journal rows are written before the first rename. The renames are then synced, and
 * one transaction records the new locations and assignments. That order matters: the journal has
 * to know each source and target before a file moves, and its rows are dropped only after the
 * commit or the undo.
 */
#include "features/library/data/library_download_move.h"

#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/errors/app_exception.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/data/download_store/media_queries.h"
#include "features/library/data/library_assignments.h"
#include "features/library/data/library_disk.h"
#include "features/library/data/library_sync.h"
#include "features/library/data/library_file_usage_policy.h"
#include "features/library/data/library_folders.h"
#include "features/library/data/library_journal.h"
#include "features/library/data/library_repository.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace korvel {

namespace {

// One file of the batch.
struct PlannedMove {
    qint64 downloadId = 0;
    QString sourcePath;
    // Empty until chooseNames fills it in; filename may be changed there as well.
    QString targetPath;
    QString filename;
    QString operationId;
    QString mediaItemId;
    // The file already lies in the target folder: it keeps its name and is not renamed, but its
    // assignment is still written.
    bool sameFolder = false;
};

// What the database says before any file is looked at.
struct MoveRequest {
    QString targetFolder;
    QList<PlannedMove> moves;
};

// The extension keeps its dot: "clip.tar.mp4" gives "clip.tar" and ".mp4". A name whose only dot
// comes first, such as ".hidden", has no extension.
std::pair<QString, QString> splitName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

// Builds the batch without touching a media file. One id that fails a check throws for the whole
// batch, before anything is journaled or renamed.
MoveRequest readRequest(DatabaseSession& s, const QString& root, const std::optional<QString>& collectionId,
                        const QList<qint64>& ids, const PlaybackFileUseNow& playback)
{
    MoveRequest request;
    request.targetFolder = LibraryFolders::resolvePath(root, collectionId, readLibraryCollections(s));
    LibraryPathPolicy::ensureCollectionDirectory(request.targetFolder);
    QList<qint64> unique;
    QJsonArray listed;
    QSet<qint64> seen;
    // Repeated ids are dropped and the first order kept, so 5, 3, 5 becomes 5, 3. A second entry
    // would try to move a file that is already gone.
    for (const qint64 id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.append(id);
            listed.append(id);
        }
    // One read for the whole batch, of the columns the checks need; each id
    // is then checked in its order.
    QHash<qint64, SqlRow> rows;
    // The ids travel as one JSON value, so the statement has one parameter however long the batch
    // is. Vaulted downloads are filtered out here and so are reported below as no longer existing.
    s.connection().selectEach(
        QStringLiteral("SELECT id, status, filename, save_path, media_item_id, execution_plan_json, download_method "
                       "FROM downloads WHERE id IN (SELECT value FROM json_each(?1)) AND is_vaulted = 0"),
        {jsonEachText(listed)}, [&rows](SqlRow&& row) { rows.insert(row.at(0).toInt(), std::move(row)); });
    const LibraryMoveChecks checks(s, playback);
    // A batch comes from a few folders: each is made canonical once.
    QHash<QString, bool> folderIsTarget;
    for (const qint64 id : unique) {
        const auto row = rows.constFind(id);
        if (row == rows.constEnd())
            throw AppException::validation(QStringLiteral("A selected file no longer exists"));
        if (row->at(1).toText() != QLatin1String("completed"))
            throw AppException::validation(QStringLiteral("Only completed files can be moved between Collections"));
        PlannedMove move;
        move.downloadId = id;
        move.filename = row->at(2).toText();
        const QString folder = row->at(3).toText();
        move.sourcePath = QDir(folder).filePath(move.filename);
        auto isTarget = folderIsTarget.constFind(folder);
        if (isTarget == folderIsTarget.cend())
            isTarget = folderIsTarget.insert(folder, LibraryPathPolicy::canonical(folder) == request.targetFolder);
        move.sameFolder = *isTarget;
        // These checks guard a file that will change its path, so one that stays where it is skips
        // them.
        if (!move.sameFolder) {
            checks.ensureAllowed(id, move.sourcePath);
            LibraryFileUsagePolicy::ensureSingleOutput(row->at(5).optText(), row->at(6).toText());
        }
        // Each file gets its own journal id, which ties its row to it through every later stage.
        move.operationId = LibraryJournal::newOperationId();
        // Read once here, so the commit writes each row without reading it again.
        const std::optional<QString> media = row->at(4).optText();
        move.mediaItemId = media ? *media : DownloadSql::mediaItemIdForDownload(s, id);
        request.moves.append(move);
    }
    return request;
}

// The name itself when nothing has it in the folder, else the first free
// "name (n).ext".
QString firstFreeName(const QDir& folder, const QString& name)
{
    if (!LibraryDisk::exists(folder.filePath(name)))
        return name;
    // Has no upper bound; it ends at the first number nothing on the disk uses. Names promised to
    // other files of the batch are not seen here, which is why chooseNames checks them afterwards.
    for (qint64 n = 1;; ++n) {
        const QString candidate = LibraryDownloadMove::numberedName(name, n);
        if (!LibraryDisk::exists(folder.filePath(candidate)))
            return candidate;
    }
}

// The disk half of planning: the sources are there, and every moving file
// gets a name free in the target folder and not given to another of the batch.
MoveRequest chooseNames(MoveRequest request)
{
    if (!LibraryDisk::isFolder(request.targetFolder))
        throw AppException::storage(QStringLiteral("Collection directory is unavailable"), request.targetFolder);
    // Holds names given out in this batch, which are not on the disk yet. They are lower-cased, so
    // "A.mp4" and "a.mp4" from two folders do not get names that differ only in case.
    QSet<QString> reserved;
    const QDir target(request.targetFolder);
    for (PlannedMove& move : request.moves) {
        // entryAt does not follow links, so a link in place of the download is refused as well.
        if (LibraryDisk::entryAt(move.sourcePath) != LibraryDisk::Entry::file)
            throw AppException::storage(QStringLiteral("Downloaded file is missing"), move.sourcePath);
        if (!move.sameFolder) {
            QString name = firstFreeName(target, move.filename);
            // Say "a.mp4" is taken and two files of that name arrive. The first gets "a (1).mp4".
            // The disk check offers the second the same name, which is reserved, so nextFreeName
            // gives it "a (2).mp4".
            if (reserved.contains(name.toLower()))
                name = LibraryDownloadMove::nextFreeName(request.targetFolder, name, reserved);
            reserved.insert(name.toLower());
            // Measured on the final name, because an added number lengthens it. A path of 260
            // characters passes and one of 261 fails the batch.
            if (QDir::cleanPath(target.filePath(name)).size() > 260)
                throw AppException::validation(
                    QStringLiteral("An item in this Collection would exceed the Windows path limit."));
            move.filename = name;
        }
        move.targetPath = target.filePath(move.filename);
    }
    return request;
}

// Renames the files in order and says how many moved; the failure, if
// any, of the next one.
struct Renamed {
    // Counts the files that stay in place too, so it is also the position in the batch of the file
    // whose rename failed.
    int count = 0;
    std::exception_ptr failure;
};

Renamed renameAll(const QList<PlannedMove>& moves, LibrarySync& sync)
{
    Renamed out;
    for (const PlannedMove& move : moves) {
        if (!move.sameFolder) {
            try {
                LibraryDisk::renameNoReplace(move.sourcePath, move.targetPath);
            } catch (...) {
                out.failure = std::current_exception();
                // Stops at the first failure, so the files handled are an unbroken run from the
                // start of the batch.
                break;
            }
        }
        ++out.count;
    }
    // The new names must reach the disk before the commit that records them.
    // One name in each folder stands for the folder.
    QHash<QString, QString> folders;
    // Runs after a failed rename as well, for the names made before it.
    for (int i = 0; i < out.count; ++i)
        folders.insert(QFileInfo(moves.at(i).targetPath).absolutePath(), moves.at(i).targetPath);
    // A name that may not be on the disk fails the batch: it is put back.
    try {
        for (const QString& inFolder : std::as_const(folders))
            LibraryDisk::syncParentFolder(sync, inFolder);
    } catch (...) {
        // A failed rename is the earlier cause and is not replaced by a sync error.
        if (!out.failure)
            out.failure = std::current_exception();
    }
    return out;
}

// Undoes the first `renamed` moves, last one first. A file goes back only if it is still at its
// target and its old name is free. Each rename is caught on its own, so one that fails does not
// stop the rest.
void putBack(const QList<PlannedMove>& moves, int renamed)
{
    for (int i = renamed - 1; i >= 0; --i) {
        const PlannedMove& move = moves.at(i);
        if (!move.sameFolder && LibraryDisk::exists(move.targetPath) && !LibraryDisk::exists(move.sourcePath))
            runCatchingSync([&] { LibraryDisk::renameNoReplace(move.targetPath, move.sourcePath); });
    }
}

QStringList operationIds(const QList<PlannedMove>& moves)
{
    QStringList ids;
    for (const PlannedMove& move : moves)
        ids.append(move.operationId);
    return ids;
}

// Every write is one statement for the whole batch; only the conversion
// jobs naming a moved file are rewritten one by one.
void commitMoves(DatabaseSession& s, const std::optional<QString>& collectionId, const QList<PlannedMove>& moves,
                 const QString& targetFolder)
{
    // The locations, job inputs, assignments and journal marks share one transaction, so no mark
    // says databaseCommitted without the changes it stands for.
    s.transaction([&] {
        QList<MediaSql::LocationChange> locations;
        QList<std::pair<qint64, QString>> items;
        QList<qint64> downloads;
        for (const PlannedMove& move : moves) {
            locations.append({move.downloadId, move.mediaItemId, move.filename});
            items.append({move.downloadId, move.mediaItemId});
            downloads.append(move.downloadId);
        }
        MediaSql::updateDownloadAndMediaAssetLocations(s, locations, targetFolder);
        // Every job is read for each file a job may name: none, none to read.
        if (LibraryFileUsagePolicy::anyConversionJob(s))
            for (const PlannedMove& move : moves)
                if (!move.sameFolder)
                    LibraryFileUsagePolicy::rewriteInactiveConversionInputs(s, move.downloadId, move.targetPath,
                                                                            move.sourcePath);
        // Without a collection id the downloads lose their assignment instead of getting a new
        // one.
        if (collectionId)
            LibraryAssignments::upsertAll(s, *collectionId, items);
        else
            LibraryAssignments::removeAll(s, downloads);
        LibraryJournal::markOperations(s, operationIds(moves), LibraryJournal::databaseCommitted);
    });
}

} // namespace

QString LibraryDownloadMove::numberedName(const QString& name, qint64 n)
{
    const auto [base, extension] = splitName(name);
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
}

// Unlike firstFreeName, it does not try the name as given: it takes off a number already there and
// counts from 1. "a (7).mp4" is tried as "a (1).mp4", not "a (7) (1).mp4". The reserved names must
// be lower-cased by the caller.
QString LibraryDownloadMove::nextFreeName(const QString& folder, const QString& name, const QSet<QString>& reserved)
{
    static const QRegularExpression numbered(QStringLiteral(" \\(\\d+\\)$"));
    auto [base, extension] = splitName(name);
    base.remove(numbered);
    const QDir dir(folder);
    for (qint64 n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
        if (!reserved.contains(candidate.toLower()) && !LibraryDisk::exists(dir.filePath(candidate)))
            return candidate;
    }
}

// Database work goes through db->run and file work through runOnWorker, each awaited before the
// next starts. An error up to and including the journaling reaches the caller with no file
// renamed.
QCoro::Task<> LibraryDownloadMove::move(std::shared_ptr<AppDatabase> db, std::optional<QString> targetCollectionId,
                                        QList<qint64> downloadIds, QString root, PlaybackFileUseNow playback,
                                        std::shared_ptr<LibrarySync> sync)
{
    // An empty batch ends here, before the root is even validated.
    if (downloadIds.isEmpty())
        co_return;
    auto validate = [root] { return LibraryFolders::validatedRoot(root); };
    auto validating = runOnWorker(std::move(validate));
    const QString validRoot = co_await std::move(validating);
    auto reading = db->run([validRoot, targetCollectionId, downloadIds, playback](DatabaseSession& s) {
        return readRequest(s, validRoot, targetCollectionId, downloadIds, playback);
    });
    MoveRequest read = co_await std::move(reading);
    auto choose = [read] { return chooseNames(read); };
    auto choosing = runOnWorker(std::move(choose));
    const MoveRequest request = co_await std::move(choosing);
    const QList<PlannedMove> moves = request.moves;

    // All rows go in with one transaction before the first rename, so a stop halfway through the
    // renames leaves a record of every source and target.
    auto journaling = db->run([moves](DatabaseSession& s) {
        LibraryJournal::durably(s, [&] {
            QList<LibraryJournal::DownloadOperation> operations;
            for (const PlannedMove& move : moves)
                operations.append({move.operationId, move.downloadId, move.sourcePath, move.targetPath});
            s.transaction([&] { LibraryJournal::insertDownloadOperations(s, operations); });
        });
    });
    co_await std::move(journaling);
    // The sync object is dereferenced here, so the caller must pass one; the captured pointer
    // keeps it alive on the worker.
    auto rename = [moves, sync] { return renameAll(moves, *sync); };
    auto renaming = runOnWorker(std::move(rename));
    const Renamed renamed = co_await std::move(renaming);

    auto committing = db->run([moves, renamed, targetCollectionId, folder = request.targetFolder](DatabaseSession& s) {
        LibraryJournal::durably(s, [&] {
            // A transaction of its own, finished before the rethrow below, so these marks are not
            // rolled back with a failed batch. If the third of five renames failed, count is 2 and
            // the first two rows are marked.
            s.transaction([&] {
                LibraryJournal::markOperations(s, operationIds(moves.first(renamed.count)),
                                               LibraryJournal::filesystemApplied);
            });
            // Thrown inside the database job so that a failed rename or sync and a failed commit
            // reach the same undo below.
            if (renamed.failure)
                std::rethrow_exception(renamed.failure);
            commitMoves(s, targetCollectionId, moves, folder);
        });
    });
    // The undo has to await, which C++ does not allow inside a catch handler, so the failure is
    // held as a value.
    auto commitCaught = caught(std::move(committing));
    const Caught<void> committed = co_await std::move(commitCaught);
    if (committed.isFailure()) {
        // The file whose own rename failed keeps its row for the recovery;
        // the others go back where they were, and so do their rows.
        auto undo = [moves, renamed] { putBack(moves, renamed.count); };
        auto undoing = runOnWorker(std::move(undo));
        auto undoCaught = caught(std::move(undoing));
        co_await std::move(undoCaught);
        // With four files and the third rename failing, kept is 2 and rows 0, 1 and 3 are dropped.
        // If all four were renamed and the sync failed, kept is 4, past the end, and every row
        // goes. A failed commit gives -1 and also drops all.
        const int kept = renamed.failure ? renamed.count : -1;
        auto dropping = db->run([moves, kept](DatabaseSession& s) {
            QStringList dropped = operationIds(moves);
            if (kept >= 0 && kept < dropped.size())
                dropped.removeAt(kept);
            s.transaction([&] { LibraryJournal::deleteOperations(s, dropped); });
        });
        auto dropCaught = caught(std::move(dropping));
        co_await std::move(dropCaught);
        // The caller gets the error that stopped the batch; errors from the undo or from dropping
        // rows are not passed on.
        std::rethrow_exception(committed.exceptionOrNull());
    }
    // Reached only once the commit stands. Until this runs, the rows remain, marked
    // databaseCommitted.
    auto ending = db->run([moves](DatabaseSession& s) {
        LibraryJournal::durably(s, [&] {
            s.transaction([&] { LibraryJournal::deleteOperations(s, operationIds(moves)); });
        });
    });
    co_await std::move(ending);
}

} // namespace korvel
