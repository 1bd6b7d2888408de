/*
 * Chooses the path of the SQLite file to open and rescues older databases on the way. The closure
 * from databaseFileOpener sets SQLite's temporary folder, asks resolveDatabaseFile for a path and
 * queues the location report to the main loop. Resolution stops at the first usable candidate, and
 * only a double-extension orphan is copied. With migration, that copy goes through
 * backupSqliteDatabase, which fills and checks a staging file before renaming it into place. A
 * failed recovery is logged rather than thrown, so the caller still gets a path to open.
 */
#include "core/database/database_file_locator.h"

#include "core/database/app_database.h"
#include "core/database/database_errors.h"
#include "core/database/sqlite_connection.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace korvel {

namespace {
// SQLite appends these to the full file name of a database in WAL mode: "a.db" has "a.db-wal" and
// "a.db-shm" beside it.
const char* const kSideSuffixes[] = {"-wal", "-shm"};

bool quickCheckPasses(SqliteConnection& db)
{
    // The argument 1 ends the check at the first problem found; a sound database answers with the
    // single row "ok".
    const SqlRows rows = db.select(QStringLiteral("PRAGMA quick_check(1)"));
    // No answer is not a pass; without this test the loop below would accept an empty result.
    if (rows.empty())
        return false;
    for (const auto& row : rows)
        if (row.at(0).toText().toLower() != QStringLiteral("ok"))
            return false;
    return true;
}

// Keeps only the pointer, so the message must outlive the exception; string literals do.
class FormatException final : public std::exception {
public:
    explicit FormatException(const char* message) : m_message(message) { }
    const char* what() const noexcept override { return m_message; }

private:
    const char* m_message;
};
} // namespace

DatabaseFileLocator::DatabaseFileLocator(AppLogger* logger)
    : m_log(logger ? *logger : appLogger())
{
}

// A zero-length file counts as no database, since SQLite can leave one behind when it opens a new
// path and writes nothing. A directory of that name does not count either.
bool DatabaseFileLocator::fileHasContent(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() && info.isFile() && info.size() > 0;
}

// The side files go with the main file because a leftover log does not belong to a database later
// created under the same name. Missing files are no error, as the results of the removals are
// ignored.
void DatabaseFileLocator::deleteDatabaseFiles(const QString& file)
{
    QFile::remove(file);
    for (const char* suffix : kSideSuffixes)
        QFile::remove(file + QLatin1String(suffix));
}

QString DatabaseFileLocator::resolveDatabaseFile(const std::optional<QString>& supportFolder, const QString& databaseName,
                                                 const std::optional<QString>& documentsFolder,
                                                 bool migrateToApplicationSupport, bool verifyLegacyHealth)
{
    const QString fileName = databaseName + QStringLiteral(".db");
    // Without migration the support folder and verifyLegacyHealth play no part: the file lives in
    // the documents folder, or in the home folder when none is given.
    if (!migrateToApplicationSupport) {
        const QString documents = documentsFolder.value_or(QDir::homePath());
        ensureDirectory(documents);
        const QString target = QDir(documents).filePath(fileName);
        recoverLegacyOrphanIfNeeded(target, databaseName);
        return target;
    }
    if (!supportFolder)
        throw DatabaseArgumentError(QStringLiteral("applicationSupportDirectory"), QStringLiteral("Must not be null"));
    ensureDirectory(*supportFolder);
    const QString target = QDir(*supportFolder).filePath(fileName);
    // A support file with content wins outright, even when a legacy file exists too.
    if (fileHasContent(target))
        return target;
    if (documentsFolder) {
        const QString legacy = QDir(*documentsFolder).filePath(fileName);
        // With verifyLegacyHealth false, as the application's opener passes it, size alone decides
        // and the legacy file is returned without being opened here.
        if (verifyLegacyHealth ? isHealthySqliteDatabase(legacy) : fileHasContent(legacy))
            return legacy;
        const QString orphan = QDir(*documentsFolder).filePath(databaseName + QStringLiteral(".db.db"));
        // The orphan gets the full check whatever the flag says, because it is about to be copied.
        // For the name "app" this looks at "app.db.db".
        if (isHealthySqliteDatabase(orphan)) {
            try {
                backupSqliteDatabase(orphan, target);
                m_log.warning(QStringLiteral("DB recovery: restored the legacy double-extension database in Application Support. The orphan remains untouched."));
                return target;
            } catch (const std::exception& e) {
                // Control falls through to the return of target, which may not exist yet; the
                // orphan is left as it was.
                m_log.error(QStringLiteral("DB orphan recovery to Application Support failed; starting from the safe destination while preserving the orphan."),
                            LogError(e), currentStackTrace());
            }
        }
    }
    return target;
}

