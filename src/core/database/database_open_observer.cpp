/*
 * Turns database failures into fault signals and diagnostic tags. openFailed and queryFailed
 * forward each error to the fault signal, and the first failed open also classifies the state of
 * the file through describeFailure. Tags and file reports leave through two process-wide sinks
 * shared by all observers, which is why reportDatabaseLocation needs no instance. Exceptions from
 * the sinks are swallowed, so diagnostics cannot make an open fail.
 */
#include "core/database/database_open_observer.h"

#include "core/database/sqlite_fault_signal.h"
#include "core/logging/app_logger.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace korvel {

namespace {
// A function-local static is built at first use, so setting the sink does not depend on the order
// of static initialisation. It is an empty function until then, so callers test it before the
// call.
DatabaseOpenObserver::TagSink& tagSink()
{
    static DatabaseOpenObserver::TagSink sink;
    return sink;
}

DatabaseOpenObserver::FileSink& fileSink()
{
    static DatabaseOpenObserver::FileSink sink;
    return sink;
}

// Windows path rules: either separator, no letter case.
QString windowsKey(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The size test keeps a lone "/" intact. "C:\Users\Me\" ends up as "c:/users/me".
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    return path.toLower();
}
} // namespace

// A null fault signal or logger selects the process-wide one; both are kept as plain pointers and
// must outlive the observer.
DatabaseOpenObserver::DatabaseOpenObserver(WriteProbe writeProbe, SqliteFaultSignal* faults, AppLogger* logger)
    : m_writeProbe(std::move(writeProbe))
    , m_faults(faults ? faults : &SqliteFaultSignal::instance())
    , m_logger(logger ? logger : &appLogger())
{
}

void DatabaseOpenObserver::setTagSink(TagSink sink) { tagSink() = std::move(sink); }
void DatabaseOpenObserver::setFileSink(FileSink sink) { fileSink() = std::move(sink); }

void DatabaseOpenObserver::tag(const QString& name, const QString& value)
{
    try {
        if (tagSink())
            tagSink()(name, value);
    } catch (...) {
        // Diagnostics never fail their caller.
    }
}

void DatabaseOpenObserver::openFailed(const std::exception_ptr& error)
{
    m_faults->observe(error, QStringLiteral("app"), QStringLiteral("open"));
    // Later failures still reach the fault signal, but the probe, its tags and the warning happen
    // once per observer.
    if (m_failureDescribed)
        return;
    m_failureDescribed = true;
    describeFailure();
}

void DatabaseOpenObserver::queryFailed(const std::exception_ptr& error)
{
    m_faults->observe(error, QStringLiteral("app"), QStringLiteral("query"));
}

void DatabaseOpenObserver::describeFailure()
{
    // The cases are ordered: without a path there is nothing to look up, and an absent file is
    // reported as missing rather than as denied. A probe result of 13 gives "denied:13".
    try {
        tag(QStringLiteral("db_open_failed"), QStringLiteral("true"));
        QString probe;
        if (!m_databaseFile)
            probe = QStringLiteral("unresolved");
        else if (!QFileInfo::exists(*m_databaseFile))
            probe = QStringLiteral("missing");
        else if (const auto code = m_writeProbe(*m_databaseFile))
            probe = QStringLiteral("denied:") + QString::number(*code);
        else
            probe = QStringLiteral("writable");
        tag(QStringLiteral("db_write_probe"), probe);
        m_logger->warning(QStringLiteral("Database open failed; write probe: ") + probe);
    } catch (...) {
    }
}

std::optional<int> DatabaseOpenObserver::probeWriteAccess(const QString& file)
{
    // Without O_CREAT the probe cannot create the file, and since nothing is written the content
    // stays as it is.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return errno ? errno : -1;
    ::close(fd);
    return std::nullopt;
}

bool DatabaseOpenObserver::isWithinOneDrive(const QString& path, const Environment& environment)
{
    const QString target = windowsKey(path);
    for (const char* name : {"OneDrive", "OneDriveConsumer", "OneDriveCommercial"}) {
        const QString folder = environment.value(QLatin1String(name)).trimmed();
        // An unset variable must be skipped: its empty value plus "/" would match every path that
        // starts with a slash.
        if (folder.isEmpty())
            continue;
        // The added separator keeps "C:/OneDrive2/a.db" from counting as inside "C:/OneDrive".
        if (target.startsWith(windowsKey(folder) + QLatin1Char('/')))
            return true;
    }
    return false;
}

void DatabaseOpenObserver::reportDatabaseLocation(const std::optional<QString>& supportFolder, const QString& file,
                                                  const Environment& environment, bool checkOneDrive, AppLogger* logger)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    // Compares absolute paths as text, without resolving symbolic links. With no support folder
    // the location is reported as documents.
    const bool inSupport = supportFolder
        && absolute.startsWith(QDir(*supportFolder).absolutePath() + QLatin1Char('/'));
    const QString location = inSupport ? QStringLiteral("application_support") : QStringLiteral("documents");
    tag(QStringLiteral("db_location"), location);
    (logger ? *logger : appLogger()).info(QStringLiteral("Database location: ") + location);
    // A throwing file sink is ignored here so that the OneDrive tag below is still set.
    try {
        if (fileSink())
            fileSink()(file);
    } catch (...) {
    }
    if (checkOneDrive && !inSupport)
        tag(QStringLiteral("db_documents_onedrive"), isWithinOneDrive(absolute, environment) ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace korvel
