/*
 * Passes a line to the application logger at error or warning level, and writes every other level
 * as info.
 */
#include "features/executions/domain/execution_log.h"

#include "core/logging/app_logger.h"

namespace korvel {

void logExecutionLine(LogLevel level, const QString& line) {
    if (level == LogLevel::error)
        appLogger().error(line);
    else if (level == LogLevel::warning)
        appLogger().warning(line);
    else
        appLogger().info(line);
}

} // namespace korvel
