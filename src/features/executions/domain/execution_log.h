#pragma once

#include "features/download_model/domain/services/runtime_log.h"

namespace korvel {

// The application log at the line's level: executions log through it.
void logExecutionLine(LogLevel level, const QString& line);

} // namespace korvel
