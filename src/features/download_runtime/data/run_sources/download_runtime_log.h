#pragma once

#include "core/logging/app_logger.h"

#include <QString>

namespace korvel {

// The runtime log of the downloads, written to the application logger.
void logDownloads(LogLevel level, const QString& line);

} // namespace korvel
