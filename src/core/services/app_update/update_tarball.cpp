/*
 * Unpacks a release package entry by entry through libarchive, from a reader on the package to a
 * writer on the disk. Each entry is judged by name, type and declared size before anything of it
 * is written, and a refusal is thrown as UpdatePackageRefused. The first named entry fixes the top
 * folder that the later ones must share. unpackReleaseTarball owns the destination folder: it
 * creates it, checks the program once unpacking is over, and removes the folder again on any
 * exception.
 */
#include "core/services/app_update/update_tarball.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace korvel {
namespace {

// Far above any release; a package that unpacks to more is not one of ours.
constexpr qint64 kMaxUnpackedBytes = qint64(4) << 30;
// Counts each header read, folders and skipped entries too: number 100000 is still taken, the next
// one is refused.
constexpr int kMaxEntries = 100000;

struct ReadCloser {
    void operator()(archive* handle) const { archive_read_free(handle); }
};
struct WriteCloser {
    void operator()(archive* handle) const { archive_write_free(handle); }
};

QString errorOf(archive* handle) {
    // libarchive answers null when it has recorded no error text for the handle.
    const char* text = archive_error_string(handle);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown archive error");
}

// The name's parts without "." and empty ones; none when it is absolute or
// climbs with "..".
std::optional<QStringList> relativeParts(const QString& name) {
    if (name.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList parts;
    // "top/./lib//x" gives top, lib and x. "./" gives an empty list, which is not the same as
    // none: unpack skips an entry with an empty list but refuses the package for none.
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // Refused even where the climb would end inside the folder, as in "top/a/../b".
        if (part == QLatin1String(".."))
            return std::nullopt;
        parts << part;
    }
    return parts;
}

// Whether a link at `parts` pointing at `target` stays inside the top
// folder (parts[0]) once resolved by name.
bool linkStaysInside(const QStringList& parts, const QString& target) {
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    // A relative target starts from the folder that holds the link. For top/lib/x pointing at
    // "../bin/app" the walk goes from top/lib to top, top/bin and top/bin/app, and the link is
    // accepted.
    QStringList at = parts.mid(0, parts.size() - 1);
    for (const QString& step : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("."))
            continue;
        if (step == QLatin1String("..")) {
            at.removeLast();
            // The walk may not leave the top folder even for a moment: from top/lib,
            // "../../top/bin" is refused at its second "..", although it would come back.
            if (at.isEmpty())
                return false;
            continue;
        }
        at << step;
    }
    return !at.isEmpty();
}

QString entryName(archive_entry* entry) {
    // Null means that the stored name could not be given as UTF-8; its raw bytes are then decoded
    // the way Qt decodes file names.
    const char* utf8 = archive_entry_pathname_utf8(entry);
    return utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(archive_entry_pathname(entry));
}

// One use per package: the constructor opens the archive and run consumes it to its end. Both
// handles belong to the object, so they are released when a refusal is thrown half way.
class Unpacking {
public:
    Unpacking(const QString& packagePath, const QString& into)
        : m_into(into)
        , m_reader(archive_read_new())
        , m_writer(archive_write_disk_new()) {
        // Only the formats and filters switched on here are tried, so a package of another kind is
        // refused rather than unpacked.
        archive_read_support_format_tar(m_reader.get());
        archive_read_support_format_gnutar(m_reader.get());
        archive_read_support_filter_gzip(m_reader.get());
        archive_read_support_filter_xz(m_reader.get());
        // Belt and braces: the checks below refuse these before libarchive would.
        // (The destinations are absolute paths below a canonical folder.)
        archive_write_disk_set_options(m_writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                           ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                           ARCHIVE_EXTRACT_NO_OVERWRITE);
        const QByteArray path = QFile::encodeName(packagePath);
        if (archive_read_open_filename(m_reader.get(), path.constData(), 1 << 16) != ARCHIVE_OK)
            throw UpdatePackageRefused(QStringLiteral("the package is not a tar archive: ") +
                                       errorOf(m_reader.get()));
    }

