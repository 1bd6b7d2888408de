#pragma once

#include "core/logging/app_logger.h"

#include <QString>

namespace korvel {

// Where the download runs write their log lines.
class DownloadRunLog {
public:
    virtual ~DownloadRunLog() = default;
    virtual void write(LogLevel level, const QString& line) const = 0;
};

} // namespace korvel
