#include "features/auto_launch/domain/auto_launch_identifier.h"

#include <QDir>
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

} // namespace korvel
