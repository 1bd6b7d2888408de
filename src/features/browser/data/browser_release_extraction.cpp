/*
 * Unpacks a zip in two passes over the same archive. The first, planEntries, reads the headers,
 * checks them and builds a list of destinations; the second opens the archive again and writes the
 * entries in the order of that list. Both passes must therefore meet the same headers in the same
 * order. Files written before a failure in the second pass stay in the target folder.
 */
#include "features/browser/data/browser_release_extraction.h"

#include "features/browser/domain/browser_archive_entry_rule.h"
#include "features/browser/domain/browser_release_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace korvel::browser {

namespace {
constexpr int kMaxEntries = 50000;
// 4 GiB, for the declared sizes of all entries together.
constexpr qint64 kMaxExpandedBytes = 4294967296LL;

// Frees the reader on every way out, including the throws during planning and writing.
struct ArchiveCloser {
    void operator()(archive* handle) const { archive_read_free(handle); }
};
using Archive = std::unique_ptr<archive, ArchiveCloser>;

struct PlannedEntry {
    QString destination;
    bool folder = false;
    qint64 size = 0;
};

Archive openZip(const QString& archivePath) {
    Archive handle(archive_read_new());
    // The seekable reader takes names, kinds and sizes from the central
    // directory, the record an extracting platform trusts too.
    archive_read_support_format_zip_seekable(handle.get());
    const QByteArray path = QFile::encodeName(archivePath);
    if (archive_read_open_filename(handle.get(), path.constData(), 1 << 16) != ARCHIVE_OK)
        throw std::runtime_error(std::string("cannot open the release archive: ") +
                                 archive_error_string(handle.get()));
    return handle;
}

[[noreturn]] void failRead(archive* handle) {
    const char* text = archive_error_string(handle);
    throw std::runtime_error(std::string("cannot read the release archive: ") +
                             (text ? text : "unknown error"));
}

// Prefers the UTF-8 form and falls back to the raw bytes in the local encoding when libarchive
// cannot give one; without either the name is empty.
QString entryName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QString::fromLocal8Bit(raw) : QString();
}

std::vector<PlannedEntry> planEntries(archive* handle, const QString& root) {
    std::vector<PlannedEntry> planned;
    QSet<QString> destinations;
    qint64 expanded = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(handle, &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Warnings are let through; libarchive's codes below ARCHIVE_WARN mean the entry or the
        // whole archive cannot be read.
        if (status < ARCHIVE_WARN)
            failRead(handle);
        // Checked before the entry is added, so 50000 entries pass and the next one throws.
        if (planned.size() >= size_t(kMaxEntries))
            throw BrowserReleaseError("browser_archive_entry_limit");
        // An undeclared size becomes -1, which is left out of the sum and makes a file entry fail
        // below.
        const qint64 size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        if (size > 0)
            expanded += size;
        if (expanded > kMaxExpandedBytes)
            throw BrowserReleaseError("browser_archive_expanded_too_large");
        const QString name = entryName(entry);
        const mode_t type = archive_entry_filetype(entry);
        const bool folder = type == AE_IFDIR;
        if ((type != AE_IFREG && !folder) || archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
            (!folder && size < 0) || !isSafeArchiveEntry(name))
            throw BrowserReleaseError("browser_archive_path_invalid");
        const QString destination = QDir::cleanPath(root + QLatin1Char('/') + normalisedEntryName(name));
        // The slash at the end of the prefix matters: with the root "/tmp/r", a path cleaned to
        // "/tmp/rx/f" would pass a bare "/tmp/r" test. Destinations are compared in lower case, so
        // "Data/a" and "data/A" count as duplicates, since they would be one file where names
        // ignore case.
        if (!destination.startsWith(root + QLatin1Char('/')) || destinations.contains(destination.toLower()))
            throw BrowserReleaseError("browser_archive_path_invalid");
        destinations.insert(destination.toLower());
        planned.push_back({destination, folder, size});
        archive_read_data_skip(handle);
    }
    return planned;
}

void writeEntry(archive* handle, const PlannedEntry& planned) {
    const QByteArray path = QFile::encodeName(planned.destination);
    // O_EXCL makes an existing file an error instead of overwriting it, and O_NOFOLLOW refuses a
    // link as the last part of the path.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + planned.destination.toStdString());
    qint64 written = 0;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(handle, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            ::close(fd);
            failRead(handle);
        }
        // A member that inflates past what the directory declared is a bomb.
        written = std::max<qint64>(written, offset + qint64(size));
        // Tested before the block is written. With 100 bytes declared, a first block of 64 is
        // written, and a second one ending at 128 throws without reaching the disk.
        if (written > planned.size) {
            ::close(fd);
            throw BrowserReleaseError("browser_archive_expanded_too_large");
        }
        const char* bytes = static_cast<const char*>(block);
        size_t left = size;
        while (left > 0) {
            // Blocks carry their own offset and may leave gaps, so each is written at its
            // position; a short write goes round the loop with the rest.
            const ssize_t done = ::pwrite(fd, bytes, left, offset);
            if (done <= 0) {
                ::close(fd);
                throw std::runtime_error("cannot write " + planned.destination.toStdString());
            }
            bytes += done;
            offset += done;
            left -= size_t(done);
        }
    }
    // Sets the length to the furthest offset seen, so a gap at the end counts too. The result of
    // close is checked because a write error can surface only there.
    if (::ftruncate(fd, written) != 0 || ::close(fd) != 0)
        throw std::runtime_error("cannot write " + planned.destination.toStdString());
    if (written != planned.size)
        throw std::runtime_error("release archive entry is shorter than declared: " +
                                 planned.destination.toStdString());
}

void makeParents(const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).path()))
        throw std::runtime_error("cannot create the folder of " + path.toStdString());
}
} // namespace

void extractValidatedZip(const QString& archivePath, const QString& targetFolder) {
    // Resolves links in the target's own path, so the prefix test in planEntries works on the real
    // location; the result is empty when the folder does not exist.
    const QString root = QFileInfo(targetFolder).canonicalFilePath();
    if (root.isEmpty())
        throw std::runtime_error("the extraction folder does not exist");
    std::vector<PlannedEntry> planned;
    {
        Archive handle = openZip(archivePath);
        planned = planEntries(handle.get(), root);
    }
    // The reader only moves forward, so going back to the first entry takes a new handle.
    Archive handle = openZip(archivePath);
    archive_entry* entry = nullptr;
    for (const PlannedEntry& next : planned) {
        // One header is read for each planned entry, folders included, which keeps the list and
        // the archive in step; libarchive skips data left unread.
        if (archive_read_next_header(handle.get(), &entry) < ARCHIVE_WARN)
            failRead(handle.get());
        if (next.folder) {
            if (!QDir().mkpath(next.destination))
                throw std::runtime_error("cannot create " + next.destination.toStdString());
            continue;
        }
        // An archive need not list a folder before the files in it, or at all.
        makeParents(next.destination);
        writeEntry(handle.get(), next);
    }
}

} // namespace korvel::browser
