#include "features/library/data/library_disk.h"

#include "core/errors/app_exception.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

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
        if (::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            ::rmdir(to.constData());
            return error;
        }
        return 0;
    }
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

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
    if (entryAt(path) != Entry::folder)
        return false;
    DIR* dir = ::opendir(nativeName(path).constData());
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
    if (::rmdir(nativeName(path).constData()) != 0)
        failDiskStep(QStringLiteral("Collection directory could not be deleted"), path, errno);
}

void LibraryDisk::syncParentFolder(const QString& path)
{
    const int fd = ::open(nativeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace korvel
