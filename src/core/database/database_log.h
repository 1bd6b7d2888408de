#pragma once

#include "core/logging/app_logger.h"

#include <functional>
#include <optional>

namespace korvel {

// Logs for code that runs on the database worker: the application logger is
// used from the main thread only, so events are handed over to it there.
class DatabaseLog final {
public:
    explicit DatabaseLog(AppLogger& logger)
        : m_logger(logger)
    {
    }

    void info(const QString& message);
    void warning(const QString& message, const std::optional<LogError>& error = {}, const std::optional<StackTrace>& stack = {});
    void error(const QString& message, const std::optional<LogError>& error = {}, const std::optional<StackTrace>& stack = {});

private:
    void onMainThread(std::function<void()> log);
    AppLogger& m_logger;
};

} // namespace korvel
