// One search keystroke over a hundred thousand completed downloads, through
// what the home list does with it: the filtered list's model and the home
// list's rows, each kept from the key before as the app keeps them.

#include "features/download_list/presentation/download_list_item_model.h"
#include "features/downloads/domain/state/download_filters.h"
#include "features/downloads/presentation/download_list_model.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

constexpr int rowCount = 100'000;

// Plain completed rows as a long history leaves them.
DownloadRecords historyRows() {
    QList<DownloadEntity> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        DownloadEntity row;
        row.id = i + 1;
        row.url = QStringLiteral("https://video.example/watch?v=%1").arg(i + 1);
        row.filename = QStringLiteral("clip %1.mp4").arg(i + 1);
        row.title = QStringLiteral("A clip numbered %1").arg(i + 1);
        row.savePath = QStringLiteral("/home/person/Videos/Korvel/%1").arg((i + 1) % 20);
        row.platform = QStringLiteral("youtube");
        row.status = DownloadStatus::completed;
        row.totalBytes = 1'048'576 + i;
        row.downloadedBytes = row.totalBytes;
        row.createdAt = Instant(std::chrono::seconds(1'767'000'000 - i)); // newest first, as loaded
        row.updatedAt = row.createdAt;
        rows << row;
    }
    return rows;
}

// The list as the home screen holds it between keys.
struct HomeList {
    DownloadRecords all = historyRows();
    DownloadSearchCache cache;
    DownloadListModel filtered;
    DownloadListItemModel items;

    void search(const QString& text) {
        FilterState filter;
        filter.searchQuery = text;
        DownloadFilterContext context;
        context.now = QDateTime::currentDateTime();
        context.searchCache = &cache;
        filtered.setRows(filterDownloads(all, filter, context));
        DownloadListAssemblyInput input;
        input.downloads = filtered.rows();
        input.allDownloads = all;
        input.includeProvisionalWork = true;
        input.groupSourcePlaylists = true;
        input.recordRevision = DownloadRecordRevision{1, {}};
        items.setInput(input, {}, {});
    }
};

HomeList& homeList() {
    static HomeList list;
    return list;
}

// The list shows `from`; each iteration types the key that makes it `to`
// and goes back untimed.
void keystroke(benchmark::State& state, QString from, QString to) {
    HomeList& list = homeList();
    list.search(from);
    for (auto _ : state) {
        list.search(to);
        state.PauseTiming();
        list.search(from);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(list.items.count());
}

// The first key of a session: no row's text folded yet.
void firstSearchOfTheSession(benchmark::State& state) {
    HomeList& list = homeList();
    for (auto _ : state) {
        state.PauseTiming();
        list.search(QString());
        list.cache = DownloadSearchCache();
        state.ResumeTiming();
        list.search(QStringLiteral("3"));
    }
    state.counters["rows"] = double(list.items.count());
}

} // namespace

BENCHMARK(firstSearchOfTheSession)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, first_key, QString(), QStringLiteral("3"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, narrowing_key, QStringLiteral("3"), QStringLiteral("37"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, widening_backspace, QStringLiteral("37"), QStringLiteral("3"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, clearing_backspace, QStringLiteral("3"), QString())->Unit(benchmark::kMillisecond);
