/*
 * Writes a file so that its final name appears only once the bytes are on disk. The steps run in a
 * fixed order: exclusive staging file, full write, flush, close, move, folder flush. System call
 * failures go through one helper that turns errno into a FileSystemException, so errno is saved
 * around calls that could change it.
 */
#include "features/downloads/data/media_output/durable_write.h"

#include "core/utils/files/file_system_exception.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

[[noreturn]] void fail(const QString& call, const QString& path)
{
    // Read first, because building the message below may itself change errno.
    const int error = errno;
    throw FileSystemException(QStringLiteral("Could not write ") + QFileInfo(path).fileName(), path,
                              osErrorFromErrno(call, error));
}

// A write may take fewer bytes than offered: if 4 of 10 are taken, the next call starts at byte 4
// with 6 left. An interrupted call is repeated. On failure this function closes the descriptor
// before it throws.
void writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            fail(QStringLiteral("write"), path);
        }
        done += n;
    }
}

void moveWithoutReplacing(const QByteArray& from, const QByteArray& to, const QString& path)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    // EINVAL and ENOSYS mean that the file system or kernel lacks this kind of rename. Other
    // errors, such as an existing target or a different file system, are final.
    if (errno != EINVAL && errno != ENOSYS)
        fail(QStringLiteral("renameat2"), path);
    // A hard link also refuses an existing target, so the fallback replaces nothing either. Both
    // names exist until the unlink.
    if (::link(from.constData(), to.constData()) != 0)
        fail(QStringLiteral("link"), path);
    ::unlink(from.constData());
}

} // namespace

void writeFileDurably(const QString& stagingPath, const QString& finalPath, const QByteArray& bytes)
{
    const QByteArray staging = QFile::encodeName(stagingPath);
    const QByteArray target = QFile::encodeName(finalPath);
    // An existing staging path, such as one left by a failed write, makes this fail instead of
    // being overwritten. Only the owner gets access to the new file.
    const int fd = ::open(staging.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(QStringLiteral("open"), stagingPath);
    writeAll(fd, bytes, stagingPath);
    // The flush must precede the move, or a crash could leave the final name on incomplete
    // content.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        fail(QStringLiteral("fsync"), stagingPath);
    }
    if (::close(fd) != 0)
        fail(QStringLiteral("close"), stagingPath);
    moveWithoutReplacing(staging, target, finalPath);
    // The new name is an entry in the folder, so the folder needs a flush of its own. A failure
    // from here on throws although the final file is already in place.
    const QByteArray folder = QFile::encodeName(QFileInfo(finalPath).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail(QStringLiteral("open"), finalPath);
    const int synced = ::fsync(dir);
    const int error = errno;
    ::close(dir);
    errno = error;
    if (synced != 0)
        fail(QStringLiteral("fsync"), finalPath);
}

} // namespace korvel
