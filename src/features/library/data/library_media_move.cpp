/*
 * Moves library files into a collection's folder or the library root and keeps disk and database
 * in step. move hands completed downloads to the repository and takes the other, loose files one
 * after the other through moveLoose. There a journal row is written first; then the file is copied
 * into a private folder if it lies on another device, published under a free name, and recorded in
 * the database. Only after that commit does the old source go, and the journal row goes last. A
 * failure before the commit leaves the source in place or puts it back as far as the disk allows,
 * and the error reaches the caller as a failed result.
 */
#include "features/library/data/library_media_move.h"

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "core/utils/files/worker.h"
#include "features/library/data/library_assignments.h"
#include "features/library/data/library_disk.h"
#include "features/library/data/library_download_move.h"
#include "features/library/data/library_file_usage_policy.h"
#include "features/library/data/library_folders.h"
#include "features/library/data/library_journal.h"
#include "features/library/data/library_work_queue.h"
#include "features/library/domain/library_path_policy.h"
#include "features/library/domain/playback_file_use.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace korvel {

namespace {

// One loose file on its way: where it is, where it goes, and how.
struct LooseMove {
    QString mediaItemId;
    QString source;
    // The canonical destination folder, which is compared as text with the source's folder.
    QString folder;
    // Starts as the wished name and becomes the name in use once publishUnderFreeName has picked
    // one.
    QString filename;
    QString operationId;
    // True when source and destination share a device, so that a rename does the move and no bytes
    // are copied.
    bool rename = false;
    // The path is set for each move, but the folder is made only when a copy is needed.
    QString moveFolder;
    std::shared_ptr<LibrarySync> sync;
};

// The first name from `attempt` on that names nothing in the folder, with
// its attempt number; none when all are taken.
std::optional<std::pair<int, QString>> freeName(const QString& folder, const QString& name, int attempt)
{
    // The answer is only a snapshot: another program may take the name before publish uses it,
    // which is why the attempt number is returned for a further search.
    const QDir dir(folder);
    for (; attempt < LibraryMediaMove::kNameAttempts; ++attempt) {
        const QString candidate = LibraryMediaMove::candidateName(name, attempt);
        if (!LibraryDisk::exists(dir.filePath(candidate)))
            return std::pair{attempt, candidate};
    }
    return std::nullopt;
}

// The source is there, and it lies where it should go or it does not.
struct SourceFacts {
    // When this is set, the file only gets a new assignment and the device is not looked at.
    bool staysInPlace = false;
    bool sameDevice = false;
};

// Throws when the source is not a regular file or the destination is not a folder. A source
// already in the destination returns before the destination is checked.
SourceFacts lookAtSource(const QString& source, const QString& destination)
{
    const std::optional<LibraryDisk::Facts> file = LibraryDisk::factsOf(source);
    if (!file || LibraryDisk::entryAt(source) != LibraryDisk::Entry::file)
        throw AppException::storage(QStringLiteral("A selected file is unavailable"), source);
    const QString folder = LibraryPathPolicy::canonical(QFileInfo(source).absolutePath());
    if (folder == destination)
        return {true, true};
    const std::optional<LibraryDisk::Facts> target = LibraryDisk::factsOf(destination);
    if (!target || !LibraryDisk::isFolder(destination))
        throw AppException::storage(QStringLiteral("Collection directory is unavailable"), destination);
    // A rename works only within one file system, so the device numbers choose between rename and
    // copy.
    return {false, target->device == file->device};
}

// Does nothing when the folder is absent, so the paths for renames can call it too.
void removeMoveFolder(const QString& folder)
{
    if (LibraryDisk::isFolder(folder))
        QDir(folder).removeRecursively();
}

// The copy into the move folder, accepted only whole and with the source
// unchanged meanwhile; its bytes are on the disk before it is published.
void copyToPart(const LooseMove& move)
{
    const QString part = LibraryMediaMove::partFile(move.moveFolder);
    // Clears the move folder before it builds the exception, so that a rejected copy leaves no
    // part behind.
    const auto incomplete = [&] {
        removeMoveFolder(move.moveFolder);
        return AppException::storage(QStringLiteral("A selected file could not be copied completely"), part);
    };
    // Taken before the copy starts, as the measure for both the copy and the source afterwards.
    const std::optional<LibraryDisk::Facts> before = LibraryDisk::factsOf(move.source);
    LibraryDisk::makeFolder(move.moveFolder);
    if (!before || LibraryDisk::copyIntoNewFile(move.source, part, move.sync.get()) != 0)
        throw incomplete();
    const std::optional<LibraryDisk::Facts> copied = LibraryDisk::factsOf(part);
    const std::optional<LibraryDisk::Facts> after = LibraryDisk::factsOf(move.source);
    // All three sizes must agree. With 1000 bytes before, 1000 copied and 1200 in the source now,
    // the source grew meanwhile and the copy is refused.
    if (!copied || !after || copied->size != before->size || after->size != before->size)
        throw incomplete();
}

// Publishes under the journaled name; false when that name was taken
// meanwhile. Nothing already there is ever replaced.
bool publish(const LooseMove& move)
{
    const QString from = move.rename ? move.source : LibraryMediaMove::partFile(move.moveFolder);
    const QString to = QDir(move.folder).filePath(move.filename);
    try {
        LibraryDisk::renameNoReplace(from, to);
    } catch (const AppException&) {
        // An occupied target means that the name was lost to someone else, and the caller tries
        // the next one. With the target still free the rename failed for another reason, which no
        // other name would cure.
        if (LibraryDisk::exists(to))
            return false;
        throw;
    }
    // The new name, and the old one gone, reach the disk before the commit.
    LibraryDisk::syncParentFolder(*move.sync, to);
    // A rename changes two folders, the one that gains the name and the one that loses it; a copy
    // leaves the source's folder as it was.
    if (move.rename)
        LibraryDisk::syncParentFolder(*move.sync, move.source);
    return true;
}

// The database follows the published file; a failed commit takes the
// move back on disk.
void undoPublish(const LooseMove& move)
{
    const QString published = QDir(move.folder).filePath(move.filename);
    if (move.rename) {
        // If something has taken the source's old name since, the file stays where it was
        // published.
        if (!LibraryDisk::exists(move.source))
            runCatchingSync([&] { LibraryDisk::renameNoReplace(published, move.source); });
    } else if (LibraryDisk::entryAt(published) == LibraryDisk::Entry::file) {
        QFile::remove(published);
    }
    removeMoveFolder(move.moveFolder);
}

// Must run only after the commit: until then the source is what a failed move falls back on.
void finishOnDisk(const LooseMove& move)
{
    removeMoveFolder(move.moveFolder);
    // A source that cannot go stays beside its copy; the database already
    // points at the copy.
    if (!move.rename && LibraryDisk::entryAt(move.source) == LibraryDisk::Entry::file)
        QFile::remove(move.source);
}

// The new path, the inputs of inactive conversions, the assignment and the journal mark change in
// one transaction. The mark therefore can't say "committed" while the asset still names the old
// path.
void commitMove(DatabaseSession& s, const LooseMove& move, const std::optional<QString>& collectionId)
{
    const QString target = QDir(move.folder).filePath(move.filename);
    s.transaction([&] {
        Companion asset(AppSchema::table(QStringLiteral("physical_assets")));
        asset.set(QStringLiteral("path"), move.folder)
            .set(QStringLiteral("filename"), move.filename)
            .set(QStringLiteral("updated_at"), s.now());
        s.update(asset, QStringLiteral("media_item_id = ?1"), {move.mediaItemId});
        LibraryFileUsagePolicy::rewriteInactiveConversionInputs(s, std::nullopt, target, move.source);
        LibraryAssignments::setForMedia(s, collectionId, move.mediaItemId);
        LibraryJournal::markOperation(s, move.operationId, LibraryJournal::databaseCommitted);
    });
}

QCoro::Task<> dropOperation(std::shared_ptr<AppDatabase> db, QString operationId)
{
    auto dropping = db->run([operationId](DatabaseSession& s) {
        LibraryJournal::durably(s, [&] { LibraryJournal::deleteOperation(s, operationId); });
    });
    co_await std::move(dropping);
}

// Publishes under the first free name, each name journaled before it is
// tried, so that a kill leaves a row naming the file it may have made.
QCoro::Task<LooseMove> publishUnderFreeName(std::shared_ptr<AppDatabase> db, LooseMove move, QString name)
{
    // Candidates are always built from the wished name, so numbers do not pile up on an already
    // numbered one. The loop ends with a published file or, once kNameAttempts is reached, with an
    // exception.
    for (int attempt = 0;;) {
        auto finding = runOnWorker([folder = move.folder, name, attempt] { return freeName(folder, name, attempt); });
        const std::optional<std::pair<int, QString>> found = co_await std::move(finding);
        if (!found)
            throw AppException::storage(QStringLiteral("No available filename for the selected file"), move.folder);
        // The next search starts behind the name just tried. If attempt 0 is taken and attempt 1
        // is lost to another program during publish, the search goes on at 2.
        attempt = found->first + 1;
        // The wished name is already in the row that moveLoose inserted, so the journal is written
        // again only for a different one.
        if (move.filename != found->second) {
            move.filename = found->second;
            auto naming = db->run([id = move.operationId, target = QDir(move.folder).filePath(move.filename)](
                                      DatabaseSession& s) {
                LibraryJournal::durably(s, [&] { LibraryJournal::setOperationTarget(s, id, target); });
            });
            co_await std::move(naming);
        }
        auto publishing = runOnWorker([move] { return publish(move); });
        if (co_await std::move(publishing))
            co_return move;
    }
}

// The steps depend on their order: journal, copy, publish, commit, remove the source, drop the
// row. Errors are caught as values because C++ allows no co_await inside a catch block, and the
// cleanup here has to wait for the worker and the database.
QCoro::Task<> moveLoose(std::shared_ptr<AppDatabase> db, LooseMove move, std::optional<QString> collectionId)
{
    const QString name = move.filename;
    auto journaling = db->run([move](DatabaseSession& s) {
        LibraryJournal::durably(s, [&] {
            LibraryJournal::insertMediaOperation(s, move.operationId, move.mediaItemId, move.source,
                                                 QDir(move.folder).filePath(move.filename));
        });
    });
    co_await std::move(journaling);
    if (!move.rename) {
        auto copying = caught(runOnWorker([move] { copyToPart(move); }));
        const Caught<void> copied = co_await std::move(copying);
        // Nothing was published yet and the source is untouched, so the journal row has nothing
        // left to describe.
        if (copied.isFailure()) {
            auto dropping = dropOperation(db, move.operationId);
            co_await std::move(dropping);
            std::rethrow_exception(copied.exceptionOrNull());
        }
    }
    auto publishing = caught(publishUnderFreeName(db, move, name));
    const Caught<LooseMove> published = co_await std::move(publishing);
    if (published.isFailure()) {
        // Caught, so that a failing cleanup neither keeps the row from being dropped nor hides the
        // publishing error.
        auto cleaning = caught(runOnWorker([folder = move.moveFolder] { removeMoveFolder(folder); }));
        co_await std::move(cleaning);
        auto dropping = dropOperation(db, move.operationId);
        co_await std::move(dropping);
        std::rethrow_exception(published.exceptionOrNull());
    }
    // From here on the move carries the name that was really published; the commit and the undo
    // both build their paths from it.
    move = published.dataOrThrow();

    auto committing = caught(db->run([move, collectionId](DatabaseSession& s) {
        LibraryJournal::durably(s, [&] {
            LibraryJournal::markOperation(s, move.operationId, LibraryJournal::filesystemApplied);
            commitMove(s, move, collectionId);
        });
    }));
    const Caught<void> committed = co_await std::move(committing);
    if (committed.isFailure()) {
        // The undo comes before the row is dropped, so a kill in between still leaves a record of
        // the published file. Both are caught, and the caller gets the commit's error.
        auto undoing = caught(runOnWorker([move] { undoPublish(move); }));
        co_await std::move(undoing);
        auto dropping = caught(dropOperation(db, move.operationId));
        co_await std::move(dropping);
        std::rethrow_exception(committed.exceptionOrNull());
    }
    // The database already holds the new path, so an error while tidying up does not fail the
    // move.
    auto finishing = caught(runOnWorker([move] { finishOnDisk(move); }));
    co_await std::move(finishing);
    auto ending = dropOperation(db, move.operationId);
    co_await std::move(ending);
}

// Nothing changes on disk here, so no journal row is needed.
QCoro::Task<> assignInPlace(std::shared_ptr<AppDatabase> db, QString mediaItemId, std::optional<QString> collectionId)
{
    auto assigning = db->run([mediaItemId, collectionId](DatabaseSession& s) {
        s.transaction([&] { LibraryAssignments::setForMedia(s, collectionId, mediaItemId); });
    });
    co_await std::move(assigning);
}

} // namespace

