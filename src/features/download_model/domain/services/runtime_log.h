#pragma once

#include "core/logging/app_logger.h"

#include <QString>
#include <functional>

namespace korvel {

// Where the runtime policies write their log lines; the application binds it
// to the logger, tests collect the lines.
using RuntimeLog = std::function<void(LogLevel level, const QString& line)>;

} // namespace korvel
