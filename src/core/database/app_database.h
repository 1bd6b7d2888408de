#pragma once

#include "core/database/database_errors.h"
#include "core/database/database_session.h"
#include "core/database/database_worker.h"
#include "core/database/sqlite_connection.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class AppLogger;
class Clock;
class DatabaseOpenObserver;

// A query that re-runs after every committed write that announces one of its tables.
class DatabaseWatchBase {
public:
    virtual ~DatabaseWatchBase() = default;
    const TableSet& tables() const { return m_tables; }
    // How many times the query ran (tests).
    int runCount() const { return m_runs; }

protected:
    friend class AppDatabase;
    virtual void refresh() = 0;
    TableSet m_tables;
    int m_runs = 0;
    bool m_running = false;
    bool m_dirty = false;
};

// A database file that SQLite says is not a database (26) or is damaged (11).
struct DatabaseDamage {
    QString file;
    int code = 0;
};

// The application database: one SQLite file opened lazily, on the first
// statement, by one connection on its own worker thread.
class AppDatabase final : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 50;

    // `resolveFile` locates (and if need be restores) the file; it runs once, on the worker.
    AppDatabase(std::function<QString()> resolveFile, std::shared_ptr<const Clock> clock,
                std::shared_ptr<DatabaseOpenObserver> observer = {}, AppLogger* logger = nullptr);
    // How long a statement waits for a file another connection holds.
    static constexpr std::chrono::milliseconds kBusyTimeout{5000};

    // A database at a known file path.
    explicit AppDatabase(const QString& filePath, std::chrono::milliseconds busyTimeout = kBusyTimeout);
    ~AppDatabase() override;

    // Runs `job` with the session on the worker; opens the file first when needed.
    template <class F>
    auto run(F job);
    // The same inside one transaction.
    template <class F>
    auto transaction(F job);

    // Delivers the query's result now and after every committed change of `tables`.
    template <class T>
    std::shared_ptr<DatabaseWatchBase> watch(TableSet tables, std::function<T(DatabaseSession&)> query,
                                              std::function<void(const T&)> onResult,
                                              std::function<void(std::exception_ptr)> onError = {});

    using WatchHandle = std::shared_ptr<DatabaseWatchBase>;

    // Closes the connection; later statements fail with "database_closed".
    QCoro::Task<> close();
    // The same, at once and for good: statements queued before it still run,
    // then the connection closes and the worker ends. A task that still holds
    // the database after its owner let go can then neither reopen nor write
    // the file, which may be gone by the time it resumes.
    void shutDown();

    // Opens the file when it is not open yet. The damage when the open failed
    // because the file is not a database or is damaged; none otherwise (any
    // other failure stays with the statements that meet it).
    QCoro::Task<std::optional<DatabaseDamage>> checkOpen();
    // After such a failure: the file and its journals are kept beside, renamed
    // "<name>.damaged-<yyyyMMdd-HHmmss>" (never over another file), and a new
    // database at the current version takes the name. Answers where the old
    // file was kept; throws when it cannot be moved or the new one not opened.
    QCoro::Task<QString> setAsideAndStartFresh();

    // The stored schema version after the open (tests and diagnostics).
    int openedVersion() const { return m_openedVersion; }

Q_SIGNALS:
    // Tables announced by a committed write.
    void tablesChanged(const QSet<QString>& tables);

