/*
 * Keeps update packages in one folder and reports trouble by throwing a file system error. Before
 * a file is measured, appended to or hashed, it must be a regular file of this user with a single
 * link. Checks run on the opened descriptor where there is one, so they describe the very file
 * that is then used.
 */
#include "core/services/app_update/update_file_store.h"

#include "core/crypto/sha256.h"
#include "core/platform/private_folder.h"
#include "core/services/app_update/update_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

using Kind = UpdateDownloadError::Kind;

// The default argument reads errno at the call, so nothing that could change it may run between
// the failed system call and this one.
[[noreturn]] void fail(const QString& what, const QString& path, int error = errno)
{
    throw UpdateDownloadError(Kind::fileSystem,
                              what + QStringLiteral(" (") + path + QStringLiteral("): ")
                                  + QString::fromLocal8Bit(std::strerror(error)),
                              0, std::nullopt, error);
}

[[noreturn]] void refuse(const QString& why, const QString& path)
{
    // No system call failed here, so a fixed EPERM stands in for errno.
    throw UpdateDownloadError(Kind::fileSystem, QStringLiteral("Update file refused (") + path + QStringLiteral("): ") + why,
                              0, std::nullopt, EPERM);
}

void checkOwnFile(const struct stat& info, const QString& path)
{
    if (!S_ISREG(info.st_mode))
        refuse(QStringLiteral("not a regular file"), path);
    if (info.st_uid != ::getuid())
        refuse(QStringLiteral("owned by another user"), path);
    // With a second hard link, the content could also change through another name.
    if (info.st_nlink > 1)
        refuse(QStringLiteral("it has more than one link"), path);
}

// Closes the descriptor on every way out, including a throw from the checks.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QByteArray native(const QString& path) { return QFile::encodeName(path); }

} // namespace

UpdateFileStore::UpdateFileStore(QString folder)
    : m_folder(std::move(folder))
{
}

QString UpdateFileStore::pathFor(const QString& fileName) const { return QDir(m_folder).filePath(fileName); }

void UpdateFileStore::ensureFolder() const
{
    // Every status but ready throws, so returning means the folder can be used.
    switch (preparePrivateFolder(m_folder)) {
    case PrivateFolderStatus::ready:
        return;
    case PrivateFolderStatus::cannotCreate:
        fail(QStringLiteral("Update folder could not be created"), m_folder);
    case PrivateFolderStatus::notAFolder:
        fail(QStringLiteral("Update folder could not be opened"), m_folder);
    case PrivateFolderStatus::otherOwner:
        refuse(QStringLiteral("the folder is owned by another user"), m_folder);
    case PrivateFolderStatus::cannotRestrict:
        fail(QStringLiteral("Update folder could not be made private"), m_folder);
    }
}

std::optional<qint64> UpdateFileStore::existingLength(const QString& path) const
{
    struct stat info {};
    // lstat looks at a symbolic link itself, which then fails the regular file check. A missing
    // file gives no value, whereas an empty one gives 0.
    if (::lstat(native(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        fail(QStringLiteral("Update file could not be read"), path);
    }
    checkOwnFile(info, path);
    return static_cast<qint64>(info.st_size);
}

// Returns a descriptor the caller must close. Appending continues an existing file, or creates it
// when it is missing; otherwise the old file is unlinked and a new one started.
int UpdateFileStore::openForWrite(const QString& path, bool append) const
{
    const QByteArray name = native(path);
    if (append) {
        Descriptor file{::open(name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC)};
        if (file.fd >= 0) {
            struct stat info {};
            if (::fstat(file.fd, &info) != 0)
                fail(QStringLiteral("Update file could not be read"), path);
            checkOwnFile(info, path);
            // Leaves -1 behind so that the destructor does not close the descriptor being
            // returned.
            return std::exchange(file.fd, -1);
        }
        if (errno != ENOENT)
            fail(QStringLiteral("Update file could not be opened"), path);
    } else if (::unlink(name.constData()) != 0 && errno != ENOENT) {
        fail(QStringLiteral("Update file could not be replaced"), path);
    }
    // Both paths get here only when the name was absent or just removed. O_EXCL makes the open
    // fail if something has taken the name since, and 0600 keeps the file to this user.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(QStringLiteral("Update file could not be created"), path);
    return fd;
}

// Hashes the file in 1 MiB blocks and returns the digest with the byte count, provided the file
// stayed the same throughout.
UpdateFileStore::Digest UpdateFileStore::digest(const QString& path) const
{
    const QByteArray name = native(path);
    Descriptor file{::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (file.fd < 0)
        fail(QStringLiteral("Update file could not be opened"), path);
    struct stat before {};
    if (::fstat(file.fd, &before) != 0)
        fail(QStringLiteral("Update file could not be read"), path);
    checkOwnFile(before, path);
    crypto::Sha256 hash;
    std::string buffer(1 << 20, '\0');
    qint64 length = 0;
    for (;;) {
        const ssize_t read = ::read(file.fd, buffer.data(), buffer.size());
        if (read < 0) {
            // A signal interrupted the read before any data came, so it is simply repeated.
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Update file could not be read"), path);
        }
        if (read == 0)
            break;
        hash.update(buffer.data(), static_cast<size_t>(read));
        length += read;
    }
    // Looks the name up again instead of asking the descriptor, which would still describe the old
    // file after a replacement. A 100-byte file that grew to 120 during the read is refused, as is
    // one with the same size but a new modification time.
    struct stat after {};
    if (::lstat(name.constData(), &after) != 0 || after.st_ino != before.st_ino || after.st_dev != before.st_dev
        || after.st_size != before.st_size || after.st_size != length
        || after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        refuse(QStringLiteral("it changed while it was read"), path);
    checkOwnFile(after, path);
    return {QString::fromStdString(crypto::toHex(hash.finish())), length};
}

void UpdateFileStore::remove(const QString& path) const
{
    // A file that is already gone counts as removed.
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        fail(QStringLiteral("Update file could not be removed"), path);
}

} // namespace korvel
