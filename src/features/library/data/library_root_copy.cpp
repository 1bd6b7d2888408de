/*
 * Copies a library folder tree and then proves the copy by comparing listings. A snapshot of the
 * source is taken first, the tree is copied file by file through part files, the target's file
 * system is synced, and both trees are listed again and compared with the first snapshot. Any
 * failure leaves as an exception, and the source is only read.
 */
#include "features/library/data/library_root_copy.h"

#include "core/errors/app_exception.h"
#include "features/library/data/library_disk.h"
#include "features/library/data/library_sync.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

// Paths are relative to the top folder, which is what makes snapshots of two different places
// comparable. Equality covers folder names, file names and sizes, not file contents or times.
struct TreeSnapshot {
    QSet<QString> folders;
    QHash<QString, qint64> fileSizes;
    bool operator==(const TreeSnapshot&) const = default;
};

// Lists without following links; part files of an earlier copy are not
// part of the tree.
TreeSnapshot snapshotTree(const QString& folder, const QString& linkMessage)
{
    TreeSnapshot snapshot;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir top(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = top.relativeFilePath(path);
        // The entry itself is examined, so a link to a folder is reported as a link and ends the
        // listing.
        switch (LibraryDisk::entryAt(path)) {
        case LibraryDisk::Entry::link:
            throw AppException::validation(linkMessage);
        case LibraryDisk::Entry::folder:
            snapshot.folders.insert(relative);
            break;
        case LibraryDisk::Entry::file:
            if (!LibraryRootCopy::isPartName(it.fileName()))
                snapshot.fileSizes.insert(relative, QFileInfo(path).size());
            break;
        default:
            break;
        }
    }
    return snapshot;
}

// `error` is an errno value. Callers must save it before another system call can overwrite it.
[[noreturn]] void failCopy(const QString& path, int error)
{
    throw AppException::storage(QStringLiteral("Library copy failed: ") + QString::fromLocal8Bit(std::strerror(error)),
                                path);
}

// The part file is removed when the copy fails, full disk included; one a
// cut-short copy left is replaced.
void copyFile(const QString& from, const QString& to)
{
    const QFileInfo target(to);
    // The part file sits in the target's own folder because rename cannot cross file systems. Its
    // prefix and suffix must stay in step with isPartName, or leftovers would be counted as
    // library files.
    const QString part = target.absoluteDir().filePath(QStringLiteral(".dunvale-") + target.fileName() +
                                                       QStringLiteral(".part"));
    // The result is ignored, as there is usually no old part file to remove.
    const QByteArray partName = QFile::encodeName(part);
    ::unlink(partName.constData());
    int error = LibraryDisk::copyIntoNewFile(from, part, nullptr);
    if (error == 0 && ::rename(partName.constData(), QFile::encodeName(to).constData()) != 0) {
        // Saved before the unlink, which may set errno itself.
        error = errno;
        ::unlink(partName.constData());
    }
    // ENOENT can mean either side. The source is named when it has vanished, otherwise the target.
    if (error != 0)
        failCopy(error == ENOENT && !LibraryDisk::exists(from) ? from : to, error);
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir top(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(top.relativeFilePath(path));
        // Links are tested again although the first snapshot found none, since one may have
        // appeared in the meantime.
        switch (LibraryDisk::entryAt(path)) {
        case LibraryDisk::Entry::link:
            throw AppException::validation(
                QStringLiteral("Library Root contains a symbolic link or reparse point that cannot be moved safely"));
        case LibraryDisk::Entry::folder:
            QDir().mkpath(target);
            break;
        case LibraryDisk::Entry::file:
            // Makes the parent folder here as well, so a file does not depend on its folder having
            // been listed first.
            QDir().mkpath(QFileInfo(target).absolutePath());
            copyFile(path, target);
            break;
        default:
            break;
        }
    }
}

void syncFileSystemOf(LibrarySync& sync, const QString& folder)
{
    if (const int error = sync.syncFileSystem(folder); error != 0)
        failCopy(folder, error);
}

} // namespace

bool LibraryRootCopy::isPartName(const QString& name)
{
    return name.startsWith(QLatin1String(".dunvale-")) && name.endsWith(QLatin1String(".part"));
}

// The order matters: snapshot, copy, sync, compare. The first snapshot also rejects links before
// the target is touched.
void LibraryRootCopy::copyAndVerify(const QString& from, const QString& to, LibrarySync& sync)
{
    const TreeSnapshot before = snapshotTree(
        from, QStringLiteral("Library Root contains a symbolic link or reparse point that cannot be copied safely"));
    copyTree(from, to);
    syncFileSystemOf(sync, to);
    const QString linkMessage =
        QStringLiteral("Library Root contains a symbolic link or reparse point that cannot be copied safely");
    // The source is listed again to notice changes during the copy: a file that grew from 10 to 12
    // bytes no longer matches the first snapshot. The target must match exactly, so an unrelated
    // file already there fails the check too.
    if (!(snapshotTree(from, linkMessage) == before) || !(snapshotTree(to, linkMessage) == before))
        throw AppException::storage(
            QStringLiteral("Library copy could not be verified. The original files were kept."));
}

} // namespace korvel
