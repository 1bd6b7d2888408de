// What a hundred thousand completed downloads cost in memory and time: the
// rows as the downloads state holds them, the filtered list's model over
// them and the home list's rows, each reported as live heap bytes a row.

#include "features/download_list/presentation/download_list_item_model.h"
#include "features/downloads/presentation/download_list_model.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

using namespace korvel;

namespace {

constexpr int rowCount = 100'000;

// Plain completed rows: URL, file name, folder, status and sizes.
QList<DownloadEntity> plainRows() {
    QList<DownloadEntity> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        DownloadEntity row;
        row.id = rowCount - i;
        row.url = QStringLiteral("https://media.example.org/clips/%1/video.mp4").arg(i);
        row.filename = QStringLiteral("Clip number %1.mp4").arg(i);
        row.savePath = QStringLiteral("/home/person/Downloads");
        row.status = DownloadStatus::completed;
        row.totalBytes = 10'485'760 + i;
        row.downloadedBytes = row.totalBytes;
        row.createdAt = Instant(std::chrono::seconds(1'767'000'000 + i));
        row.updatedAt = row.createdAt;
        row.downloadMethod = DownloadMethod::direct;
        rows << row;
    }
    return rows;
}

// Heap bytes in use, every arena and mapped block counted.
qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Runs `build` once an iteration and reports the live heap it left behind:
// `build` returns what it built, which is freed only after the reading.
template <class Build> void measure(benchmark::State& state, Build build) {
    qint64 bytes = 0;
    for (auto _ : state) {
        const qint64 before = heapInUse();
        const auto built = build();
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize(built.get());
    }
    state.counters["bytes_per_row"] = double(bytes) / rowCount;
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}

// The records themselves, as one list.
void stateRows(benchmark::State& state) {
    measure(state, [] { return std::make_unique<QList<DownloadEntity>>(plainRows()); });
}
BENCHMARK(stateRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The filtered list's model filled with the state's rows, then handed the
// state's next rows, one of them changed as a status change does: what the
// model holds beside the state's own lists.
void listModel(benchmark::State& state) {
    const QList<DownloadEntity> rows = plainRows();
    QList<DownloadEntity> changed = rows;
    changed[10].isWatched = true;
    measure(state, [&] {
        auto model = std::make_unique<DownloadListModel>();
        model->setRows(rows);
        model->setRows(changed);
        return model;
    });
}
BENCHMARK(listModel)->Unit(benchmark::kMillisecond)->Iterations(3);

// The home list's rows built over the state's rows.
void homeListRows(benchmark::State& state) {
    const QList<DownloadEntity> rows = plainRows();
    measure(state, [&] {
        auto model = std::make_unique<DownloadListItemModel>();
        DownloadListAssemblyInput input;
        input.downloads = rows;
        input.recordRevision = DownloadRecordRevision{1, {}};
        model->setInput(input, {}, {});
        return model;
    });
}
BENCHMARK(homeListRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
