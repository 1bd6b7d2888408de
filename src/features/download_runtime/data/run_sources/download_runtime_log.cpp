/*
 * Hands a line to the application logger's method for its level; a level other than debug, info or
 * warning is written as an error.
 */
#include "features/download_runtime/data/run_sources/download_runtime_log.h"

namespace korvel {

void logDownloads(LogLevel level, const QString& line) {
    switch (level) {
    case LogLevel::debug:
        appLogger().debug(line);
        break;
    case LogLevel::info:
        appLogger().info(line);
        break;
    case LogLevel::warning:
        appLogger().warning(line);
        break;
    default:
        appLogger().error(line);
        break;
    }
}

} // namespace korvel
