// The paged history over 100,000 downloads: first page, next page, and a
// progress-only write, against a real database file.
#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/home/data/download_history_repository.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// A history of 100,000 rows in a real file. The members are built in order, folder, database,
// repository, and destroyed in reverse, so the folder goes last.
struct History {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
    std::shared_ptr<DownloadHistoryRepository> repository = std::make_shared<DownloadHistoryRepository>(
        db, std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>()));

    History()
    {
        auto fill = [](DatabaseSession& s) {
            // A single transaction for the whole fill spares a commit for each row.
            inTransaction(s.connection(), [&] {
                for (int i = 0; i < 100'000; ++i)
                    s.connection().execute(
                        QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, created_at, updated_at, title, download_method)"
                                       " VALUES (?, ?, '/media', ?, ?, ?, ?, 'ytdlp')"),
                        {QStringLiteral("https://example.com/%1").arg(i), QStringLiteral("file %1.mp4").arg(i),
                         i % 2000 == 0 ? QStringLiteral("downloading") : QStringLiteral("completed"), 1'600'000'000 + i,
                         1'600'000'000 + i, QStringLiteral("Title %1").arg(i)});
            });
            // Run after the fill, so that SQLite's planner has statistics on the full table.
            s.connection().execute(QStringLiteral("ANALYZE"));
            return 0;
        };
        // The closure captures nothing and takes the database and the job as parameters, which the
        // coroutine frame keeps while it is suspended.
        test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(fill) job) -> QCoro::Task<int> {
            co_return co_await on->run(std::move(job));
        }(db, fill));
    }
    // Blocks until the page is loaded; `count` is handed on to the repository, so callers choose
    // whether the total is part of what they measure.
    DownloadHistoryPage page(const DownloadHistoryQuery& query, bool count)
    {
        return test::waitTask(repository->loadPage(query, count));
    }
};

// One instance for the process: the fill is paid once, and rows changed by one benchmark stay
// changed for the next.
History& history()
{
    static History h;
    return h;
}

DownloadHistoryQuery oldestFirst()
{
    DownloadHistoryQuery q;
    q.sortOption = QStringLiteral("dateOldest");
    return q;
}

void firstPage(benchmark::State& state, DownloadHistoryQuery query)
{
    History& h = history();
    h.page(query, true); // fills the count cache
    for (auto _ : state)
        benchmark::DoNotOptimize(h.page(query, true));
}

void nextPage(benchmark::State& state, DownloadHistoryQuery query)
{
    History& h = history();
    // The first page is loaded before the loop and without a count, as only its cursor is needed.
    const DownloadHistoryPage first = h.page(query, false);
    // The same cursor serves every round, so the second page is read again and again; the
    // benchmark does not walk on through the history.
    const DownloadHistoryQuery next = query.copyWith(first.nextCursor);
    for (auto _ : state)
        benchmark::DoNotOptimize(h.page(next, false));
}

void countStatement(benchmark::State& state)
{
    History& h = history();
    DownloadHistoryRevision revision;
    for (auto _ : state) {
        // A membership move each round makes the cached count invalid.
        auto bump = [](DatabaseSession& s) {
            // Raises the membership counter without touching any download. The timer keeps
            // running, so the result is this small write plus the page and its new count.
            return s.connection().execute(QStringLiteral("UPDATE download_history_revisions SET membership = membership + 1"));
        };
        test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(bump) job) -> QCoro::Task<qint64> {
            co_return co_await on->run(std::move(job));
        }(h.db, bump));
        benchmark::DoNotOptimize(h.page(DownloadHistoryQuery(), true));
    }
}

void progressWriteMovesNoCounter(benchmark::State& state)
{
    // The revision is read before and after all the writes, outside the loop, so these reads cost
    // the rounds nothing.
    History& h = history();
    const DownloadHistoryRevision before = test::waitTask(h.repository->readRevision());
    for (auto _ : state) {
        auto write = [](DatabaseSession& s) {
            // Adding 1 makes each round a real change of the row, while the columns for its
            // status, title and creation time stay as they are.
            return s.connection().execute(QStringLiteral("UPDATE downloads SET downloaded_bytes = downloaded_bytes + 1, speed = 5 WHERE id = 1"));
        };
        test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(write) job) -> QCoro::Task<qint64> {
            co_return co_await on->run(std::move(job));
        }(h.db, write));
    }
    const DownloadHistoryRevision after = test::waitTask(h.repository->readRevision());
    // 0 means that the revision came through all the writes unchanged; 1 means that at least one
    // of them moved it.
    state.counters["revisionMoved"] = after == before ? 0 : 1;
}

} // namespace

BENCHMARK_CAPTURE(firstPage, home, DownloadHistoryQuery())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nextPage, home, DownloadHistoryQuery())->Unit(benchmark::kMillisecond);
// The same two functions run again from the oldest end, which shows whether the cost of a page
// depends on the sort.
BENCHMARK_CAPTURE(firstPage, oldest, oldestFirst())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nextPage, oldest, oldestFirst())->Unit(benchmark::kMillisecond);
BENCHMARK(countStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(progressWriteMovesNoCounter)->Unit(benchmark::kMillisecond);
