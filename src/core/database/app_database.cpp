#include "core/database/app_database.h"

#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/database/database_log.h"
#include "core/database/database_open_observer.h"
#include "core/database/database_session.h"
#include "core/database/schema_manager.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/utils/files/file_publication.h"

#include <QDateTime>
#include <QFileInfo>

#include <sqlite3.h>

namespace korvel {

AppDatabase::AppDatabase(std::function<QString()> resolveFile, std::shared_ptr<const Clock> clock,
                         std::shared_ptr<DatabaseOpenObserver> observer, AppLogger* logger)
    : m_resolveFile(std::move(resolveFile))
    , m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
    , m_observer(std::move(observer))
    , m_logger(logger ? logger : &appLogger())
{
}

AppDatabase::AppDatabase(const QString& filePath, std::chrono::milliseconds busyTimeout)
    : AppDatabase([filePath] { return filePath; }, nullptr)
{
    m_busyTimeout = busyTimeout;
}

AppDatabase::~AppDatabase() { shutDown(); }

void AppDatabase::shutDown()
{
    const bool queued = m_worker.post([this] { closeConnection(); });
    Q_UNUSED(queued);
    m_worker.stop();
}

QCoro::Task<> AppDatabase::close()
{
    co_await m_worker.call([this] { closeConnection(); });
}

void AppDatabase::closeConnection()
{
    m_session.reset();
    m_connection.reset();
    m_closed = true;
}

void AppDatabase::ensureOpen()
{
    if (m_closed)
        throw DatabaseStateError(QStringLiteral("database_closed"));
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);
    if (m_connection)
        return;
    const Caught<void> opened = runCatchingSync([this] { openNow(); });
    if (opened.isFailure()) {
        const std::exception_ptr error = opened.exceptionOrNull();
        // A failed open is final for the process, except while another
        // process holds the file: the next statement tries again.
        if (!isTransientOpenFailure(error))
            m_openFailure = error;
        m_session.reset();
        m_connection.reset();
        if (m_observer) {
            QMetaObject::invokeMethod(this, [observer = m_observer, error] { observer->openFailed(error); },
                                      Qt::QueuedConnection);
        }
        std::rethrow_exception(error);
    }
    if (m_observer)
        QMetaObject::invokeMethod(this, [observer = m_observer] { observer->openSucceeded(); }, Qt::QueuedConnection);
}

namespace {
std::optional<int> damageCode(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SqliteException& e) {
        if (e.primaryCode() == SQLITE_NOTADB || e.primaryCode() == SQLITE_CORRUPT)
            return e.primaryCode();
    } catch (...) {
    }
    return std::nullopt;
}
} // namespace

QCoro::Task<std::optional<DatabaseDamage>> AppDatabase::checkOpen()
{
    co_return co_await m_worker.call([this]() -> std::optional<DatabaseDamage> {
        try {
            ensureOpen();
        } catch (...) {
            if (const auto code = damageCode(std::current_exception()))
                return DatabaseDamage{m_file.value_or(QString()), *code};
        }
        return std::nullopt;
    });
}

QCoro::Task<QString> AppDatabase::setAsideAndStartFresh()
{
    co_return co_await m_worker.call([this]() -> QString {
        if (!m_openFailure || !damageCode(m_openFailure) || !m_file)
            throw DatabaseStateError(QStringLiteral("database_not_damaged"));
        const QString file = *m_file;
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString kept = file + QStringLiteral(".damaged-") + stamp;
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = file + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
        renameWithoutReplacement(file, kept);
        // A journal belongs to the file it was written for; it goes with it.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (QFileInfo::exists(file + QLatin1String(suffix)))
                renameWithoutReplacement(file + QLatin1String(suffix), kept + QLatin1String(suffix));
        }
        m_openFailure = nullptr;
        ensureOpen();
        // Every watch met the failed open; each reads the new database once.
        QMetaObject::invokeMethod(this, [this] { refreshEveryWatch(); }, Qt::QueuedConnection);
        return kept;
    });
}

bool AppDatabase::isTransientOpenFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SqliteException& e) {
        return e.primaryCode() == SQLITE_BUSY || e.primaryCode() == SQLITE_LOCKED;
    } catch (...) {
        return false;
    }
}

