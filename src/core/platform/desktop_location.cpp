/*
 * Takes the desktop path from Qt and returns it cleaned once it proves to be an existing folder.
 */
#include "core/platform/desktop_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvel {

std::optional<QString> desktopLocation()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        return std::nullopt;
    const QFileInfo info(desktop);
    if (!info.isDir())
        return std::nullopt;
    // Both sides are canonical, so a desktop that links to home counts as home.
    if (QDir(info.canonicalFilePath()) == QDir(QFileInfo(QDir::homePath()).canonicalFilePath()))
        return std::nullopt;
    return QDir::cleanPath(desktop);
}

} // namespace korvel
