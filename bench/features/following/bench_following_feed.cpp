// The Following feed over 100 followed sources of 500 uploads each, read as
// the workspace reads it (all sources, and one), against a bare read of the
// same 500 rows by id, on a real database file; and what the feed's watch
// costs the process for each progress write of a download it shows.
#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/following/data/following_item_queries.h"
#include "features/following/data/following_watches.h"
#include "support/task_wait.h"

#include <QDir>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace korvel;

namespace {

// The feed limit equals one source's item count, so one source alone can fill a page.
constexpr int kSources = 100;
constexpr int kItemsPerSource = 500;
constexpr int kFeedLimit = 500;

// Runs the job on the database and blocks until its result is there. The database pointer and the
// job are passed as parameters, not captured: the coroutine frame owns them, so they stay valid
// while it is suspended.
template <class Job>
auto runOn(const std::shared_ptr<AppDatabase>& db, Job job)
{
    using Value = std::invoke_result_t<Job, DatabaseSession&>;
    return test::waitTask([](std::shared_ptr<AppDatabase> on, Job j) -> QCoro::Task<Value> {
        co_return co_await on->run(std::move(j));
    }(db, std::move(job)));
}

// A database of 50,000 uploads in a temporary folder. The folder is declared before the database,
// so it exists when the path is formed and is removed only after this struct has let go of the
// database.
struct Feed {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
    QString firstPageIds;