    QString run() {
        archive_entry* entry = nullptr;
        int entries = 0;
        for (;;) {
            const int status = archive_read_next_header(m_reader.get(), &entry);
            if (status == ARCHIVE_EOF)
                break;
            // libarchive codes fall with severity, so this lets warnings pass and stops at
            // ARCHIVE_FAILED and ARCHIVE_FATAL. The writer's results below are judged by the same
            // limit.
            if (status < ARCHIVE_WARN)
                throw UpdatePackageRefused(QStringLiteral("the package is damaged: ") +
                                           errorOf(m_reader.get()));
            if (++entries > kMaxEntries)
                throw UpdatePackageRefused(QStringLiteral("the package holds too many files"));
            unpack(entry);
        }
        // Also reached when the archive holds nothing but entries such as "./", which unpack skips
        // without setting m_top.
        if (m_top.isEmpty())
            throw UpdatePackageRefused(QStringLiteral("the package is empty"));
        return QDir(m_into).filePath(m_top);
    }

private:
    void unpack(archive_entry* entry) {
        const QString name = entryName(entry);
        const auto parts = relativeParts(name);
        if (!parts)
            throw UpdatePackageRefused(QStringLiteral("the package names a path outside its folder: ") +
                                       name);
        if (parts->isEmpty())
            return;
        if (m_top.isEmpty())
            m_top = parts->first();
        if (parts->first() != m_top)
            throw UpdatePackageRefused(QStringLiteral("the package has more than one top folder: ") + name);
        // A hard link is recognised by its link target and not by its file type, so it needs a
        // test of its own ahead of the type checks.
        if (archive_entry_hardlink(entry))
            throw UpdatePackageRefused(QStringLiteral("the package holds a hard link: ") + name);
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            // A link without a target becomes an empty text, which linkStaysInside refuses.
            const char* target = archive_entry_symlink(entry);
            if (!linkStaysInside(*parts, target ? QFile::decodeName(target) : QString()))
                throw UpdatePackageRefused(
                    QStringLiteral("the package holds a link that leaves its folder: ") + name);
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            throw UpdatePackageRefused(QStringLiteral("the package holds a special file: ") + name);
        }
        // The top folder's own entry is not written, so its stored mode is not applied; the writer
        // creates the folder as the parent of the first entry below it.
        if (type == AE_IFDIR && parts->size() == 1)
            return;
        // A lone "README" at the start would become m_top and pass the name check, so a file with
        // a single part is refused here.
        if (type == AE_IFREG && parts->size() == 1)
            throw UpdatePackageRefused(QStringLiteral("the package has a file outside its folder: ") + name);
        // The sum uses declared sizes and is tested before this entry is written, so an oversized
        // package stops before the file that crosses the limit. A missing size counts as 0.
        m_bytes += qMax<qint64>(0, archive_entry_size(entry));
        if (m_bytes > kMaxUnpackedBytes)
            throw UpdatePackageRefused(QStringLiteral("the package unpacks to more than its size limit"));

        // The destination is built from the cleaned parts, not from the stored name, so what was
        // checked is also what is written.
        const QByteArray destination =
            QFile::encodeName(QDir(m_into).filePath(parts->join(QLatin1Char('/'))));
        archive_entry_set_pathname(entry, destination.constData());
        // No set-id bits, nothing writable by others.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        // The writer is not given ARCHIVE_EXTRACT_OWNER, so files belong to the user who runs the
        // process. ARCHIVE_EXTRACT_PERM is not set either, and the umask may take further
        // permission bits away.
        archive_entry_set_uid(entry, 0);
        archive_entry_set_gid(entry, 0);
        if (archive_write_header(m_writer.get(), entry) < ARCHIVE_WARN)
            throw UpdatePackageRefused(QStringLiteral("the package could not be unpacked: ") +
                                       errorOf(m_writer.get()));
        if (type == AE_IFREG)
            copyData(name);
        // Closes the entry on disk; an error that shows up only at this point still refuses the
        // package.
        if (archive_write_finish_entry(m_writer.get()) < ARCHIVE_WARN)
            throw UpdatePackageRefused(QStringLiteral("the package could not be unpacked: ") +
                                       errorOf(m_writer.get()));
    }

    void copyData(const QString& name) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int status = archive_read_data_block(m_reader.get(), &block, &size, &offset);
            if (status == ARCHIVE_EOF)
                return;
            if (status < ARCHIVE_WARN)
                throw UpdatePackageRefused(QStringLiteral("the package is damaged at ") + name +
                                           QStringLiteral(": ") + errorOf(m_reader.get()));
            // The block belongs to the reader and is valid only until the next read, so it is
            // written at once. Passing the offset on keeps the gaps of a sparse file in place.
            if (archive_write_data_block(m_writer.get(), block, size, offset) < ARCHIVE_WARN)
                throw UpdatePackageRefused(QStringLiteral("the package could not be unpacked: ") +
                                           errorOf(m_writer.get()));
        }
    }

    QString m_into;
    std::unique_ptr<archive, ReadCloser> m_reader;
    std::unique_ptr<archive, WriteCloser> m_writer;
    QString m_top;
    qint64 m_bytes = 0;
};

} // namespace

UpdatePackageRefused::UpdatePackageRefused(const QString& reason)
    : std::runtime_error(reason.toStdString()) {}

QString unpackReleaseTarball(const QString& packagePath, const QString& into, const QString& program) {
    // mkdir fails when the folder already exists or its parent is missing. It stands outside the
    // try, so a folder that was there before is not deleted by the cleanup.
    if (!QDir().mkdir(into))
        throw UpdatePackageRefused(QStringLiteral("no folder to unpack the package into: ") + into);
    try {
        // Link checks of the unpacking walk the whole destination path: it
        // must name no link of its own.
        const QString top = Unpacking(packagePath, QFileInfo(into).canonicalFilePath()).run();
        // The temporary Unpacking ended with the statement above and its writer is closed, so this
        // looks at the finished tree. isFile follows links, which is why a link is ruled out
        // separately.
        const QFileInfo runnable(QDir(top).filePath(program));
        if (!runnable.isFile() || runnable.isSymLink() || !runnable.isExecutable())
            throw UpdatePackageRefused(QStringLiteral("the package holds no program at ") + program);
        return top;
    } catch (...) {
        QDir(into).removeRecursively();
        throw;
    }
}

} // namespace korvel