// The folder lies inside the destination, so publishing the part file is a rename within one
// folder tree. The operation id in its name ties it to its journal row, which
// LibraryLeftovers::sweep relies on.
QString LibraryMediaMove::moveFolder(const QString& destination, const QString& operationId)
{
    return QDir(destination).filePath(moveFolderPrefix + operationId);
}

QString LibraryMediaMove::partFile(const QString& moveFolder)
{
    return QDir(moveFolder).filePath(QStringLiteral("transfer.part"));
}

QString LibraryMediaMove::candidateName(const QString& name, int attempt)
{
    return attempt == 0 ? name : LibraryDownloadMove::numberedName(name, attempt);
}

// Without a queue the service makes its own, which then orders only this service's moves. Without
// a playback source a NoPlaybackFileUse stands in, so m_playback is never null.
LibraryMediaMoveService::LibraryMediaMoveService(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<LibraryRepository> repository,
                                                 std::shared_ptr<LibraryWorkQueue> queue,
                                                 std::shared_ptr<const PlaybackFileUse> playback,
                                                 std::shared_ptr<LibrarySync> sync)
    : m_database(std::move(database))
    , m_repository(std::move(repository))
    , m_queue(queue ? std::move(queue) : std::make_shared<LibraryWorkQueue>())
    , m_playback(playback ? std::move(playback) : std::make_shared<const NoPlaybackFileUse>())
    , m_sync(std::move(sync))
{
}