private:
    void ensureOpen();
    void openNow();
    void closeConnection();
    static bool isTransientOpenFailure(const std::exception_ptr& error);
    void afterJob();
    void dispatch(const TableSet& tables);
    void refreshEveryWatch();
    // Queues a job; `failed` gets the error when the database cannot open.
    void post(std::function<void(DatabaseSession&)> job, std::function<void(std::exception_ptr)> failed);
    void reportQueryFailure(std::exception_ptr error);
    template <class R, class F>
    R execute(F& job);

    template <class T>
    class Watch;

    std::function<QString()> m_resolveFile;
    std::optional<QString> m_file;
    std::shared_ptr<const Clock> m_clock;
    std::chrono::milliseconds m_busyTimeout = kBusyTimeout;
    std::shared_ptr<DatabaseOpenObserver> m_observer;
    AppLogger* m_logger;
    DatabaseWorker m_worker;
    // Worker-side state.
    std::unique_ptr<SqliteConnection> m_connection;
    std::unique_ptr<DatabaseSession> m_session;
    std::exception_ptr m_openFailure;
    bool m_closed = false;
    int m_openedVersion = 0;
    // Main-thread state.
    std::vector<std::weak_ptr<DatabaseWatchBase>> m_watches;
};

template <class R, class F>
R AppDatabase::execute(F& job)
{
    ensureOpen();
    struct Flush {
        AppDatabase* db;
        ~Flush() { db->afterJob(); }
    } flush{this};
    try {
        return job(*m_session);
    } catch (const SqliteException&) {
        reportQueryFailure(std::current_exception());
        throw;
    }
}

template <class F>
auto AppDatabase::run(F job)
{
    using R = std::invoke_result_t<F&, DatabaseSession&>;
    return m_worker.call([this, job = std::move(job)]() mutable -> R { return execute<R>(job); });
}

template <class F>
auto AppDatabase::transaction(F job)
{
    using R = std::invoke_result_t<F&, DatabaseSession&>;
    return run([job = std::move(job)](DatabaseSession& session) mutable -> R {
        return inTransaction(session.connection(), [&]() -> R { return job(session); });
    });
}

template <class T>
class AppDatabase::Watch final : public DatabaseWatchBase, public std::enable_shared_from_this<Watch<T>> {
public:
    Watch(AppDatabase* db, std::function<T(DatabaseSession&)> query, std::function<void(const T&)> onResult,
          std::function<void(std::exception_ptr)> onError)
        : m_db(db)
        , m_query(std::move(query))
        , m_onResult(std::move(onResult))
        , m_onError(std::move(onError))
    {
    }

    void refresh() override
    {
        if (m_running) {
            m_dirty = true;
            return;
        }
        m_running = true;
        ++m_runs;
        std::weak_ptr<Watch<T>> weak = this->shared_from_this();
        AppDatabase* db = m_db;
        const auto deliver = [weak, db](std::shared_ptr<T> result, std::exception_ptr error) {
            QMetaObject::invokeMethod(db, [weak, result, error] {
                auto watch = weak.lock();
                if (!watch)
                    return;
                watch->m_running = false;
                if (error) {
                    if (watch->m_onError)
                        watch->m_onError(error);
                } else {
                    watch->m_onResult(*result);
                }
                if (std::exchange(watch->m_dirty, false))
                    watch->refresh();
            }, Qt::QueuedConnection);
        };
        db->post(
            [weak, deliver](DatabaseSession& session) {
                auto self = weak.lock();
                if (!self)
                    return;
                try {
                    deliver(std::make_shared<T>(self->m_query(session)), {});
                } catch (...) {
                    deliver({}, std::current_exception());
                }
            },
            [deliver](std::exception_ptr error) { deliver({}, error); });
    }

private:
    AppDatabase* m_db;
    std::function<T(DatabaseSession&)> m_query;
    std::function<void(const T&)> m_onResult;
    std::function<void(std::exception_ptr)> m_onError;
};

template <class T>
std::shared_ptr<DatabaseWatchBase> AppDatabase::watch(TableSet tables, std::function<T(DatabaseSession&)> query,
                                                       std::function<void(const T&)> onResult,
                                                       std::function<void(std::exception_ptr)> onError)
{
    auto watch = std::make_shared<Watch<T>>(this, std::move(query), std::move(onResult), std::move(onError));
    watch->m_tables = std::move(tables);
    m_watches.push_back(watch);
    watch->refresh();
    return watch;
}

} // namespace korvel
