/*
 * Works on files through POSIX calls, so that links are told apart from plain files and copies
 * reach the disk before they are reported as done. Copies run through a descriptor wrapper, a read
 * and write loop, and a final flush that also measures the result. Failures go through one helper
 * that turns errno into a FileSystemException, while a missing file is mostly an ordinary answer.
 */
#include "features/ytdlp/data/recovery/recovery_files.h"

#include "core/utils/files/file_system_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::RecoveryFiles {

namespace {

// Reads errno, so it must be called right after the failed call, before anything else can
// overwrite the value.
[[noreturn]] void fail(const QString& message, const QString& path, const char* call) {
    throw FileSystemException(message, path, osErrorFromErrno(QString::fromLatin1(call), errno));
}

// Closes the descriptor on every way out.
class Descriptor final {
public:
    // Throws when the open fails, so a constructed Descriptor holds an open file. O_CLOEXEC keeps
    // it from leaking into child processes, and 0644 matters only when the flags create the file.
    Descriptor(const QString& path, int flags, const char* failure)
        : m_fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644)) {
        if (m_fd < 0)
            fail(QString::fromLatin1(failure), path, "open");
    }
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }
    // Explicit close for written files, since an error reported at close would be lost in the
    // destructor. The member is reset before the result is checked, so the destructor cannot close
    // the same number twice when this throws.
    void close(const QString& path) {
        const int result = ::close(m_fd);
        m_fd = -1;
        if (result != 0)
            fail(QStringLiteral("Cannot write file"), path, "close");
    }

private:
    int m_fd;
};

void stream(const Descriptor& from, const QString& source, const Descriptor& to, const QString& target) {
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(from.fd(), buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(QStringLiteral("Cannot read file"), source, "read");
        if (n == 0)
            return;
        // One write may take less than it was given. With 65536 bytes read and 40000 accepted, the
        // next round writes the remaining 25536 from offset 40000.
        ssize_t written = 0;
        while (written < n) {
            const ssize_t w = ::write(to.fd(), buffer.constData() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                fail(QStringLiteral("Cannot write file"), target, "write");
            written += w;
        }
    }
}

// Flushes first, then takes the length from the open descriptor, so the number belongs to the file
// just written even if the path has changed meanwhile. The descriptor is closed afterwards.
qint64 flushAndMeasure(Descriptor& to, const QString& target) {
    if (::fsync(to.fd()) != 0)
        fail(QStringLiteral("Cannot flush file"), target, "fsync");
    struct stat status {};
    if (::fstat(to.fd(), &status) != 0)
        fail(QStringLiteral("Cannot read file"), target, "fstat");
    to.close(target);
    return qint64(status.st_size);
}

} // namespace

bool isSafeRelativePath(const QString& path) {
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return false;
    // Cleaning resolves inner steps before the check: "a/../b" becomes "b" and passes, while
    // "a/../../b" becomes "../b" and is refused.
    const QString cleaned = QDir::cleanPath(path);
    return cleaned != QLatin1String("..") && !cleaned.startsWith(QLatin1String("../"));
}

bool samePath(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Compares text only; links are not resolved, so two paths that meet through a link count as
    // different.
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

std::optional<QByteArray> readWithin(const QString& path, qint64 maxBytes) {
    const auto size = plainFileSize(path);
    if (!size || *size < 1 || *size > maxBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // QFile does not promise a usable errno, so a fixed one is set for the exception.
        errno = EIO;
        fail(QStringLiteral("Cannot open file"), path, "open");
    }
    // Asks for one byte more than allowed to notice a file that grew after the size check: with a
    // limit of 10 and 12 bytes now present, 11 are read and the answer is none.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

qint64 copyFlushed(const QString& source, const QString& target) {
    // The source is opened first, so a missing source throws before O_TRUNC empties an existing
    // target. A failure later on leaves the partial target in place.
    const Descriptor from(source, O_RDONLY, "Cannot open file");
    Descriptor to(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, "Cannot create file");
    stream(from, source, to, target);
    return flushAndMeasure(to, target);
}

bool copyExclusive(const QString& source, const QString& target, qint64 expectedBytes) {
    std::optional<Descriptor> to;
    try {
        // O_EXCL makes the check and the creation one step. The optional lets a failed creation be
        // handled apart from a failed copy: only a file created here may be removed below.
        to.emplace(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, "Cannot create file");
    } catch (const FileSystemException&) {
        return false; // whatever stands there is left alone
    }
    bool complete = false;
    try {
        const Descriptor from(source, O_RDONLY, "Cannot open file");
        stream(from, source, *to, target);
        complete = flushAndMeasure(*to, target) == expectedBytes;
    } catch (const FileSystemException&) {
        complete = false;
    } catch (...) {
        // Other exceptions, such as running out of memory, still remove the partial file but go on
        // to the caller.
        removeQuietly(target);
        throw;
    }
    if (!complete)
        removeQuietly(target);
    return complete;
}

QList<QFileInfo> plainFiles(const QString& folder, bool recursive) {
    if (!QFileInfo(folder).isDir()) {
        // No system call has failed at this point, so errno is set by hand for the exception.
        errno = ENOENT;
        fail(QStringLiteral("Cannot list folder"), folder, "opendir");
    }
    QList<QFileInfo> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink() && info.isFile())
            files << info;
    }
    return files;
}

// Uses lstat, so a link is judged as itself and yields none, as does a folder. ENOTDIR means a
// parent in the path is not a folder, which also counts as nothing there.
std::optional<qint64> plainFileSize(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail(QStringLiteral("Cannot read file"), path, "lstat");
    }
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_size);
}

// A link counts as existing even when its target is gone. Errors other than a missing path throw,
// so false means that nothing was found there.
bool exists(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    fail(QStringLiteral("Cannot read file"), path, "lstat");
}

void remove(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        fail(QStringLiteral("Cannot delete file"), path, "unlink");
}

void removeQuietly(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace korvel::RecoveryFiles
