#include "features/auto_launch/domain/auto_launch_identifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace korvel {

QString safeAutoLaunchIdentifier(const QString& appIdentifier)
{
    QString safe = appIdentifier.trimmed();
    for (QChar& c : safe) {
        const bool kept = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'.' || c == u'_' || c == u'-';
        if (!kept)
            c = u'-';
    }
    if (safe.isEmpty())
        throw std::invalid_argument("appIdentifier: must not be empty");
    return safe;
}

QString absoluteAutoLaunchPath(const QString& appPath)
{
    const QString path = appPath.trimmed();
    if (path.isEmpty() || QDir::isRelativePath(path))
        throw std::invalid_argument("appPath: must be absolute");
    return path;
}

bool removeAutoLaunchFile(const QString& path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw std::runtime_error(("Could not remove " + path + ": " + file.errorString()).toStdString());
    return !QFileInfo::exists(path);
}

} // namespace korvel