void AppDatabase::openNow()
{
    // The file is located (and perhaps restored) once, even when the open is retried.
    if (!m_file)
        m_file = m_resolveFile();
    const QString file = *m_file;
    if (m_observer) {
        QMetaObject::invokeMethod(this, [observer = m_observer, file] { observer->setDatabaseFile(file); }, Qt::QueuedConnection);
    }
    auto connection = SqliteConnection::open(file, SqliteConnection::Mode::readWrite);
    // Exclusive locking before WAL keeps the WAL index in process memory and
    // the file to this one connection.
    connection->execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_busyTimeout.count()));
    connection->select(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    // Statement journals in memory: once one outgrows its memory buffer it
    // becomes a file under /var/tmp, and with the exclusive lock that file
    // stays open, so every later write statement of the session pays its
    // writes to disk.
    connection->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));

    const int stored = int(connection->scalar(QStringLiteral("PRAGMA user_version")).toInt());
    SchemaManager schema(*connection, *m_logger);
    if (stored == 0) {
        inTransaction(*connection, [&] { schema.createAll(); });
    } else if (stored < kSchemaVersion) {
        schema.upgrade(stored, kSchemaVersion);
    } else if (stored > kSchemaVersion) {
        // A newer build wrote this file. Stamping it down would make that build
        // skip its own upgrade steps later, so the version stays as it is.
        DatabaseLog(*m_logger).warning(QStringLiteral("Database schema version %1 is newer than this build's %2; opening it unchanged")
                              .arg(stored)
                              .arg(kSchemaVersion));
    }
    connection->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    connection->select(QStringLiteral("PRAGMA journal_mode = WAL"));
    // With a write-ahead log, NORMAL stays consistent through any crash and only
    // skips the sync of the log on each commit; a power cut may lose the last
    // commits but never damages the file. Progress checkpoints need this to
    // reach thousands of writes per second.
    connection->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    if (stored < kSchemaVersion)
        connection->execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    m_openedVersion = std::max(stored, kSchemaVersion);

    for (const auto& rule : AppSchema::propagationRules())
        connection->addPropagationRule(rule.parent, rule.child, rule.cascade ? TableChange::remove : TableChange::update);
    connection->takeCommittedChanges();
    m_connection = std::move(connection);
    m_session = std::make_unique<DatabaseSession>(*m_connection, *m_clock);
}

void AppDatabase::afterJob()
{
    if (!m_connection)
        return;
    TableSet changed = m_connection->takeCommittedChanges();
    if (changed.isEmpty())
        return;
    QMetaObject::invokeMethod(this, [this, changed] { dispatch(changed); }, Qt::QueuedConnection);
}

void AppDatabase::refreshEveryWatch()
{
    TableSet every;
    for (const auto& weak : m_watches) {
        if (const auto watch = weak.lock())
            every.unite(watch->tables());
    }
    dispatch(every);
}

void AppDatabase::dispatch(const TableSet& tables)
{
    std::vector<std::shared_ptr<DatabaseWatchBase>> due;
    std::erase_if(m_watches, [&](const std::weak_ptr<DatabaseWatchBase>& weak) {
        auto watch = weak.lock();
        if (!watch)
            return true;
        if (watch->tables().intersects(tables))
            due.push_back(std::move(watch));
        return false;
    });
    for (const auto& watch : due)
        watch->refresh();
    Q_EMIT tablesChanged(tables);
}

void AppDatabase::post(std::function<void(DatabaseSession&)> job, std::function<void(std::exception_ptr)> failed)
{
    auto deliverFailure = failed;
    const bool queued = m_worker.post([this, job = std::move(job), failed = std::move(failed)]() mutable {
        try {
            execute<void>(job);
        } catch (...) {
            failed(std::current_exception());
        }
    });
    if (!queued)
        deliverFailure(std::make_exception_ptr(DatabaseStateError(QStringLiteral("database_closed"))));
}

void AppDatabase::reportQueryFailure(std::exception_ptr error)
{
    if (m_observer)
        QMetaObject::invokeMethod(this, [observer = m_observer, error] { observer->queryFailed(error); }, Qt::QueuedConnection);
}

} // namespace korvel