void DatabaseFileLocator::recoverLegacyOrphanIfNeeded(const QString& target, const QString& databaseName)
{
    // Mere existence is enough to stop here, so even an empty target is left alone, unlike in the
    // support folder path.
    if (QFileInfo::exists(target))
        return;
    const QString orphan = QFileInfo(target).dir().filePath(databaseName + QStringLiteral(".db.db"));
    if (!QFileInfo::exists(orphan))
        return;
    try {
        if (!QFile::copy(orphan, target))
            throw FormatException("copying the orphan database failed");
        // Committed transactions may still sit only in the write-ahead log, so the main file alone
        // could lack the latest data.
        for (const char* suffix : kSideSuffixes)
            if (QFileInfo::exists(orphan + QLatin1String(suffix)))
                QFile::copy(orphan + QLatin1String(suffix), target + QLatin1String(suffix));
        m_log.warning(QStringLiteral("DB recovery: restored the legacy double-extension database. The orphan remains in place for safety."));
    } catch (const std::exception& e) {
        m_log.error(QStringLiteral("DB orphan recovery failed"), LogError(e), currentStackTrace());
    }
}

void DatabaseFileLocator::backupSqliteDatabase(const QString& source, const QString& destination)
{
    const QString staging = destination + QStringLiteral(".migrating");
    // Clears what an interrupted earlier attempt may have left, so that the copy starts from an
    // empty file.
    deleteDatabaseFiles(staging);
    {
        // Both connections live only in this block, so they are let go before the staging file is
        // renamed.
        auto from = SqliteConnection::open(source, SqliteConnection::Mode::readOnly);
        auto to = SqliteConnection::open(staging, SqliteConnection::Mode::readWrite);
        // SQLite records a failed init on the destination connection, which is why the error is
        // read from `to` and not from `from`.
        sqlite3_backup* backup = sqlite3_backup_init(to->handle(), "main", from->handle(), "main");
        if (!backup)
            throw SqliteException(sqlite3_extended_errcode(to->handle()), QString::fromUtf8(sqlite3_errmsg(to->handle())));
        // -1 copies all remaining pages in one step, and only SQLITE_DONE means the copy is
        // complete; a busy or locked source ends in the exception too.
        const int step = sqlite3_backup_step(backup, -1);
        // Finishing comes before the result is tested, so that the backup object is released on
        // the failure path as well.
        sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE)
            throw SqliteException(step, QString::fromUtf8(sqlite3_errstr(step)));
        // Folds the log into the main file, then leaves WAL mode. The rename below moves one file
        // only, so the staging database must be complete without side files.
        to->select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        to->select(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (!quickCheckPasses(*to))
            throw FormatException("SQLite backup failed quick_check");
    }
    // The content check happened before; a destination that gained content
    // since then is kept and the copy fails rather than replacing it.
    if (fileHasContent(destination))
        throw FormatException("SQLite backup destination is no longer empty");
    // The main file is absent or empty by now; it and any stale side files must go, because the
    // rename refuses to replace an existing file.
    deleteDatabaseFiles(destination);
    try {
        renameWithoutReplacement(staging, destination);
    } catch (const FileSystemException&) {
        throw FormatException("renaming the SQLite backup into place failed");
    }
}

// Opens read-only and treats every standard exception as unhealthy, so callers can simply move on
// to the next candidate. An absent or empty file is turned down before SQLite sees it, without a
// warning.
bool DatabaseFileLocator::isHealthySqliteDatabase(const QString& file)
{
    if (!fileHasContent(file))
        return false;
    try {
        auto db = SqliteConnection::open(file, SqliteConnection::Mode::readOnly);
        return quickCheckPasses(*db);
    } catch (const std::exception& e) {
        m_log.warning(QStringLiteral("DB path selection skipped a legacy database that could not be read."), LogError(e),
                      currentStackTrace());
        return false;
    }
}

std::function<QString()> databaseFileOpener(std::shared_ptr<const PathService> paths, QString databaseName,
                                            Environment environment, AppLogger* logger)
{
    return [paths, databaseName, environment, logger]() {
        const QString temp = ensureDirectory(paths->temporaryDirectory());
        // Process-wide and set once, before the first connection uses it.
        static bool tempDirectorySet = false;
        if (!tempDirectorySet) {
            // SQLite expects this global to hold memory from its own allocator, hence
            // sqlite3_mprintf instead of a pointer into a Qt buffer.
            sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(temp).constData());
            tempDirectorySet = true;
        }
        const std::optional<QString> documents = paths->documentsDirectory();
        const std::optional<QString> support = paths->applicationSupportDirectory();
        const QString file = DatabaseFileLocator(logger).resolveDatabaseFile(support, databaseName, documents, true, false);
        // Tags and the file sink belong to the main loop; the opener runs on the database worker.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [support, file, environment, logger] {
            DatabaseOpenObserver::reportDatabaseLocation(support, file, environment, true, logger);
        }, Qt::QueuedConnection);
        return file;
    };
}

std::unique_ptr<AppDatabase> openDatabaseConnection(std::shared_ptr<const PathService> paths, QString databaseName,
                                                    Environment environment)
{
    // The opener is handed over uncalled, so the path is not resolved in this function.
    return std::make_unique<AppDatabase>(databaseFileOpener(std::move(paths), std::move(databaseName), std::move(environment)), nullptr,
                                         std::make_shared<DatabaseOpenObserver>());
}

} // namespace korvel
