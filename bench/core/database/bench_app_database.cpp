// History paging and progress writes over 100,000 downloads, with the history
// revision triggers in place.

#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/history_expressions.h"
#include "core/database/sqlite_connection.h"
#include "core/platform/clock.h"
#include "features/download_runtime/data/download_store/download_queries.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {
constexpr int kRows = 100000;

// One file per process: created through AppDatabase (schema, indexes,
// triggers), then filled with 100,000 visible downloads.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<SqliteConnection> connection;
    SystemClock clock;
    std::unique_ptr<DatabaseSession> session;
    // A copy of the file behind the application's own worker connection.
    std::unique_ptr<AppDatabase> app;

    Fixture()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("bench.db"));
        {
            AppDatabase db(path);
            QCoro::waitFor([&]() -> QCoro::Task<> {
                co_await db.run([](DatabaseSession& s) {
                    inTransaction(s.connection(), [&] {
                        for (int i = 0; i < kRows; ++i)
                            s.connection().execute(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, created_at, playlist_id) "
                                                                  "VALUES (?1, ?2, '/media', 'downloading', ?3, ?4)"),
                                                   {QStringLiteral("https://example.test/%1").arg(i), QStringLiteral("file%1.mp4").arg(i),
                                                    qint64(1700000000 + i / 3), i % 10 == 0 ? SqlValue(QStringLiteral("yt_PL%1").arg(i % 7)) : SqlValue()});
                    });
                    s.connection().execute(QStringLiteral("ANALYZE"));
                });
            }());
            QCoro::waitFor(db.close());
        }
        const QString copy = QDir(dir.path()).filePath(QStringLiteral("app.db"));
        QFile::copy(path, copy);
        app = std::make_unique<AppDatabase>(copy);
        // The same setup as the application's connection.
        connection = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
        connection->execute(QStringLiteral("PRAGMA busy_timeout = 5000"));
        connection->select(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        connection->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        connection->select(QStringLiteral("PRAGMA journal_mode = WAL"));
        connection->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        session = std::make_unique<DatabaseSession>(*connection, clock);
    }
};

std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture) {
        g_fixture = std::make_unique<Fixture>();
        // The database worker needs the application object to wind down.
        qAddPostRoutine([] { g_fixture.reset(); });
    }
    return *g_fixture;
}

void BM_HistoryKeysetPage(benchmark::State& state)
{
    auto& f = fixture();
    const QString sql = HistoryExpressions::ordinaryPageQuery(true);
    qint64 rows = 0;
    for (auto _ : state) {
        const SqlRows page = f.connection->select(sql, {qint64(1700000000 + kRows / 6), qint64(kRows / 2), 50});
        rows += qint64(page.size());
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows_per_page"] = double(rows) / double(state.iterations());
}

// Argument: SQLite's synchronous level, 1 (NORMAL, what the application runs
// with) or 2 (FULL, a sync of the log on every commit), for comparison.
void BM_ProgressCheckpoint(benchmark::State& state)
{
    auto& f = fixture();
    f.connection->execute(QStringLiteral("PRAGMA synchronous = %1").arg(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        // Each write is its own transaction, as a running download's checkpoint is.
        ++bytes;
        inTransaction(*f.connection, [&] { DownloadSql::checkpointDownloadProgress(*f.session, 1 + (bytes % kRows), bytes, 1000); });
    }
    state.counters["writes_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same write as a coroutine on the main loop sees it: sent to the database
// worker and awaited, one after the other, 100 per iteration.
void BM_ProgressCheckpointAwaited(benchmark::State& state)
{
    auto& f = fixture();
    constexpr int kBatch = 100;
    qint64 bytes = 0;
    for (auto _ : state) {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            for (int i = 0; i < kBatch; ++i) {
                const qint64 value = ++bytes;
                co_await f.app->run([value](DatabaseSession& s) {
                    s.transaction([&] { DownloadSql::checkpointDownloadProgress(s, 1 + (value % kRows), value, 1000); });
                });
            }
        }());
    }
    state.counters["writes_per_second"] = benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_HistoryKeysetPage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProgressCheckpoint)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(BM_ProgressCheckpointAwaited)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