    Feed()
    {
        runOn(db, [](DatabaseSession& s) {
            // One transaction holds all the inserts; without it each of the 50,100 rows would be
            // committed on its own.
            inTransaction(s.connection(), [&] {
                for (int source = 1; source <= kSources; ++source) {
                    s.connection().execute(
                        QStringLiteral("INSERT INTO subscribed_channels (id, channel_id, channel_name, webpage_url) VALUES (?1, ?2, ?3, ?4)"),
                        {source, QStringLiteral("UC%1").arg(source), QStringLiteral("Source %1").arg(source),
                         QStringLiteral("https://www.youtube.com/channel/UC%1").arg(source)});
                    for (int n = 0; n < kItemsPerSource; ++n) {
                        // Every tenth upload has no publish time; the others
                        // interleave across the sources.
                        const qint64 published = 1'700'000'000 + qint64(n) * kSources + source;
                        // ?6 fills both discovered_at and updated_at, so uploads without a publish
                        // time still carry a time. Item 0 of source 1 gets 1,700,000,001, item 0
                        // of source 100 gets 1,700,000,100 and item 1 of source 1 gets
                        // 1,700,000,101: no two uploads share a time.
                        s.connection().execute(
                            QStringLiteral("INSERT INTO subscription_discovered_items (subscription_id, remote_media_id, source_url, title,"
                                           " published_at, discovered_at, read_state, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?6)"),
                            {source, QStringLiteral("m%1_%2").arg(source).arg(n),
                             QStringLiteral("https://www.youtube.com/watch?v=m%1_%2").arg(source).arg(n),
                             QStringLiteral("Upload %1 of source %2").arg(n).arg(source),
                             n % 10 == 0 ? SqlValue() : SqlValue(published), published,
                             n % 3 == 0 ? QStringLiteral("unread") : QStringLiteral("seen")});
                    }
                }
            });
            // Gathers SQLite's planner statistics, which is of use only once the rows are in.
            s.connection().execute(QStringLiteral("ANALYZE"));
            return 0;
        });
        // The ids are kept in the order of the feed: bareReadById reads these same rows, and
        // watchDuringProgressWrites takes the first id as the newest upload.
        const auto page = runOn(db, [](DatabaseSession& s) { return FollowingSql::subscriptionFeed(s, kFeedLimit, std::nullopt); });
        QStringList ids;
        for (const SubscriptionItemWithSource& row : page)
            ids << QString::number(row.item.integer(QStringLiteral("id")));
        firstPageIds = ids.join(QLatin1Char(','));
    }
};

// Filled at the first call and shared by the benchmarks of this process, so what
// watchDuringProgressWrites changes in the database stays there for those that run after it.
Feed& feed()
{
    static Feed f;
    return f;
}

void allSources(benchmark::State& state)
{
    Feed& f = feed();
    for (auto _ : state)
        benchmark::DoNotOptimize(runOn(f.db, [](DatabaseSession& s) { return FollowingSql::subscriptionFeed(s, kFeedLimit, std::nullopt); }));
}

void oneSource(benchmark::State& state)
{
    // The shared feed is fetched before the loop, so filling the database never counts as reading
    // time.
    Feed& f = feed();
    for (auto _ : state)
        benchmark::DoNotOptimize(runOn(f.db, [](DatabaseSession& s) { return FollowingSql::subscriptionFeed(s, kFeedLimit, 42); }));
}

// The same 500 items by their ids, with their columns mapped as the feed maps them.
void bareReadById(benchmark::State& state)
{
    Feed& f = feed();
    // The statement has no join and no ORDER BY, so the baseline holds neither the source lookup
    // nor any sorting.
    const QString sql = QStringLiteral("SELECT * FROM subscription_discovered_items WHERE id IN (%1)").arg(f.firstPageIds);
    for (auto _ : state)
        benchmark::DoNotOptimize(runOn(f.db, [sql](DatabaseSession& s) {
            std::vector<TableRow> rows;
            const TableDef& items = AppSchema::table(QStringLiteral("subscription_discovered_items"));
            for (const auto& row : s.connection().select(sql))
                rows.push_back(TableRow::map(items, row));
            return rows;
        }));
}

// User and system time of the whole process, all threads included, so work done off the main
// thread is counted too. Seconds are multiplied and microseconds divided by 1,000: 1 s and 250,000
// us give 1,250 ms.
double processCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The newest upload's download reports progress; the watch of all sources
// reads the feed again after each write.
void watchDuringProgressWrites(benchmark::State& state)
{
    Feed& f = feed();
    // The ids are joined with commas, so the first section is the id at the head of the feed.
    const qint64 newest = f.firstPageIds.section(QLatin1Char(','), 0, 0).toLongLong();
    const qint64 download = runOn(f.db, [newest](DatabaseSession& s) {
        s.connection().execute(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, title) VALUES ('u', 'f', '/d', 'downloading', 't')"));
        const qint64 id = s.connection().scalar(QStringLiteral("SELECT MAX(id) FROM downloads")).toInt();
        // Ties the download to an upload on the watched page; the writes below touch only the
        // downloads table and reach the feed through this link.
        s.connection().execute(QStringLiteral("UPDATE subscription_discovered_items SET download_id = ?1, admission_state = 'admitted' WHERE id = ?2"),
                               {id, newest});
        return id;
    });
    // Declared before the handle, so the counter that the callback refers to outlives the handle.
    int deliveries = 0;
    const auto handle = FollowingSql::watchSubscriptionFeed(*f.db, kFeedLimit, std::nullopt,
                                                            [&](const std::vector<SubscriptionItemWithSource>&) { ++deliveries; });
    // The first delivery is waited for here, so the initial read of the feed falls outside both
    // the CPU reading and the timed rounds.
    while (deliveries < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    qint64 bytes = 0;
    const double cpuBefore = processCpuMilliseconds();
    for (auto _ : state) {
        // Read before the write: if the delivery arrives while runOn is still waiting, it counts,
        // and the loop below does not wait for another one.
        const int before = deliveries;
        // Each round stores a new value, 4096, then 8192 and so on, so every write really changes
        // the row.
        bytes += 4096;
        runOn(f.db, [download, bytes](DatabaseSession& s) {
            // This call names the kind of change and the table, unlike the plain execute calls
            // above. A round ends only when the watch has delivered after it.
            s.connection().write(TableChange::update, QStringLiteral("downloads"),
                                 QStringLiteral("UPDATE downloads SET downloaded_bytes = ?1 WHERE id = ?2"), {bytes, download});
            return 0;
        });
        while (deliveries == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The share of one round: 200 ms of CPU over 50 rounds gives 4 ms. It includes the write
    // itself and the turning of the event loop, not just the feed's read.
    state.counters["process_cpu_ms_per_write"] = (processCpuMilliseconds() - cpuBefore) / double(state.iterations());
}

} // namespace

BENCHMARK(watchDuringProgressWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(allSources)->Unit(benchmark::kMillisecond);
BENCHMARK(oneSource)->Unit(benchmark::kMillisecond);
BENCHMARK(bareReadById)->Unit(benchmark::kMillisecond);
