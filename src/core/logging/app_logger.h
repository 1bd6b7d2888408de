#pragma once

#include "core/logging/stack_trace.h"
#include "core/platform/clock.h"

#include <QCoroTask>
#include <QFile>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace korvel {

class PathService;

enum class LogLevel { debug, info, warning, error, fatal };

// The error attached to a log event, by its text form.
class LogError {
public:
    LogError(const std::exception& error);
    LogError(const std::exception_ptr& error);
    LogError(QString text);
    LogError(const char* text);
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Removes personal data from a log text before it leaves the log file.
using LogScrubber = std::function<QString(const QString&)>;

// Formats one event into its framed block of lines.
class LogFormatter {
public:
    static QStringList format(LogLevel level, const QString& message, const std::optional<LogError>& error,
                              const std::optional<StackTrace>& stackTrace);
    // Removes colour sequences and 43-character link tokens ("c=...").
    static QString cleanLine(const QString& line);
};

// The application log. Only warnings and above are written, to a daily file
// "<brand>_<yyyy-MM-dd>.log" in the "logs" folder of the support folder.
// Any thread may log: worker pools and the database thread write through the
// same logger, so every member is read and written under one lock.
class AppLogger {
public:
    // The support folder comes from `supportFolder`, which may throw.
    AppLogger(QString brandId, std::function<QString()> supportFolder, std::shared_ptr<const Clock> clock);
    ~AppLogger();

    void debug(const QString& message, const std::optional<LogError>& error = {},
               const std::optional<StackTrace>& stackTrace = {});
    void info(const QString& message);
    void warning(const QString& message, const std::optional<LogError>& error = {},
                 const std::optional<StackTrace>& stackTrace = {});
    void error(const QString& message, const std::optional<LogError>& error = {},
               const std::optional<StackTrace>& stackTrace = {});
    void fatal(const QString& message, const std::optional<LogError>& error = {},
               const std::optional<StackTrace>& stackTrace = {});

    // The last maxLines lines of today's file, scrubbed; "" when there is none.
    QCoro::Task<QString> getRecentLogs(LogScrubber scrub, int maxLines = 200) const;
    // Deletes ".log" files of the log folder older than 7 whole days; never fails.
    QCoro::Task<> cleanOldLogs() const;

    // The file being written, empty when none could be set up.
    QString currentFilePath() const;

    // Sets where the file goes and writes the events logged so far.
    void configure(QString brandId, std::function<QString()> supportFolder, std::shared_ptr<const Clock> clock);

private:
    void log(LogLevel level, const QString& message, const std::optional<LogError>& error,
             const std::optional<StackTrace>& stackTrace);
    void setUpFileLocked();
    std::optional<QString> logFolderLocked() const;
    QString todaysFileNameLocked() const;
    std::shared_ptr<const Clock> clock() const;

    mutable std::mutex m_mutex;
    QString m_brandId;
    std::function<QString()> m_supportFolder;
    std::shared_ptr<const Clock> m_clock;
    bool m_setUpDone = false;
    std::unique_ptr<QFile> m_file;
    QByteArray m_pending;
};

// The process's logger. Until configureAppLogger runs, events are kept in
// memory and written once the file is known.
AppLogger& appLogger();
void configureAppLogger(QString brandId, std::function<QString()> supportFolder, std::shared_ptr<const Clock> clock);

} // namespace korvel
