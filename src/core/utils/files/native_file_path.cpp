/*
 * Turns a decoded path into the bytes the file system holds for it, trying the plain encoding
 * first and listing folders only where that fails. The size query resolves its path the same way
 * before asking for the file's status.
 */
#include "core/utils/files/native_file_path.h"

#include <QFile>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace korvel::native_file_path {

namespace {

// Uses lstat, so a link whose target is gone still counts as an existing entry.
bool exists(const QByteArray& bytes) {
    struct stat status {};
    return ::lstat(bytes.constData(), &status) == 0;
}

// The one entry of `folder` whose decoded name is `name`; none when no
// entry, or more than one, answers to it.
std::optional<QByteArray> entryNamed(const QByteArray& folder, const QString& name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.isEmpty() ? "." : folder.constData()),
                                                      ::closedir);
    if (!listing)
        return std::nullopt;
    // An empty folder stands for the current one and adds no prefix, so a relative path stays
    // relative; "a" becomes "a/" and "/" stays as it is.
    const QByteArray prefix = folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
    std::optional<QByteArray> found;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray entryName(entry->d_name);
        if (QFile::decodeName(entryName) != name)
            continue;
        // Two names that differ only in a stray byte can decode to the same text, and picking
        // either could name the wrong file.
        if (found)
            return std::nullopt;
        found = prefix + entryName;
    }
    return found;
}

} // namespace

std::optional<QByteArray> bytesOf(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(path);
    if (exists(encoded))
        return encoded;
    // Each folder on the way may be the one whose name is not UTF-8.
    QByteArray reached = path.startsWith(QLatin1Char('/')) ? QByteArrayLiteral("/") : QByteArray();
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray direct =
            (reached.isEmpty() || reached.endsWith('/') ? reached : reached + '/') + QFile::encodeName(name);
        // Tried before listing, so only a folder level whose name does not encode back costs a
        // directory scan.
        if (exists(direct)) {
            reached = direct;
            continue;
        }
        const std::optional<QByteArray> entry = entryNamed(reached, name);
        if (!entry)
            return std::nullopt;
        reached = *entry;
    }
    return exists(reached) ? std::optional<QByteArray>(reached) : std::nullopt;
}

std::optional<qint64> regularFileSize(const QString& path) {
    const std::optional<QByteArray> bytes = bytesOf(path);
    struct stat status {};
    // Unlike the lookup, stat follows links: a link to a regular file gives the target's size, a
    // dangling one gives none.
    if (!bytes || ::stat(bytes->constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_size);
}

} // namespace korvel::native_file_path
