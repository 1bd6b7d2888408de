// The manager's in-memory search, filter and sort over 100,000 downloads,
// as one keystroke costs it.
#include "features/downloads/domain/state/download_filters.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// The titles take turns through four words, so three in four rows hold letters outside ASCII.
QList<DownloadEntity> makeRows()
{
    static const QStringList scripts{"Clip", "Привет", "Élan", "動画"};
    QList<DownloadEntity> rows;
    rows.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        DownloadEntity d;
        d.id = i + 1;
        d.title = QStringLiteral("%1 number %2").arg(scripts[i % scripts.size()]).arg(i);
        d.filename = QStringLiteral("file %1.mp4").arg(i);
        d.url = QStringLiteral("https://example.com/watch?v=%1").arg(i);
        d.platform = QStringLiteral("youtube");
        d.status = i % 7 == 0 ? DownloadStatus::failed : DownloadStatus::completed;
        // Creation times rise by one second with the id, so the rows already stand in oldest-first
        // order and newest-first has to reverse them.
        d.createdAt = Instant(std::chrono::seconds(1'600'000'000 + i));
        rows << d;
    }
    return rows;
}

void filterAndSort(benchmark::State& state, QString search, SortOption sort)
{
    // Built at the first call and shared by all captured cases; only the filter and the cache are
    // new for each run.
    static const QList<DownloadEntity> rows = makeRows();
    FilterState filter;
    filter.searchQuery = search;
    filter.sortOption = sort;
    // The list keeps its cache across keystrokes; the first pass fills it.
    DownloadSearchCache cache;
    DownloadFilterContext context;
    context.now = QDateTime::currentDateTime();
    // The context holds a bare pointer, so the cache must live as long as the context is used.
    context.searchCache = &cache;
    filterDownloads(rows, filter, context);
    for (auto _ : state)
        benchmark::DoNotOptimize(filterDownloads(rows, filter, context));
}

} // namespace

// The query is in lower case while the titles say "Привет number 121": its two words never stand
// side by side in a title.
BENCHMARK_CAPTURE(filterAndSort, keystroke_newest, QStringLiteral("привет 12"), SortOption::dateNewest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterAndSort, no_search_name, QString(), SortOption::nameAZ)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterAndSort, no_search_oldest, QString(), SortOption::dateOldest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterAndSort, keystroke_name, QStringLiteral("élan"), SortOption::nameAZ)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