QCoro::Task<Result<LibraryRepository::Done>>
LibraryMediaMoveService::move(std::optional<QString> targetCollectionId, QList<LibraryMediaItem> items, QString root)
{
    const std::shared_ptr<AppDatabase> db = m_database;
    const std::shared_ptr<LibraryRepository> repository = m_repository;
    const std::shared_ptr<LibraryWorkQueue> queue = m_queue;
    const PlaybackFileUseNow playing = m_playback->now();
    const std::shared_ptr<LibrarySync> sync = m_sync;
    auto running = runCatching<void>([=]() -> QCoro::Task<void> {
        QList<LibraryMediaItem> loose;
        // An item listed twice is moved once; a second round would look for a source that has
        // already gone.
        QSet<QString> seen;
        QList<qint64> downloads;
        for (const LibraryMediaItem& item : items) {
            if (item.download)
                downloads.append(item.download->id);
            else if (!seen.contains(item.id)) {
                seen.insert(item.id);
                loose.append(item);
            }
        }
        // With a target collection its folder is the destination, without one the validated root.
        // If there are only downloads it stays unresolved, and no loose move uses it.
        QString destination;
        if (!loose.isEmpty() && targetCollectionId) {
            auto resolving = repository->resolveCollectionPath(targetCollectionId, root);
            destination = (co_await std::move(resolving)).dataOrThrow();
        } else if (!loose.isEmpty()) {
            auto validating = runOnWorker([root] { return LibraryFolders::validatedRoot(root); });
            destination = co_await std::move(validating);
        }
        destination = LibraryPathPolicy::canonical(destination);

        QList<LooseMove> moves;
        for (const LibraryMediaItem& item : loose) {
            LooseMove move{item.id, QDir(item.path).filePath(item.filename), destination, item.filename,
                           LibraryJournal::newOperationId()};
            move.sync = sync;
            move.moveFolder = LibraryMediaMove::moveFolder(destination, move.operationId);
            moves.append(move);
        }
        // Every loose file is checked before the first one moves, so an error here ends the
        // request with nothing changed. Files already in the destination are left out, as their
        // path stays the same.
        auto checking = db->run([moves, playing](DatabaseSession& s) {
            for (const LooseMove& move : moves)
                if (LibraryPathPolicy::canonical(QFileInfo(move.source).absolutePath()) != move.folder)
                    LibraryFileUsagePolicy::ensurePathMoveAllowed(s, move.source, playing);
        });
        co_await std::move(checking);
        // Downloads go first; if they fail, the exception ends the request before a loose file is
        // touched.
        if (!downloads.isEmpty()) {
            auto movingDownloads = repository->moveCompletedDownloads(targetCollectionId, downloads, root);
            (co_await std::move(movingDownloads)).dataOrThrow();
        }
        // Held until the last loose file is done, so other work that waits for the same queue
        // cannot come between two files.
        const auto turn = co_await queue->enter();
        // Each file is completed on its own. If the third of five fails, the first two stay moved
        // and the last two are not tried.
        for (LooseMove move : moves) {
            auto looking = runOnWorker([source = move.source, destination] { return lookAtSource(source, destination); });
            const SourceFacts facts = co_await std::move(looking);
            if (facts.staysInPlace) {
                auto assigning = assignInPlace(db, move.mediaItemId, targetCollectionId);
                co_await std::move(assigning);
                continue;
            }
            move.rename = facts.sameDevice;
            auto moving = moveLoose(db, move, targetCollectionId);
            co_await std::move(moving);
        }
    });
    co_return co_await std::move(running);
}

} // namespace korvel
