/*
 * Passes each plan line on to the downloads' shared log at debug level.
 */
#include "features/download_runtime/data/run_sources/downloads_plan_log.h"

#include "features/download_runtime/data/run_sources/download_runtime_log.h"

namespace korvel {

void DownloadsPlanLog::debug(const QString& line) const {
    logDownloads(LogLevel::debug, line);
}

} // namespace korvel
