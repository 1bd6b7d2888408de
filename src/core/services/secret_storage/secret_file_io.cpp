/*
 * Does the blocking file steps of the secret store: read, set aside, delete, make the folder,
 * sweep. A missing file is an ordinary answer to a read or a delete, while other failures there
 * become a `FileSystemException` that carries the system error. The sweep ignores its own
 * failures.
 */
#include "core/services/secret_storage/secret_file_io.h"

#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::secret_file_io {
namespace {

// `error` is passed in because later calls may change `errno`.
[[noreturn]] void fail(const QString& message, const QString& path, const char* call, int error) {
    throw FileSystemException(message, path, osErrorFromErrno(QString::fromLatin1(call), error));
}

} // namespace

std::optional<QByteArray> readBytes(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        fail(QStringLiteral("Cannot open file"), path, "open", errno);
    }
    QByteArray content;
    char buffer[8192];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the call before any byte came, so nothing is lost by asking again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved before `close`, which may set `errno` itself.
            const int error = errno;
            ::close(fd);
            fail(QStringLiteral("Cannot read file"), path, "read", error);
        }
        if (n == 0)
            break;
        content.append(buffer, n);
    }
    ::close(fd);
    return content;
}

void moveAside(const QString& from, const QString& to)
{
    // A name aside is never reused: a taken one fails rather than losing what it holds.
    try {
        renameWithoutReplacement(from, to);
    } catch (const FileSystemException& error) {
        // Names the step and the source file, and keeps the system error of the failed rename.
        throw FileSystemException(QStringLiteral("Cannot move the file aside"), from, error.osError());
    }
}

bool remove(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return true;
    // Already gone is not an error, so a repeated delete does not fail.
    if (errno == ENOENT)
        return false;
    fail(QStringLiteral("Cannot delete file"), path, "unlink", errno);
}

void ensureFolder(const QString& path) {
    // A folder that is already there is left as it is, mode included.
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        fail(QStringLiteral("Cannot create directory"), path, "mkdir", errno);
    ::chmod(QFile::encodeName(path).constData(), 0700);
}

void sweepTemporaries(const QString& folder) {
    // A day's grace, 86,400 s, spares a temporary file that a running write may still need.
    const QDateTime cutoff = QDateTime::currentDateTime().addSecs(-86'400);
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && entry.lastModified() < cutoff)
            ::unlink(QFile::encodeName(entry.filePath()).constData());
    }
}

} // namespace korvel::secret_file_io
