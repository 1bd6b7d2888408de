#pragma once

#include <QHash>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace korvel {

class AppLogger;
class SqliteFaultSignal;

using Environment = QHash<QString, QString>;

// Reports open and query failures of the application database as SQLite
// faults and, on the first failed open, probes whether the file can be
// written, publishing the results as diagnostic tags. Runs on the main loop.
class DatabaseOpenObserver final {
public:
    using WriteProbe = std::function<std::optional<int>(const QString& file)>;
    using TagSink = std::function<void(const QString& tag, const QString& value)>;
    using FileSink = std::function<void(const QString& file)>;

    explicit DatabaseOpenObserver(WriteProbe writeProbe = probeWriteAccess, SqliteFaultSignal* faults = nullptr,
                                  AppLogger* logger = nullptr);

    // Process-wide hooks, no-ops until start-up sets them.
    static void setTagSink(TagSink sink);
    static void setFileSink(FileSink sink);

    void setDatabaseFile(const QString& file) { m_databaseFile = file; }
    void openSucceeded() { m_opened = true; }
    void openFailed(const std::exception_ptr& error);
    void queryFailed(const std::exception_ptr& error);
    bool opened() const { return m_opened; }

    // Location tag, log line, file sink and (for a documents location) the OneDrive tag.
    static void reportDatabaseLocation(const std::optional<QString>& supportFolder, const QString& file,
                                       const Environment& environment, bool checkOneDrive, AppLogger* logger = nullptr);
    static bool isWithinOneDrive(const QString& path, const Environment& environment);
    // None when the file opens for appending, else the system's error code (-1 when unknown).
    static std::optional<int> probeWriteAccess(const QString& file);

private:
    static void tag(const QString& name, const QString& value);
    void describeFailure();

    WriteProbe m_writeProbe;
    SqliteFaultSignal* m_faults;
    AppLogger* m_logger;
    std::optional<QString> m_databaseFile;
    bool m_opened = false;
    bool m_failureDescribed = false;
};

} // namespace korvel
