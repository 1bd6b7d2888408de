/*
 * Builds the path from KORVEL_BIN_DIR, read at each call; mkpath accepts an existing folder.
 */
#include "support/screenshot_folder.h"

#include <QDir>

namespace korvel::test {

QString screenshotFolder()
{
    const QString folder = qEnvironmentVariable("KORVEL_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

} // namespace korvel::test
