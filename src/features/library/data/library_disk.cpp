/*
 * Performs single steps on the file system with POSIX calls: asking what a name is, renaming,
 * making and removing folders, and copying bytes. Queries answer with none, false or an empty
 * optional when their lookup fails. Steps that change names or wait for the disk throw a storage
 * error carrying the system's reason, except the copy, which hands back the errno. No state is
 * kept between calls.
 */
#include "features/library/data/library_disk.h"

#include "core/errors/app_exception.h"
#include "features/library/data/library_sync.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvel {

namespace {

QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

// The error is a parameter because calls made while the message is built may change errno. A
// rename refused with EEXIST gives "Could not rename: File exists".
[[noreturn]] void failDiskStep(const QString& message, const QString& path, int error)
{
    throw AppException::storage(message + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)), path);
}

// File systems without RENAME_NOREPLACE: a folder is renamed over an
// empty folder made for it (mkdir refuses a taken name), a file is linked
// under the new name and unlinked under the old.
int renameWithoutReplaceFlag(const QByteArray& from, const QByteArray& to)
{
    struct stat info {};
    if (::lstat(from.constData(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return errno;
        // The folder just made is empty, so rename may replace it. If something is put into it
        // meanwhile, rename fails and that content stays.
        if (::rename(from.constData(), to.constData()) != 0) {
            // Saved before rmdir, which can overwrite errno.
            const int error = errno;
            ::rmdir(to.constData());
            return error;
        }
        return 0;
    }
    // link refuses a taken name with EEXIST, where a plain rename would replace the file.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// The kernel copies the bytes, sharing extents where the file system can;
// between file systems it may refuse (EXDEV, and EINVAL or ENOSYS on some),
// and the rest is read and written here.
int copyBytes(int in, int out, off_t size, LibrarySync* sync, const QString& path)
{
    off_t left = size;
    while (left > 0) {
        // With null offsets the kernel advances the positions of both descriptors, so each round,
        // and the loop below, goes on where the last one stopped.
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
        // Falls back only while nothing has been copied; the same error after the first bytes ends
        // the copy.
        if (copied < 0 && left == size && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            break;
        if (copied < 0)
            return errno;
        if (copied == 0)
            return 0;
        left -= copied;
    }
    std::vector<char> buffer(left > 0 ? 1 << 20 : 0);
    while (left > 0) {
        const ssize_t read = ::read(in, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return errno;
        if (read == 0)
            break;
        // write may take fewer bytes than offered: of 1000 read, if 600 are written, the next
        // round offers the remaining 400 from position 600.
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(out, buffer.data() + done, size_t(read - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return errno;
            done += written;
        }
        left -= read;
    }
    return sync ? sync->syncFile(out, path) : 0;
}

} // namespace

// Any failed lookup gives none, not only a missing name. Sockets, pipes and devices are other.
LibraryDisk::Entry LibraryDisk::entryAt(const QString& path)
{
    struct stat info {};
    if (::fstatat(AT_FDCWD, nativeName(path).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Entry::none;
    if (S_ISLNK(info.st_mode))
        return Entry::link;
    if (S_ISDIR(info.st_mode))
        return Entry::folder;
    if (S_ISREG(info.st_mode))
        return Entry::file;
    return Entry::other;
}

bool LibraryDisk::isEmptyFolder(const QString& path)
{
    // Checked first because opendir would follow a link to a folder.
    if (entryAt(path) != Entry::folder)
        return false;
    DIR* dir = ::opendir(nativeName(path).constData());
    // A folder that cannot be opened is not reported as empty.
    if (!dir)
        return false;
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

void LibraryDisk::renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = nativeName(from);
    const QByteArray target = nativeName(to);
    int error = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    // EINVAL is how the kernel reports a flag the file system lacks. Other errors, such as EEXIST
    // for a taken name or EXDEV for another file system, go straight to the throw.
    if (error == EINVAL)
        error = renameWithoutReplaceFlag(source, target);
    if (error != 0)
        failDiskStep(QStringLiteral("Could not rename"), from, error);
}

void LibraryDisk::makeFolder(const QString& path)
{
    if (::mkdir(nativeName(path).constData(), 0755) != 0)
        failDiskStep(QStringLiteral("Collection directory could not be created"), path, errno);
}

void LibraryDisk::removeEmptyFolder(const QString& path)
{
    if (entryAt(path) != Entry::folder)
        failDiskStep(QStringLiteral("Collection directory could not be deleted"), path, ENOTDIR);
    // rmdir itself refuses a folder that still has entries, so no separate emptiness check is
    // needed.
    if (::rmdir(nativeName(path).constData()) != 0)
        failDiskStep(QStringLiteral("Collection directory could not be deleted"), path, errno);
}

std::optional<LibraryDisk::Facts> LibraryDisk::factsOf(const QString& path)
{
    struct stat info {};
    if (::fstatat(AT_FDCWD, nativeName(path).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return std::nullopt;
    return Facts{qint64(info.st_size), info.st_dev, info.st_ino};
}

int LibraryDisk::copyIntoNewFile(const QString& from, const QString& to, LibrarySync* sync)
{
    const QByteArray target = nativeName(to);
    // The source is opened first, so a missing source or a link creates no target.
    const int in = ::open(nativeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return errno;
    struct stat info {};
    ::fstat(in, &info);
    // O_EXCL makes a taken name fail with EEXIST. That path returns before the unlink below, which
    // therefore only removes a file this call created.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = copyBytes(in, out, info.st_size, sync, to);
    ::close(in);
    // close can report a late write error, so its result counts too, but an earlier error is kept.
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(target.constData());
    return error;
}

void LibraryDisk::syncParentFolder(LibrarySync& sync, const QString& path)
{
    // For "/a/b.mp4" the folder synced is "/a".
    if (const int error = sync.syncFolder(QFileInfo(path).absolutePath()); error != 0)
        failDiskStep(QStringLiteral("Could not sync"), path, error);
}

} // namespace korvel
