#pragma once

#include "core/logging/app_logger.h"
#include "features/download_runtime/domain/runtime/download_run_log.h"

#include <QString>

namespace korvel {

// The runtime log of the downloads, written to the application logger.
void logDownloads(LogLevel level, const QString& line);

// The download runs' log: the downloads' runtime log.
class DownloadsRunLog final : public DownloadRunLog {
public:
    void write(LogLevel level, const QString& line) const override { logDownloads(level, line); }
};

} // namespace korvel
