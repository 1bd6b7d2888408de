/*
 * Copies or moves chosen files, or one folder tree, into a library folder. Both public calls wrap
 * their work in `runCatching` and hand a transfer function to `transferInto`, which resolves the
 * destination, waits for the queue's turn and runs the function on a worker thread. Single files
 * then go through `transferFile`, which publishes them by rename. A failed transfer throws and
 * ends the import; files already transferred are not rolled back.
 */
#include "features/library/data/library_import.h"

#include "core/errors/app_exception.h"
#include "core/utils/files/worker.h"
#include "features/library/data/library_disk.h"
#include "features/library/data/library_sync.h"
#include "features/library/data/library_download_move.h"
#include "features/library/data/library_work_queue.h"
#include "features/library/domain/library_path_policy.h"
#include "features/library/domain/library_repository.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

[[noreturn]] void failTransfer(const QString& path, int error)
{
    throw AppException::storage(QStringLiteral("Import failed: ") + QString::fromLocal8Bit(std::strerror(error)), path);
}

// The answer holds only at the moment of the check, so the later `renameNoReplace` still has to
// refuse a name taken in between.
QString freeFileName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!LibraryDisk::exists(dir.filePath(name)))
        return name;
    for (qint64 n = 1;; ++n) {
        const QString candidate = LibraryDownloadMove::numberedName(name, n);
        if (!LibraryDisk::exists(dir.filePath(candidate)))
            return candidate;
    }
}

// Numbering starts at 2, since the plain name counts as the first: with Album taken the result is
// Album (2), then Album (3).
QString freeFolderName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!LibraryDisk::exists(dir.filePath(name)))
        return name;
    for (qint64 n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!LibraryDisk::exists(dir.filePath(candidate)))
            return candidate;
    }
}

// Copies into a marked transfer file beside the target and renames it into
// place; a moved source is deleted once the copy is on the disk.
void transferFile(const QString& source, const QString& target, LibraryImportMode mode, LibrarySync& sync)
{
    if (LibraryPathPolicy::canonical(source) == LibraryPathPolicy::canonical(target))
        return;
    // The random part keeps transfers to the same target apart, and staying in the target's folder
    // keeps the rename within one file system.
    const QString part =
        target + QStringLiteral(".dunvale-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    // Only a move hands over `sync`: a copy still has its source if power fails before the data is
    // on the disk.
    const bool moving = mode == LibraryImportMode::move;
    if (const int error = LibraryDisk::copyIntoNewFile(source, part, moving ? &sync : nullptr); error != 0)
        failTransfer(source, error);
    try {
        LibraryDisk::renameNoReplace(part, target);
    } catch (...) {
        // A target that appeared meanwhile makes the rename fail; the transfer file is dropped and
        // the source is untouched.
        QFile::remove(part);
        throw;
    }
    if (moving) {
        // The new folder entry must be on the disk before the source goes, or a power cut could
        // lose both names. If the removal then fails, the error leaves both the copy and the
        // source in place.
        LibraryDisk::syncParentFolder(sync, target);
        if (!QFile::remove(source))
            throw AppException::storage(QStringLiteral("Import could not remove the original file"), source);
    }
}

QString ensureDestination(const QString& folder)
{
    LibraryPathPolicy::ensureCollectionDirectory(folder);
    if (!LibraryDisk::isFolder(folder))
        throw AppException::storage(QStringLiteral("The destination folder is unavailable"), folder);
    return folder;
}

// The count covers transferred files alone: repeats of one canonical path, and paths that
// `entryAt` does not report as a file, are skipped without an error.
int importFilesInto(const QString& destination, LibraryImportMode mode, const QStringList& files, LibrarySync& sync)
{
    QSet<QString> seen;
    int count = 0;
    for (const QString& given : files) {
        const QString source = LibraryPathPolicy::canonical(given);
        if (seen.contains(source))
            continue;
        seen.insert(source);
        if (LibraryDisk::entryAt(source) != LibraryDisk::Entry::file)
            continue;
        // The name is chosen after the previous file has landed, so two sources called a.txt from
        // different folders get different names.
        transferFile(source, QDir(destination).filePath(freeFileName(destination, QFileInfo(source).fileName())), mode,
                     sync);
        ++count;
    }
    return count;
}

// Folders that became empty go, deepest first, the folder itself last;
// whatever still holds something stays.
void deleteEmptyTree(const QString& folder)
{
    QStringList folders;
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    // A child's path is longer than its parent's, so /s/a/b (6 characters) is tried before /s/a
    // (4), which may become empty only then.
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    folders << folder;
    // A folder that cannot be removed is skipped; the files have been moved by now, so this must
    // not fail the import.
    for (const QString& path : folders)
        if (LibraryDisk::isEmptyFolder(path))
            runCatchingSync([&] { LibraryDisk::removeEmptyFolder(path); });
}

int importFolderInto(const QString& destination, LibraryImportMode mode, const QString& selected, LibrarySync& sync)
{
    // Links are resolved on both sides, so a destination reached through a link is recognised.
    // Importing a folder into itself or its own subfolder would make the walk find its own output;
    // a selected folder lying inside the destination is allowed.
    const QString real = QFileInfo(selected).canonicalFilePath();
    const QString realDestination = QFileInfo(destination).canonicalFilePath();
    if (real == realDestination || LibraryPathPolicy::isStrictlyInside(real, realDestination))
        throw AppException::storage(QStringLiteral("The selected folder contains the Library destination"), selected);
    // The top folder gets a free name, so the entries below it keep their relative names without
    // numbering.
    const QString top = QDir(destination).filePath(freeFolderName(destination, QFileInfo(selected).fileName()));
    LibraryDisk::makeFolder(top);
    int count = 0;
    try {
        // Links are listed, never entered, and left where they are.
        QDirIterator it(selected, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        const QDir from(selected);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = from.relativeFilePath(path);
            // Slashes plus one give the depth: a/b/c has two slashes and three components. Eight
            // components pass and nine are skipped.
            if (relative.count(QLatin1Char('/')) + 1 > LibraryImport::kMaxComponents)
                continue;
            const QString target = QDir::cleanPath(QDir(top).filePath(relative));
            if (target.size() > 260)
                throw AppException::validation(
                    QStringLiteral("An item in this Collection would exceed the Windows path limit."));
            switch (LibraryDisk::entryAt(path)) {
            case LibraryDisk::Entry::folder:
                // `mkpath` reports no error code, so a general I/O error is passed on; a folder
                // that already exists counts as success.
                if (!QDir().mkpath(target))
                    failTransfer(target, EIO);
                break;
            case LibraryDisk::Entry::file:
                if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                    failTransfer(target, EIO);
                transferFile(path, target, mode, sync);
                ++count;
                break;
            default:
                break;
            }
        }
        // Reached only when the walk ended without an exception, so a failed move does not clear
        // away source folders.
        if (mode == LibraryImportMode::move && LibraryDisk::isFolder(selected))
            deleteEmptyTree(selected);
    } catch (...) {
        // Removes the top folder only when nothing arrived in it; a partial import stays. A failed
        // clean-up is swallowed so that the original exception is the one rethrown.
        if (LibraryDisk::isEmptyFolder(top))
            runCatchingSync([&] { LibraryDisk::removeEmptyFolder(top); });
        throw;
    }
    return count;
}

// The destination resolved, then the transfer on a pool thread in the
// library's turn.
QCoro::Task<LibraryImportReport> transferInto(std::shared_ptr<LibraryRepository> repository,
                                              std::shared_ptr<LibraryWorkQueue> queue,
                                              std::optional<QString> collectionId, QString root,
                                              std::function<int(const QString&)> transfer)
{
    QString destination = LibraryPathPolicy::canonical(root);
    if (collectionId) {
        auto resolving = repository->resolveCollectionPath(collectionId, root);
        destination = (co_await std::move(resolving)).dataOrThrow();
    }
    // `turn` lives until the coroutine ends, so the turn is held through the whole transfer.
    const auto turn = co_await queue->enter();
    auto importing = runOnWorker([destination, transfer] { return transfer(ensureDestination(destination)); });
    const int imported = co_await std::move(importing);
    co_return LibraryImportReport{imported};
}

} // namespace

