/*
 * Creates, names into and deletes the scratch folders of a media job.
 */
#include "features/media_output/data/work_folders.h"

#include "core/utils/files/file_system_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>

namespace korvel {

QString createWorkFolder(const QString& parent, const QString& prefix) {
    // mkdtemp writes the chosen characters over the X's, so it needs a writable buffer, which then
    // holds the result.
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data())) {
        // errno is saved before the calls below can change it.
        const int error = errno;
        throw FileSystemException(QStringLiteral("Could not create a work folder"),
                                  QFile::decodeName(pattern),
                                  osErrorFromErrno(QStringLiteral("mkdtemp"), error));
    }
    return QFile::decodeName(pattern);
}

QString packagedOutputPath(const QString& scratch, const QString& firstInput, const QString& container) {
    return QDir(scratch).filePath(QFileInfo(firstInput).completeBaseName() + QLatin1Char('.') + container);
}

bool removeWorkFolder(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links, so a dangling link needs the second test to be removed as well.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

} // namespace korvel
