/*
 * Pulls one file out of a zip or tar archive with libarchive, and puts new files in the place of
 * installed ones. extractArchiveEntry() opens the archive, walks its headers in order and lets
 * writeArchiveEntryData() copy the first entry that fits. Installing is a separate step on
 * finished files: an old file is renamed to its backup name, the new one takes its place, and a
 * failure puts the backup back. Archive trouble is thrown as ArchiveError and failed writes or
 * renames as plain std::runtime_error, so a handler that tells them apart must catch ArchiveError
 * first.
 */
#include "core/binaries/tool_archive.h"

#include "core/binaries/tools_folder.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"

#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace korvel {

namespace {
QString archiveErrorText(archive* handle)
{
    const char* text = archive_error_string(handle);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown archive error");
}

// Both separators count, so "a\..\b" is refused like "a/../b". Since whole parts are compared, a
// name such as "a..b" passes.
bool climbsOut(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return true;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

QString baseName(const QString& name)
{
    const QString normalised = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normalised.section(QLatin1Char('/'), -1);
}

// For the wanted name "bin/tool", "pkg/bin/tool" fits by its ending and "other/tool" by its base
// name alone.
bool matches(const QString& name, const QString& wanted)
{
    return name == wanted || name.endsWith(QLatin1Char('/') + wanted) || name.endsWith(QLatin1Char('\\') + wanted)
        || baseName(name) == baseName(wanted);
}

} // namespace

void writeArchiveEntryData(archive* handle, const QString& outputPath)
{
    QFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("Cannot write " + outputPath + ": " + output.errorString()).toStdString());
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(handle, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        // libarchive's codes fall with severity: a warning still delivers its block, while
        // ARCHIVE_FAILED and ARCHIVE_FATAL lie below ARCHIVE_WARN and end the copy.
        if (status < ARCHIVE_WARN)
            throw ArchiveError(QStringLiteral("Invalid archive: ") + archiveErrorText(handle));
        // A sparse entry skips its holes: after 4096 bytes written, the next block may carry
        // offset 8192. Without the seek it would land too early and shift the rest of the file.
        if (output.pos() != offset && !output.seek(offset))
            throw std::runtime_error(("Cannot write " + outputPath).toStdString());
        if (output.write(static_cast<const char*>(block), static_cast<qint64>(size)) != static_cast<qint64>(size))
            throw std::runtime_error(("Cannot write " + outputPath + ": " + output.errorString()).toStdString());
    }
    // QFile buffers writes, so a full disk may show up here for the first time; closing in the
    // destructor would not report it.
    if (!output.flush())
        throw std::runtime_error(("Cannot write " + outputPath + ": " + output.errorString()).toStdString());
}

ArchiveError::ArchiveError(const QString& text)
    : std::runtime_error(text.toStdString())
{
}

// The endings are tested before the looser zip marks, so "/zip/tool.tar.xz" gives ".tar.xz", while
// "/download/zip" gives ".zip" without any ending. An empty result means no known kind.
QString archiveExtensionOf(const QString& url)
{
    const QString lower = url.toLower();
    if (lower.endsWith(QLatin1String(".tar.xz")))
        return QStringLiteral(".tar.xz");
    if (lower.endsWith(QLatin1String(".tar.gz")))
        return QStringLiteral(".tar.gz");
    if (lower.endsWith(QLatin1String(".tgz")))
        return QStringLiteral(".tgz");
    if (lower.endsWith(QLatin1String(".zip")) || lower.contains(QLatin1String("/zip"))
        || lower.contains(QLatin1String("zip=")))
        return QStringLiteral(".zip");
    return {};
}

void ArchiveReaderCloser::operator()(archive* handle) const
{
    archive_read_free(handle);
}

ArchiveReader openToolArchive(const QString& archivePath)
{
    ArchiveReader handle(archive_read_new());
    archive_read_support_format_zip(handle.get());
    archive_read_support_format_tar(handle.get());
    archive_read_support_format_gnutar(handle.get());
    archive_read_support_filter_xz(handle.get());
    archive_read_support_filter_gzip(handle.get());
    const QByteArray path = QFile::encodeName(archivePath);
    // Anything but ARCHIVE_OK fails here, so a file that cannot be opened gets the same message as
    // an unknown format. The handle frees the reader when this throws.
    if (archive_read_open_filename(handle.get(), path.constData(), 1 << 16) != ARCHIVE_OK)
        throw ArchiveError(QStringLiteral("Unsupported operation: Unable to detect archive format"));
    return handle;
}

