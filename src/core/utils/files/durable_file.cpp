/*
 * Builds a file under a temporary name, flushes it, and only then gives it the target name, so a
 * reader of the target does not meet a half-written file. A DurableFileWriter goes through
 * construction, any number of appends and one commit; Temporary owns the descriptor and the name
 * in between and removes what was not handed over. Failed system calls surface as
 * FileSystemException with the errno value, except in the folder sync that follows a rename or
 * link.
 */
#include "core/utils/files/durable_file.h"

#include "core/utils/files/file_system_exception.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

// Takes the error number as an argument so that a caller can save errno before clean-up calls
// overwrite it.
[[noreturn]] void fail(const QString& message, const QString& path, const char* call, int error)
{
    throw FileSystemException(message, path, osErrorFromErrno(QString::fromLatin1(call), error));
}

} // namespace

// Removes the temporary on every way out unless it was handed over.
class DurableFileWriter::Temporary final {
public:
    // The default name sits beside the target and so normally on the same file system, which
    // rename and link require.
    Temporary(const QString& target, const std::optional<QString>& stagingPath)
        : m_name(stagingPath ? QFile::encodeName(*stagingPath) : QFile::encodeName(target) + ".XXXXXX.tmp")
    {
        // O_EXCL refuses a staging path that already exists. mkostemps replaces the six X's inside
        // m_name itself, so it then holds the real name; the 4 is the length of ".tmp".
        m_fd = stagingPath ? ::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                           : ::mkostemps(m_name.data(), 4, O_CLOEXEC);
        if (m_fd < 0) {
            const int error = errno;
            m_name.clear(); // never remove a staging file somebody else made
            fail(QStringLiteral("Cannot create file"), target, "open", error);
        }
    }
    ~Temporary()
    {
        closeFile();
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return m_fd; }
    const QByteArray& name() const { return m_name; }
    int closeFile()
    {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        // Cleared even when close fails, so the destructor cannot close a number that another
        // thread may have been given since.
        m_fd = -1;
        return result;
    }
    // For use after a rename, when the temporary name no longer exists. After a link it still
    // does, as a second name of the same file, and the destructor has to remove it.
    void handedOver() { m_name.clear(); }

private:
    QByteArray m_name;
    int m_fd = -1;
};

namespace {

// A write may take fewer bytes than asked: if 4 of 10 are accepted, the next call starts at offset
// 4 with 6 left. An interrupted call is repeated, and empty input makes no call.
void writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(QStringLiteral("Cannot write file"), path, "write", errno);
        written += n;
    }
}

// Flushes the folder entry so that the new name survives a crash. Errors are ignored because the
// file is already in place by then.
void syncFolderOf(const QString& path)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    ::fsync(dir);
    ::close(dir);
}

} // namespace

DurableFileWriter::DurableFileWriter(QString path, DurableWriteOptions options)
    : m_path(std::move(path))
    , m_options(std::move(options))
    , m_temporary(std::make_unique<Temporary>(m_path, m_options.stagingPath))
{
    // The temporary starts as 0600. The umask is not read: reading it means
    // setting it, which races with every other thread that creates files.
    if (::fchmod(m_temporary->fd(), mode_t(m_options.mode)) != 0)
        fail(QStringLiteral("Cannot create file"), m_path, "fchmod", errno);
}

// Defined here because unique_ptr needs the complete Temporary to delete it. A writer destroyed
// without commit() removes its temporary and leaves the target alone.
DurableFileWriter::~DurableFileWriter() = default;

void DurableFileWriter::append(const QByteArray& bytes)
{
    if (!m_temporary)
        fail(QStringLiteral("Cannot write file"), m_path, "write", EBADF);
    try {
        writeAll(m_temporary->fd(), bytes, m_path);
    } catch (...) {
        // The file may now end in the middle of the bytes. Dropping it makes later append() and
        // commit() calls fail with EBADF, so the partial content cannot be published.
        m_temporary.reset();
        throw;
    }
}

void DurableFileWriter::commit()
{
    if (!m_temporary)
        fail(QStringLiteral("Cannot write file"), m_path, "write", EBADF);
    // The temporary goes on every way out: renamed, linked or removed.
    const std::unique_ptr<Temporary> temporary = std::move(m_temporary);
    // Must precede the rename or link; otherwise a crash could leave the target name on a file
    // whose data never reached the disk.
    if (::fsync(temporary->fd()) != 0)
        fail(QStringLiteral("Cannot flush file"), m_path, "fsync", errno);
    // Checked because some file systems report a failed write only at close.
    if (temporary->closeFile() != 0)
        fail(QStringLiteral("Cannot write file"), m_path, "close", errno);

    const QByteArray target = QFile::encodeName(m_path);
    // rename replaces an existing target in one step, while link fails with EEXIST when the target
    // exists, which gives create-only behaviour without a separate check.
    if (m_options.replaceExisting) {
        if (::rename(temporary->name().constData(), target.constData()) != 0)
            fail(QStringLiteral("Cannot replace file"), m_path, "rename", errno);
        temporary->handedOver();
    } else if (::link(temporary->name().constData(), target.constData()) != 0) {
        // The temporary goes with its guard; the target keeps whatever it holds.
        fail(QStringLiteral("Cannot create file"), m_path, "link", errno);
    }
    syncFolderOf(m_path);
}

void writeFileDurably(const QString& path, const QByteArray& bytes, DurableWriteOptions options)
{
    DurableFileWriter writer(path, std::move(options));
    writer.append(bytes);
    writer.commit();
}

// Flushes only the folder of `to`; the content of `from` is not synced here, so the caller must
// have done that already.
void renameFileDurably(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("Cannot replace file"), to, "rename", errno);
    syncFolderOf(to);
}

// Unlike syncFolderOf(), this reports failure, for callers that depend on the folder being
// flushed.
void syncFolderDurably(const QString& folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail(QStringLiteral("Cannot open folder"), folder, "open", errno);
    const int synced = ::fsync(dir);
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(dir);
    if (synced != 0)
        fail(QStringLiteral("Cannot flush folder"), folder, "fsync", error);
}

} // namespace korvel
