/*
 * Times what one live progress report costs while a download detail model is open over a loaded
 * 10,000-row list, once for the row it shows and once for another running row. Each benchmark
 * builds its own fixture, which loads and settles the notifier before it creates the model. The
 * loops then report into the progress registry that the model was given, and the model's changed
 * signals are counted to give updates per snapshot.
 */
#include "../../../tests/features/download_detail/detail_fakes.h"
#include "features/download_detail/presentation/download_detail_model.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "notifier_fixture.h"

#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr int tableSize = 10'000;
// Must be the id of the first listed download, because the model is built from downloads.first().
constexpr qint64 shownId = 1;

// Ten thousand rows, the shown one and nine others downloading.
QList<DownloadEntity> table() {
    QList<DownloadEntity> rows;
    rows.reserve(tableSize);
    for (int i = 0; i < tableSize; ++i) {
        DownloadEntity row = makeRow(i + 1, i < 10 ? DownloadStatus::downloading : DownloadStatus::completed,
                                     QStringLiteral("https://example.com/watch?v=%1").arg(i));
        row.totalBytes = 50'000'000;
        row.downloadedBytes = i < 10 ? 1'000 : 50'000'000;
        rows << row;
    }
    return rows;
}

// The panel open on the shown row of a loaded 10,000-row list.
struct DetailOverTable {
    // Declared before the model so that it is destroyed after it: the model's dependencies point
    // into this fixture.
    NotifierFixture downloads{table()};
    std::unique_ptr<DownloadDetailModel> model;
    int cardUpdates = 0;

    DetailOverTable() {
        downloads.create();
        downloads.settle();
        DownloadDetailModel::Deps deps;
        // The empty deleter leaves ownership with the fixture; a normal one would delete the
        // notifier a second time.
        deps.downloads = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        deps.liveProgress = downloads.progress;
        deps.frames = std::make_shared<ImmediateFrames>();
        deps.signIn = std::make_shared<SourceLoginRetry>(std::make_shared<FakeSiteLogin>(),
                                                         std::make_shared<FakeSignInCookies>());
        deps.panel = std::make_shared<FakeDetailPanel>();
        deps.stored = std::make_shared<FakeStoredRows>();
        model = std::make_unique<DownloadDetailModel>(deps, downloads.notifier->state().downloads.first());
        // Connected after construction, so signals sent while the model is built are not counted.
        // The lambda keeps this, so the struct must not move.
        QObject::connect(model.get(), &DetailCardModel::changed, [this] { ++cardUpdates; });
    }
};

// A progress snapshot of the shown row: one card update, no walk of the list.
void BM_ShownRowSnapshot(benchmark::State& state) {
    DetailOverTable f;
    qint64 bytes = 2'000;
    for (auto _ : state)
        f.downloads.progress->reportLive(shownId, ++bytes, 50'000'000, 1'000);
    state.counters["card_updates_per_snapshot"] = double(f.cardUpdates) / double(state.iterations());
}
BENCHMARK(BM_ShownRowSnapshot);

// A snapshot of another row reaches the panel's listener and updates nothing.
void BM_OtherRowSnapshot(benchmark::State& state) {
    // Id 5 is among the ten downloading rows, but is not the shown one.
    DetailOverTable f;
    qint64 bytes = 2'000;
    for (auto _ : state)
        f.downloads.progress->reportLive(5, ++bytes, 50'000'000, 1'000);
    state.counters["card_updates_per_snapshot"] = double(f.cardUpdates) / double(state.iterations());
}
BENCHMARK(BM_OtherRowSnapshot);

} // namespace