// Without a queue the service makes its own, which orders only its own imports; taking turns with
// other library work needs the shared one. The transfers dereference `sync`, so it must not be
// null.
LibraryImportService::LibraryImportService(std::shared_ptr<LibraryRepository> repository,
                                           std::shared_ptr<LibraryWorkQueue> queue, std::shared_ptr<LibrarySync> sync)
    : m_repository(std::move(repository))
    , m_queue(queue ? std::move(queue) : std::make_shared<LibraryWorkQueue>())
    , m_sync(std::move(sync))
{
}

QCoro::Task<Result<LibraryImportReport>> LibraryImportService::importFiles(std::optional<QString> collectionId,
                                                                           QString root, LibraryImportMode mode,
                                                                           QStringList files)
{
    // Copied out of the members so that the lambdas share ownership and do not use `this` while
    // the import is suspended.
    const std::shared_ptr<LibraryRepository> repository = m_repository;
    const std::shared_ptr<LibraryWorkQueue> queue = m_queue;
    const std::shared_ptr<LibrarySync> sync = m_sync;
    auto running = runCatching<LibraryImportReport>([=] {
        return transferInto(repository, queue, collectionId, root, [mode, files, sync](const QString& destination) {
            return importFilesInto(destination, mode, files, *sync);
        });
    });
    co_return co_await std::move(running);
}

QCoro::Task<Result<LibraryImportReport>> LibraryImportService::importFolder(std::optional<QString> collectionId,
                                                                            QString root, LibraryImportMode mode,
                                                                            QString folder)
{
    const std::shared_ptr<LibraryRepository> repository = m_repository;
    const std::shared_ptr<LibraryWorkQueue> queue = m_queue;
    const std::shared_ptr<LibrarySync> sync = m_sync;
    auto running = runCatching<LibraryImportReport>([=]() -> QCoro::Task<LibraryImportReport> {
        const QString selected = LibraryPathPolicy::canonical(folder);
        // Asked on a worker, since disk access can block, and before queueing, so a missing folder
        // fails without waiting for a turn.
        auto checking = runOnWorker([selected] { return LibraryDisk::isFolder(selected); });
        if (!co_await std::move(checking))
            throw AppException::storage(QStringLiteral("The selected folder is unavailable"), selected);
        auto transferring = transferInto(repository, queue, collectionId, root, [mode, selected, sync](const QString& destination) {
            return importFolderInto(destination, mode, selected, *sync);
        });
        co_return co_await std::move(transferring);
    });
    co_return co_await std::move(running);
}

} // namespace korvel
