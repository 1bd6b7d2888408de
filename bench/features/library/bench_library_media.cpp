// A page of 200 of the library's media and its count over 100,000 items,
// with a case-folded search, against a real database file.
#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/library/data/library_media_queries.h"
#include "support/task_wait.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

struct Library {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("bench.db")));

    Library()
    {
        auto fill = [](DatabaseSession& s) {
            static const QStringList scripts{QStringLiteral("Clip"), QStringLiteral("Привет"), QStringLiteral("Élan"),
                                             QStringLiteral("動画")};
            inTransaction(s.connection(), [&] {
                for (int i = 0; i < 100'000; ++i) {
                    const QString media = QStringLiteral("media_%1").arg(i);
                    s.connection().execute(QStringLiteral("INSERT INTO media_items (id, created_at, updated_at) VALUES (?1, ?2, ?2)"),
                                           {media, 1'600'000'000 + i});
                    s.connection().execute(
                        QStringLiteral("INSERT INTO physical_assets (id, media_item_id, path, filename, size_bytes,"
                                       " availability, created_at, updated_at) VALUES (?1, ?2, '/media', ?3, ?4, 'available', 0, 0)"),
                        {QStringLiteral("asset_%1").arg(i), media, QStringLiteral("file %1.mp4").arg(i), i});
                    s.connection().execute(
                        QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, title, media_item_id)"
                                       " VALUES ('u', ?1, '/media', 'completed', ?2, ?3)"),
                        {QStringLiteral("file %1.mp4").arg(i),
                         QStringLiteral("%1 number %2").arg(scripts[i % scripts.size()]).arg(i), media});
                }
            });
            s.connection().execute(QStringLiteral("ANALYZE"));
            return 0;
        };
        test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(fill) job) -> QCoro::Task<int> {
            co_return co_await on->run(std::move(job));
        }(db, fill));
    }
};

Library& library()
{
    static Library l;
    return l;
}

LibraryMediaQuery searched(LibrarySort sort)
{
    return LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, QStringLiteral("привет"), sort);
}

void page(benchmark::State& state, LibraryMediaQuery query)
{
    Library& l = library();
    for (auto _ : state) {
        auto job = [query](DatabaseSession& s) { return LibraryMediaSql::media(s, query); };
        benchmark::DoNotOptimize(test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(job) j) -> QCoro::Task<QList<LibraryMediaItem>> {
            co_return co_await on->run(std::move(j));
        }(l.db, job)));
    }
}

void count(benchmark::State& state, LibraryMediaQuery query)
{
    Library& l = library();
    for (auto _ : state) {
        auto job = [query](DatabaseSession& s) { return LibraryMediaSql::mediaCount(s, query); };
        benchmark::DoNotOptimize(test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(job) j) -> QCoro::Task<qint64> {
            co_return co_await on->run(std::move(j));
        }(l.db, job)));
    }
}

} // namespace

BENCHMARK_CAPTURE(page, search_newest, searched(LibrarySort::modifiedNewest))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, search_name, searched(LibrarySort::nameAscending))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, all_newest, LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, {}, LibrarySort::modifiedNewest))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, search, searched(LibrarySort::modifiedNewest))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, all, LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, {}, LibrarySort::modifiedNewest))
    ->Unit(benchmark::kMillisecond);