void extractArchiveEntry(const QString& archivePath, const QString& outputPath, const QString& entryName)
{
    ArchiveReader handle = openToolArchive(archivePath);

    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(handle.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            if (archive_file_count(handle.get()) == 0)
                throw ArchiveError(QStringLiteral("Unsupported operation: Unable to detect archive format"));
            throw ArchiveError(QStringLiteral("Invalid archive: ") + archiveErrorText(handle.get()));
        }
        const char* rawName = archive_entry_pathname_utf8(entry);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        // These checks come before the name test, so a bad entry ahead of the wanted one stops the
        // extraction too. Entry names never become output paths; the caller picks the path.
        if (climbsOut(name))
            throw ArchiveError(QStringLiteral("Invalid archive: the archive names a path outside its folder (%1).").arg(name));
        // A hard link can carry the type of a regular file, so the file type alone would not
        // reveal it.
        if (archive_entry_hardlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
            throw ArchiveError(QStringLiteral("Invalid archive: the archive holds a link entry (%1).").arg(name));
        if (archive_entry_filetype(entry) != AE_IFREG || !matches(name, entryName))
            continue;
        writeArchiveEntryData(handle.get(), outputPath);
        return;
    }
    throw ArchiveError(QStringLiteral("Exception: Binary not found in archive: ") + entryName);
}

// The old file is moved aside before the new one takes its name, so neither
// rename has anything to replace; one that would is a race and fails.
void renameOver(const QString& from, const QString& to)
{
    try {
        renameWithoutReplacement(from, to);
    } catch (const FileSystemException& error) {
        throw std::runtime_error(QStringLiteral("Cannot rename %1 to %2: %3 (errno = %4)")
                                     .arg(from, to, error.osError().message)
                                     .arg(error.osError().code)
                                     .toStdString());
    }
}

void installFileAtomically(const QString& source, const QString& finalPath)
{
    const QString aside = ToolFiles::replaceBackup(finalPath);
    bool moved = false;
    try {
        // A backup left by an earlier run must go first, because renameOver() refuses a name that
        // is taken.
        QFile::remove(aside);
        if (QFileInfo::exists(finalPath)) {
            renameOver(finalPath, aside);
            moved = true;
        }
        renameOver(source, finalPath);
        if (moved)
            QFile::remove(aside);
    } catch (...) {
        // If the second rename failed, the final name is free and the old file returns to it. A
        // file that appeared there meanwhile is left alone. The result of this rename is ignored
        // so that the caller gets the first error.
        if (!QFileInfo::exists(finalPath) && moved && QFileInfo::exists(aside))
            std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(finalPath).constData());
        throw;
    }
}

void installPairAtomically(const QString& pendingFirst, const QString& pendingSecond, const QString& finalFirst,
                           const QString& finalSecond)
{
    struct Target {
        QString pending;
        QString final;
        bool moved = false;
        bool installed = false;
    };
    // The flags record how far each target got, which tells the rollback what to undo.
    Target targets[] = {{pendingFirst, finalFirst}, {pendingSecond, finalSecond}};
    try {
        for (Target& target : targets) {
            QFile::remove(ToolFiles::replaceBackup(target.final));
            if (QFileInfo::exists(target.final)) {
                renameOver(target.final, ToolFiles::replaceBackup(target.final));
                target.moved = true;
            }
        }
        // New files move in after both old ones are aside, and the backups stay until both are in
        // place, so a failure at either rename can still restore the old pair.
        for (Target& target : targets) {
            renameOver(target.pending, target.final);
            target.installed = true;
        }
        for (Target& target : targets)
            QFile::remove(ToolFiles::replaceBackup(target.final));
    } catch (...) {
        for (Target& target : targets) {
            // Say the second install fails: the first target's new file is deleted and its backup
            // returns, and the second gets its backup back as well. A target with neither flag set
            // still has its old file, if any, and must not be touched.
            if (target.installed || target.moved)
                QFile::remove(target.final);
            if (target.moved && QFileInfo::exists(ToolFiles::replaceBackup(target.final)))
                std::rename(QFile::encodeName(ToolFiles::replaceBackup(target.final)).constData(),
                            QFile::encodeName(target.final).constData());
        }
        throw;
    }
}

} // namespace korvel
