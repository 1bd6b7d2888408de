/*
 * Sets TMPDIR to the path service's temporary folder, replacing an earlier value; an exception
 * from the lookup becomes false, with TMPDIR untouched.
 */
#include "core/platform/private_temp_environment.h"

#include "core/platform/path_service.h"

#include <QFile>

#include <cstdlib>
#include <exception>

namespace korvel {

bool keepTemporaryFilesPrivate(const PathService& paths)
{
    QString folder;
    try {
        folder = paths.temporaryDirectory();
    } catch (const std::exception&) {
        return false;
    }
    return ::setenv("TMPDIR", QFile::encodeName(folder).constData(), 1) == 0;
}

} // namespace korvel
