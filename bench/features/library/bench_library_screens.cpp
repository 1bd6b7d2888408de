// The library screens' own work: the collection pane's totals and lines
// over 5,000 collections and a keystroke of its folder filter, arming the
// folder watch over 5,000 folders, and a page of the playlist overview and
// of one playlist at 10,000 playlists holding 200,000 members.
#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/download_runtime/data/download_store/user_playlist_queries.h"
#include "features/library/data/inotify_library_tree_watch.h"
#include "features/library/presentation/library_explorer_queries.h"
#include "features/library/presentation/screens/library_tree_rows.h"
#include "support/task_wait.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// 50 top collections, each with 9 children of 10 grandchildren each, and
// the rest spread below the first children: 5,000 in all.
struct Collections {
    QList<LibraryCollection> all;
    // Items lying directly in each collection, without those of its descendants; subtreeTotals
    // adds these up.
    QHash<QString, qint64> directCounts;
    // Holds every id, so no branch is collapsed and the tree has to be laid out in full.
    QSet<QString> expanded;

    Collections()
    {
        const auto add = [this](const QString& id, std::optional<QString> parent) {
            LibraryCollection c;
            c.id = id;
            c.parentId = std::move(parent);
            c.name = QStringLiteral("Folder ") + id;
            c.nameKey = c.name.toLower();
            // Read before the append, so it equals the collection's index in `all`. It is unique
            // over the whole list and therefore also rises among siblings.
            c.siblingPosition = all.size();
            all.append(c);
            // Read after the append, so the counts run 1, 2, up to 36, then 0, and repeat.
            directCounts.insert(id, all.size() % 37);
            expanded.insert(id);
        };
        // Each top collection brings 1 + 9 + 90 = 100 entries, so 50 of them make 5,000. A parent
        // is added before its children, so it comes earlier in the list.
        for (int top = 0; top < 50 && all.size() < 5'000; ++top) {
            const QString topId = QStringLiteral("t%1").arg(top);
            add(topId, std::nullopt);
            for (int child = 0; child < 9 && all.size() < 5'000; ++child) {
                const QString childId = topId + QStringLiteral("c%1").arg(child);
                add(childId, topId);
                for (int grand = 0; grand < 10 && all.size() < 5'000; ++grand)
                    add(childId + QStringLiteral("g%1").arg(grand), childId);
            }
        }
        for (int extra = 0; all.size() < 5'000; ++extra)
            add(QStringLiteral("x%1").arg(extra), QStringLiteral("t%1c0").arg(extra % 50));
    }
};

// Built on the first call, before the caller's timed loop, and const, so no benchmark can change
// the data for the next.
const Collections& collections()
{
    static const Collections c;
    return c;
}

void totalsAndTreeRows(benchmark::State& state)
{
    const Collections& c = collections();
    for (auto _ : state) {
        // Both steps are timed together, since the tree takes the totals as input. The empty last
        // argument means no filter.
        const QHash<QString, qint64> totals = LibraryExplorerQueries::subtreeTotals(c.all, c.directCounts);
        benchmark::DoNotOptimize(LibraryTreeRows::tree(c.all, totals, c.expanded, QStringLiteral("Library"), {}));
    }
}

void folderFilterKeystroke(benchmark::State& state)
{
    const Collections& c = collections();
    // Worked out once outside the loop, so that only the filtered tree is timed. The filter
    // "t12c3" occurs in 11 names: that child and its ten grandchildren, t12c3g0 to t12c3g9.
    const QHash<QString, qint64> totals = LibraryExplorerQueries::subtreeTotals(c.all, c.directCounts);
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryTreeRows::tree(c.all, totals, c.expanded, QStringLiteral("Library"),
                                                       QStringLiteral("t12c3")));
}

void armFolderWatches(benchmark::State& state)
{
    QTemporaryDir dir;
    // mkpath also creates the missing parent, so this makes 50 outer folders and 50 * 99 = 4,950
    // inner ones. inotify does not watch recursively, so each folder needs a watch of its own.
    for (int top = 0; top < 50; ++top)
        for (int inner = 0; inner < 99; ++inner)
            QDir().mkpath(QDir(dir.path()).filePath(QStringLiteral("%1/%2").arg(top).arg(inner)));
    // Declared outside the loop, so it outlives every subscription taken from it.
    InotifyLibraryTreeWatch watch;
    for (auto _ : state) {
        LibraryTreeWatch::Subscription armed = watch.watch(dir.path(), [] {});
        benchmark::DoNotOptimize(armed);
        // The subscription is dropped by hand while the clock is stopped; left to the end of the
        // scope, its removal would be timed as part of arming.
        state.PauseTiming();
        armed.reset();
        state.ResumeTiming();
    }
    // The 5,000 folders below the root; the root itself is not counted.
    state.counters["folders"] = 50 * 99 + 50;
}

// The folder is declared before the database, so it exists when the path is built and is removed
// only after this object's hold on the database is gone.
struct Playlists {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("bench.db")));

    Playlists()
    {
        auto fill = [](DatabaseSession& s) {
            inTransaction(s.connection(), [&] {
                // Media come first, so every id that the playlist items name below already exists.
                for (int i = 0; i < 20'000; ++i)
                    s.connection().execute(QStringLiteral("INSERT INTO media_items (id, created_at, updated_at) VALUES (?1, 0, 0)"),
                                           {QStringLiteral("media_%1").arg(i)});
                for (int p = 0; p < 10'000; ++p) {
                    const QString id = QStringLiteral("playlist_%1").arg(p);
                    // ?3 fills both times and grows with p, so no two playlists share a time.
                    // overviewLaterPage depends on this link between number and time.
                    s.connection().execute(QStringLiteral("INSERT INTO user_playlists (id, title, created_at, updated_at)"
                                                          " VALUES (?1, ?2, ?3, ?3)"),
                                           {id, QStringLiteral("Evening %1").arg(p), 1'600'000'000 + p});
                    // The steps of 1,000 stay distinct modulo 20,000 over 20 members, so a
                    // playlist never holds an item twice. Playlist 4321 starts at 30,247 % 20,000
                    // = 10,247, and its member 10 wraps round to media_247.
                    for (int m = 0; m < 20; ++m)
                        s.connection().execute(QStringLiteral("INSERT INTO user_playlist_items (playlist_id, media_item_id,"
                                                              " position, added_at) VALUES (?1, ?2, ?3, 0)"),
                                               {id, QStringLiteral("media_%1").arg((p * 7 + m * 1'000) % 20'000), m});
                }
            });
            // Gathers the planner's statistics once all rows are in.
            s.connection().execute(QStringLiteral("ANALYZE"));
            return 0;
        };
        test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(fill) job) -> QCoro::Task<int> {
            co_return co_await on->run(std::move(job));
        }(db, fill));
    }

    // Takes any job whose result has a size(). Only that size leaves the database job, so a single
    // Task<int> serves every result type, and destroying the rows is part of the measured time.
    template <typename Job>
    void time(benchmark::State& state, Job job)
    {
        for (auto _ : state) {
            benchmark::DoNotOptimize(test::waitTask([](std::shared_ptr<AppDatabase> on, Job j) -> QCoro::Task<int> {
                co_return co_await on->run([j](DatabaseSession& s) { return int(j(s).size()); });
            }(db, job)));
        }
    }
};

Playlists& playlists()
{
    static Playlists p;
    return p;
}

void overviewFirstPage(benchmark::State& state)
{
    playlists().time(state, [](DatabaseSession& s) { return UserPlaylistSql::getUserPlaylistSummaryPage(s, 51); });
}

void overviewLaterPage(benchmark::State& state)
{
    // This time and the id below belong to the same row, playlist_5000, halfway through the
    // 10,000. The two must be changed together, or the position no longer names an existing
    // playlist.
    const QDateTime after = QDateTime::fromSecsSinceEpoch(1'600'000'000 + 5'000);
    playlists().time(state, [after](DatabaseSession& s) {
        return UserPlaylistSql::getUserPlaylistSummaryPage(s, 51, std::nullopt, std::nullopt, after,
                                                           QStringLiteral("playlist_5000"));
    });
}

void overviewSearch(benchmark::State& state)
{
    playlists().time(state, [](DatabaseSession& s) {
        // Titles read "Evening N", so with case ignored this matches 99, 990 to 999 and 9900 to
        // 9999: 111 playlists, more than the 51 asked for.
        return UserPlaylistSql::getUserPlaylistSummaryPage(s, 51, std::nullopt, QStringLiteral("evening 99"));
    });
}

void detailFirstPage(benchmark::State& state)
{
    playlists().time(state, [](DatabaseSession& s) {
        // This playlist has 20 members, fewer than the 101 asked for, so the whole of it comes
        // back at once.
        return UserPlaylistSql::getUserPlaylistDetailPage(s, QStringLiteral("playlist_4321"), 101);
    });
}

} // namespace

BENCHMARK(totalsAndTreeRows)->Unit(benchmark::kMillisecond);
BENCHMARK(folderFilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(armFolderWatches)->Unit(benchmark::kMillisecond);
// Whichever playlist benchmark runs first fills the database, but inside playlists(), before
// time() starts its loop, so the filling is in no result.
BENCHMARK(overviewFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(overviewLaterPage)->Unit(benchmark::kMillisecond);
BENCHMARK(overviewSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(detailFirstPage)->Unit(benchmark::kMillisecond);
