// Row writes of running downloads against a real database file: a batch of
// progress writes (one per download) and a batch of status changes, with the
// number of times the downloads watch re-ran per batch as a counter.
#include "core/database/database_session.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_queries.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
using namespace korvel;

// Both benchmarks build their own Store, a temporary database with ten downloading rows and a
// watch that counts its callbacks. One sends separate progress writes through the repository, the
// other goes past it and changes every status in a single transaction. The rerun counter is the
// growth of watchRuns divided by the batches, so callbacks seen during setup stay out.
constexpr int kDownloads = 10;

// Member order matters: dir exists before the database path is built from it and is removed last,
// while the watch, whose callback uses this object, is released first.
struct Store {
    QTemporaryDir dir;
    std::shared_ptr<DownloadLocalDataSource> local = std::make_shared<DownloadLocalDataSource>(
        std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("bench.db"))));
    std::shared_ptr<DownloadRepositoryImpl> repository;
    QList<qint64> ids;
    int watchRuns = 0;
    AppDatabase::WatchHandle watch;

    Store() {
        DownloadRepositoryDeps deps;
        deps.localDataSource = local;
        repository = std::make_shared<DownloadRepositoryImpl>(deps);
        for (int i = 0; i < kDownloads; ++i) {
            DownloadInsert row;
            row.url = QStringLiteral("http://127.0.0.1/%1.mp4").arg(i);
            row.filename = QStringLiteral("%1.mp4").arg(i);
            row.savePath = dir.path();
            row.status = DownloadStatus::downloading;
            ids << QCoro::waitFor(local->insertDownload(row));
        }
        // Registered after the inserts and settled at once, so the watch's opening deliveries come
        // before a benchmark takes its starting count.
        watch = repository->watchAllDownloads([this](const DownloadRecords&) { ++watchRuns; });
        settle();
    }
    // Lets pending watch deliveries reach the loop.
    void settle() {
        // The row itself is not used. Waiting for the read runs the event loop until the database
        // has answered, and processEvents then handles what is still queued. Needs at least one
        // id.
        QCoro::waitFor(local->getDownloadById(ids.first()));
        QCoreApplication::processEvents();
    }
};

QCoro::Task<> progressBatch(Store& store, qint64 bytes) {
    std::vector<QCoro::Task<Result<Unit>>> writes;
    // QCoro tasks begin when called, so all ten writes are under way before the first is awaited.
    // The store is held by reference and must outlive the batch.
    for (const qint64 id : store.ids)
        writes.push_back(store.repository->updateDownloadProgress(id, bytes, 1'000'000, 1'000'000'000));
    for (auto& write : writes)
        co_await std::move(write);
}

void BM_ProgressWriteBatch(benchmark::State& state) {
    Store store;
    qint64 bytes = 0;
    const int runsBefore = store.watchRuns;
    for (auto _ : state)
        QCoro::waitFor(progressBatch(store, bytes += 4096));
    // Outside the timed loop: deliveries still pending from the last batches are let in before the
    // count is read.
    store.settle();
    state.SetItemsProcessed(state.iterations() * kDownloads);
    state.counters["watch_reruns_per_batch"] =
        double(store.watchRuns - runsBefore) / double(state.iterations());
}
BENCHMARK(BM_ProgressWriteBatch)->Unit(benchmark::kMicrosecond);

void BM_StatusBatchInOneTransaction(benchmark::State& state) {
    Store store;
    bool paused = false;
    const int runsBefore = store.watchRuns;
    for (auto _ : state) {
        // Flipping on each pass makes every batch a real change; the rows start as downloading, so
        // the first batch pauses them.
        paused = !paused;
        const QString status = paused ? QStringLiteral("paused") : QStringLiteral("downloading");
        // The ids and the status are captured by value, so the transaction body depends on no
        // local of this loop.
        QCoro::waitFor(store.local->transaction([ids = store.ids, status](DatabaseSession& s) {
            for (const qint64 id : ids)
                DownloadSql::updateDownloadStatus(s, id, status, std::nullopt);
        }));
        // Each batch is let through to the watch before the next one commits.
        store.settle();
    }
    // Ten rows per batch, so the reported rate is in row writes rather than transactions.
    state.SetItemsProcessed(state.iterations() * kDownloads);
    state.counters["watch_reruns_per_batch"] =
        double(store.watchRuns - runsBefore) / double(state.iterations());
}
BENCHMARK(BM_StatusBatchInOneTransaction)->Unit(benchmark::kMicrosecond);

} // namespace
