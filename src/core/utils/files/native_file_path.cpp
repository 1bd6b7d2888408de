#include "core/utils/files/native_file_path.h"

#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace korvel::native_file_path {

namespace {

bool exists(const QByteArray& bytes) {
    struct stat status {};
    return ::lstat(bytes.constData(), &status) == 0;
}

} // namespace

std::optional<QByteArray> bytesOf(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(path);
    if (exists(encoded))
        return encoded;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QByteArray folder = QFile::encodeName(info.path());
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.constData()), ::closedir);
    if (name.isEmpty() || !listing)
        return std::nullopt;
    std::optional<QByteArray> found;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray entryName(entry->d_name);
        if (QFile::decodeName(entryName) != name)
            continue;
        if (found)
            return std::nullopt;
        found = folder + (folder.endsWith('/') ? QByteArray() : QByteArrayLiteral("/")) + entryName;
    }
    return found;
}

std::optional<qint64> regularFileSize(const QString& path) {
    const std::optional<QByteArray> bytes = bytesOf(path);
    struct stat status {};
    if (!bytes || ::stat(bytes->constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_size);
}

} // namespace korvel::native_file_path
