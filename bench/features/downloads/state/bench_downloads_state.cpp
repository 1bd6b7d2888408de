/*
 * Measures what a change costs in a library of 10,000 rows, at several layers: a whole emission
 * through the notifier, the comparison functions alone, the list model alone, and live progress
 * passing from the registry to the model. `table` supplies the rows for all of them. The first
 * three cases work on two lists that differ in one row's status; the emission and model cases
 * alternate between them, so that each timed step carries a real change.
 */
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/downloads/domain/state/status_transitions.h"
#include "features/downloads/presentation/download_list_model.h"
#include "notifier_fixture.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

constexpr int tableSize = 10'000;

// Ids fall while creation times rise: row 0 has id 10,000 and the earliest time, the last row id 1
// and the latest. The first ten rows are downloading, with 1,000 of 50,000,000 bytes; the rest are
// completed. The progress case relies on those ten being at the front.
QList<DownloadEntity> table() {
    QList<DownloadEntity> rows;
    rows.reserve(tableSize);
    for (int i = 0; i < tableSize; ++i) {
        DownloadEntity row;
        row.id = tableSize - i;
        row.url = QStringLiteral("https://example.com/watch?v=%1").arg(i);
        row.filename = QStringLiteral("Clip number %1.mp4").arg(i);
        row.title = QStringLiteral("Clip number %1").arg(i);
        row.platform = QStringLiteral("youtube");
        row.status = i < 10 ? DownloadStatus::downloading : DownloadStatus::completed;
        row.totalBytes = 50'000'000;
        row.downloadedBytes = i < 10 ? 1'000 : 50'000'000;
        row.createdAt = Instant(std::chrono::seconds(1'700'000'000 + i));
        row.localThumbnailPath = QStringLiteral("/thumbs/%1.jpg").arg(i);
        rows << row;
    }
    return rows;
}

// One structural emission of 10,000 rows in which one row changed status:
// the equality check, the transition handling and the publication.
void BM_EmissionWithOneChangedStatus(benchmark::State& state) {
    test::NotifierFixture fixture;
    fixture.create();
    const auto& store = fixture.store;
    const QList<DownloadEntity> first = table();
    QList<DownloadEntity> second = first;
    // Writing through the index detaches `second` from the list it shares with `first`, so row
    // 5,000 is failed here and stays completed there.
    second[tableSize / 2].status = DownloadStatus::failed;
    // The first emission is untimed and sets the starting state. The loop then begins with
    // `second`, so even its first step differs from what came before.
    store->listener(first);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        store->listener(flip ? second : first);
    }
    state.counters["rows"] = tableSize;
    fixture.dispose();
}
BENCHMARK(BM_EmissionWithOneChangedStatus)->Unit(benchmark::kMillisecond);

void BM_StructuralDiffOnly(benchmark::State& state) {
    const QList<DownloadEntity> first = table();
    QList<DownloadEntity> second = first;
    second[tableSize / 2].status = DownloadStatus::failed;
    for (auto _ : state) {
        // `DoNotOptimize` keeps the compiler from dropping calls whose results nobody uses.
        benchmark::DoNotOptimize(downloadLibrariesStructurallyEqual(first, second));
        benchmark::DoNotOptimize(diffDownloadLists(first, second));
    }
}
BENCHMARK(BM_StructuralDiffOnly)->Unit(benchmark::kMillisecond);

// The list model applying the same new list: one dataChanged, no reset.
void BM_ModelApplyOneChangedStatus(benchmark::State& state) {
    DownloadListModel model;
    const QList<DownloadEntity> first = table();
    QList<DownloadEntity> second = first;
    second[tableSize / 2].status = DownloadStatus::failed;
    model.setRows(first);
    int changes = 0, resets = 0;
    // Connected after the first fill, so that its signals are not counted as part of an apply.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        model.setRows(flip ? second : first);
    }
    state.counters["dataChanged_per_apply"] = double(changes) / double(state.iterations());
    state.counters["resets"] = resets;
}
BENCHMARK(BM_ModelApplyOneChangedStatus)->Unit(benchmark::kMillisecond);

// One second of 10 downloads reporting progress 10 times each, against a
// list of 10,000 rows.
void BM_TenDownloadsTenTicksASecond(benchmark::State& state) {
    auto registry = std::make_shared<DownloadProgressRegistry>();
    DownloadListModel model(registry);
    const QList<DownloadEntity> rows = table();
    registry->syncPersisted(rows);
    model.setRows(rows);
    qint64 changes = 0, resets = 0, layout = 0, bytes = 1'000;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&layout] { ++layout; });
    for (auto _ : state) {
        for (int tick = 0; tick < 10; ++tick) {
            // The byte count grows with each tick and carries on across iterations (5,096, then
            // 9,192), so no report repeats the one before it for the same download.
            bytes += 4096;
            for (int d = 0; d < 10; ++d)
                registry->reportLive(rows[d].id, bytes, 50'000'000, 2'000'000);
        }
    }
    // An iteration stands for one second of reports but runs them back to back without waiting. It
    // makes 10 x 10 = 100 reports, the number to hold this counter against.
    state.counters["dataChanged_per_second"] = double(changes) / double(state.iterations());
    state.counters["resets"] = double(resets);
    state.counters["layoutChanged"] = double(layout);
}
BENCHMARK(BM_TenDownloadsTenTicksASecond)->Unit(benchmark::kMicrosecond);

} // namespace
