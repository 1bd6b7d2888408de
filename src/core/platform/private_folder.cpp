/*
 * Creates the folder if needed, then opens it and checks type, owner and mode in that order,
 * stopping at the first failure.
 */
#include "core/platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

PrivateFolderStatus preparePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return PrivateFolderStatus::cannotCreate;
    // An existing name is no failure yet; the checks below decide whether it will do.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return PrivateFolderStatus::cannotCreate;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? PrivateFolderStatus::cannotCreate : PrivateFolderStatus::notAFolder;
    struct stat info {};
    PrivateFolderStatus status = PrivateFolderStatus::ready;
    // These checks use the open descriptor, so a renamed path cannot change what is checked and
    // narrowed. The mask includes the special bits: 02700 becomes 0700.
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode))
        status = PrivateFolderStatus::notAFolder;
    else if (info.st_uid != ::geteuid())
        status = PrivateFolderStatus::otherOwner;
    else if ((info.st_mode & 07777) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0)
        status = PrivateFolderStatus::cannotRestrict;
    ::close(fd);
    return status;
}

} // namespace korvel
