#pragma once

#include "core/database/database_log.h"
#include "core/database/database_open_observer.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class AppLogger;
class PathService;

// Finds the database file: the support folder's file when it has content,
// else an older installation's file in the documents folder (used in place),
// else a legacy "<name>.db.db" orphan copied into the support folder. Never
// deletes or overwrites a database that has content.
class DatabaseFileLocator final {
public:
    explicit DatabaseFileLocator(AppLogger* logger = nullptr);

    QString resolveDatabaseFile(const std::optional<QString>& supportFolder, const QString& databaseName,
                                const std::optional<QString>& documentsFolder, bool migrateToApplicationSupport,
                                bool verifyLegacyHealth);
    void recoverLegacyOrphanIfNeeded(const QString& target, const QString& databaseName);
    // Copies page by page through "<destination>.migrating"; throws on failure.
    void backupSqliteDatabase(const QString& source, const QString& destination);
    bool isHealthySqliteDatabase(const QString& file);
    static bool fileHasContent(const QString& file);
    static void deleteDatabaseFiles(const QString& file);

private:
    DatabaseLog m_log;
};

// The opener of the application database: sets SQLite's temporary folder,
// resolves the file and reports its location (on the main loop).
std::function<QString()> databaseFileOpener(std::shared_ptr<const PathService> paths, QString databaseName,
                                            Environment environment, AppLogger* logger = nullptr);

class AppDatabase;

// The application database of the process: the brand's file under the
// support folder of `paths`, opened lazily with the open diagnostics attached.
std::unique_ptr<AppDatabase> openDatabaseConnection(std::shared_ptr<const PathService> paths, QString databaseName,
                                                    Environment environment);

} // namespace korvel
