/*
 * Gives finished files a new name without overwriting an existing one, and tells where a folder or
 * path is stored. A rename first asks the kernel to refuse a taken name and falls back to a link
 * followed by an unlink where that is unsupported. The task forms run the same blocking calls on a
 * worker, and failed renames surface as FileSystemException with a mapped code.
 */
#include "core/utils/files/file_publication.h"

#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace korvel {
namespace {

// The name of the system call becomes the OsError message, and the raw errno is mapped, so EEXIST
// reaches the caller as 80.
[[noreturn]] void failPublication(const QString& destination, const QString& call, int error) {
    throw FileSystemException(QString::fromLatin1(kPublishFailedMessage), destination,
                              osErrorFromErrno(call, error));
}

// Only these errors lead to the link fallback. Others, such as EEXIST or EXDEV, are final answers
// about the two names.
bool renameUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Where the file system has no rename without replacement: the link fails on
// a taken name, and the source name goes only once the link exists.
void linkAndUnlink(const QByteArray& source, const QByteArray& destination, const QString& destinationPath) {
    if (::link(source.constData(), destination.constData()) != 0)
        failPublication(destinationPath, QStringLiteral("link"), errno);
    if (::unlink(source.constData()) != 0) {
        // Saved first, because the unlink that takes back the new name may overwrite errno.
        const int error = errno;
        ::unlink(destination.constData());
        failPublication(destinationPath, QStringLiteral("unlink"), error);
    }
}

} // namespace

void renameWithoutReplacement(const QString& source, const QString& destination) {
    const QString destinationPath = QFileInfo(destination).absoluteFilePath();
    const QByteArray from = QFile::encodeName(QFileInfo(source).absoluteFilePath());
    const QByteArray to = QFile::encodeName(destinationPath);
    // The kernel checks for a taken name and renames in one step, so no other process can create
    // the target in between.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    const int error = errno;
    if (!renameUnsupported(error))
        failPublication(destinationPath, QStringLiteral("renameat2"), error);
    linkAndUnlink(from, to, destinationPath);
}

QCoro::Task<> publishFileWithoutReplacement(QString source, QString destination) {
    auto work = [source, destination] {
        renameWithoutReplacement(source, destination);
        return true;
    };
    co_await runOnWorker(std::move(work));
}

QCoro::Task<std::optional<QString>> cloneOrLinkFileWithoutReplacement(QString source, QString target) {
    const QString sourcePath = QFileInfo(source).absoluteFilePath();
    const QString targetPath = QFileInfo(target).absoluteFilePath();
    auto work = [sourcePath, targetPath]() -> std::optional<QString> {
        if (::link(QFile::encodeName(sourcePath).constData(), QFile::encodeName(targetPath).constData()) == 0)
            return QStringLiteral("link");
        const int error = errno;
        // Only a taken target throws. Any other errno, even that of a missing source, comes back
        // as none.
        if (error == EEXIST)
            failPublication(targetPath, QStringLiteral("link"), error);
        return std::nullopt;
    };
    co_return co_await runOnWorker(std::move(work));
}

bool isCloudSyncedDirectory(const QString& folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    static const char* const variables[] = {"OneDrive", "OneDriveConsumer", "OneDriveCommercial"};
    for (const char* variable : variables) {
        const QString root = qEnvironmentVariable(variable).trimmed();
        if (root.isEmpty())
            continue;
        const QString cleanRoot = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
        // The added slash keeps "/home/u/OneDrive2" from matching the root "/home/u/OneDrive".
        if (path == cleanRoot || path.startsWith(cleanRoot + u'/'))
            return true;
    }
    return false;
}

QCoro::Task<std::optional<QString>> diskVolumeIdentity(QString path) {
    auto work = [path]() -> std::optional<QString> {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return std::nullopt;
        // Device 8, 1 gives "dev:8:1". The path itself must exist, so ask about the folder before
        // the file is created.
        return QStringLiteral("dev:%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
    };
    co_return co_await runOnWorker(std::move(work));
}

} // namespace korvel
