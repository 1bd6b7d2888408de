/*
 * Streams the archive's entries into a staging folder and moves the wanted files into place only
 * after the whole archive has been read and accepted. Until that last loop a failure throws with
 * the installed files untouched, and the staging folder is deleted on the way out. One running
 * byte count spans all copied entries, so many small files meet the same limit as a single large
 * one.
 */
#include "features/conversion/data/whisper_engine_archive.h"

#include "core/binaries/tool_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>

namespace korvel {

namespace {

// More than any build of the engine and its libraries inflates to.
constexpr qint64 kMaxInflatedBytes = 1024LL * 1024 * 1024;

// The dots must be a whole path part: "a/../b" is refused, "lib..so" is not.
bool climbsOut(const QString& name) {
    return name.startsWith(QLatin1Char('/')) || name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// The second library test takes versioned names such as "libx.so.1", which do not end in ".so".
bool isEngineFile(const QString& base) {
    return base == QStringLiteral("whisper-cli") || base.endsWith(QStringLiteral(".so")) ||
           base.contains(QStringLiteral(".so."));
}

[[noreturn]] void refuseInflation() {
    throw ArchiveError(QStringLiteral("Invalid archive: it inflates to more than an engine holds"));
}

// `inflated` carries over from entry to entry. With 1000 MiB already written, 24 MiB remain, so an
// entry declaring 25 MiB is refused at once. Subtracting from the limit also avoids a sum that
// could overflow on a huge declared size.
void copyEntry(archive* handle, archive_entry* entry, const QString& path, qint64& inflated) {
    // A size the archive declares is refused before anything is written.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > kMaxInflatedBytes - inflated)
        refuseInflation();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ArchiveError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
    char buffer[1 << 16];
    for (;;) {
        const la_ssize_t read = archive_read_data(handle, buffer, sizeof buffer);
        if (read == 0)
            break;
        if (read < 0)
            throw ArchiveError(QStringLiteral("Invalid archive: ") + QString::fromUtf8(archive_error_string(handle)));
        // The real bytes are counted as well, since an entry may declare no size or a wrong one;
        // the chunk that crosses the limit is not written.
        inflated += read;
        if (inflated > kMaxInflatedBytes)
            refuseInflation();
        if (file.write(buffer, read) != read)
            throw ArchiveError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
    }
}

} // namespace

void unpackWhisperEngine(const QString& archivePath, const QString& binDir) {
    QDir().mkpath(binDir);
    // Staging sits inside the target folder, which keeps the final moves on one file system.
    QTemporaryDir staging(QDir(binDir).filePath(QStringLiteral(".unpack_XXXXXX")));
    if (!staging.isValid())
        throw ArchiveError(QStringLiteral("Cannot prepare a folder to unpack into"));
    const ArchiveReader handle = openToolArchive(archivePath);
    archive_entry* entry = nullptr;
    qint64 inflated = 0;
    QStringList names;
    for (;;) {
        const int status = archive_read_next_header(handle.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // libarchive's codes fall as severity grows: a warning still leaves a usable entry, while
        // ARCHIVE_FAILED and ARCHIVE_FATAL lie below it.
        if (status < ARCHIVE_WARN)
            throw ArchiveError(QStringLiteral("Invalid archive: ") + QString::fromUtf8(archive_error_string(handle.get())));
        const char* raw = archive_entry_pathname_utf8(entry);
        // The UTF-8 form is null when the name cannot be converted; the raw bytes are then read in
        // the local encoding.
        const QString name = raw ? QString::fromUtf8(raw) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        // The name and link tests come before the filter below, so even an entry that would be
        // skipped can refuse the archive.
        if (climbsOut(name))
            throw ArchiveError(QStringLiteral("Invalid archive: the archive names a path outside its folder (%1).").arg(name));
        if (archive_entry_hardlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
            throw ArchiveError(QStringLiteral("Invalid archive: the archive holds a link entry (%1).").arg(name));
        const QString base = name.section(QLatin1Char('/'), -1);
        // Folders are dropped, so "a/libx.so" and "b/libx.so" share one name; the first is kept
        // and the later one skipped.
        if (archive_entry_filetype(entry) != AE_IFREG || !isEngineFile(base) || names.contains(base))
            continue;
        copyEntry(handle.get(), entry, QDir(staging.path()).filePath(base), inflated);
        names << base;
    }
    if (!names.contains(QStringLiteral("whisper-cli")))
        throw ArchiveError(QStringLiteral("Exception: Binary not found in archive: whisper-cli"));
    // The libraries first, so that a program never runs beside older ones.
    std::stable_partition(names.begin(), names.end(), [](const QString& n) { return n != QStringLiteral("whisper-cli"); });
    for (const QString& base : names) {
        const QString staged = QDir(staging.path()).filePath(base);
        // Permissions are set while the file is still staged, so the program is already executable
        // when it appears under its final name.
        QFile::setPermissions(staged, base == QStringLiteral("whisper-cli")
                                          ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        installFileAtomically(staged, QDir(binDir).filePath(base));
    }
}

} // namespace korvel
