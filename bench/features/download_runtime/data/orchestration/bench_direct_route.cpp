// A direct download of 1 GiB from a local server (or KORVEL_BENCH_SERVER's
// /big.bin) through the download store and the native engine (start, the
// engine's end, promotion, completion), against the curl program on the same
// file and against the engine's transfer alone, in pairs of alternating order.
#include "core/database/app_database.h"
#include "core/platform/timer_source.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration_control/native_direct_download_route.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "real_engine.h"
#include "support/direct_connection.h"
#include "support/bench_server.h"
#include "support/engine_transfer.h"
#include "support/paired_runs.h"
#include "support/repeated_block_server.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace korvel;

namespace {
// Times whole downloads in pairs: throughRoute on one side, curl or the bare engine transfer on
// the other, all fetching the same URL. One Fixture, built on first use, holds the server, store
// and route for both benchmarks. Each side measures its own seconds and leaves a file whose size
// is checked against the expected one, so a short transfer can't pass as a fast one. Outputs are
// deleted after every run, which keeps the disk from filling by a gibibyte each time.
constexpr size_t kFileSize = size_t(1) << 30;

const QString kCurl = QStringLiteral("/usr/bin/curl");

// The folder is the first member, so it is removed only after the server, repository and route
// that use it are gone.
struct Fixture {
    QTemporaryDir dir;
    bench::BenchServer server{
        [](test::LocalHttpServer& local) { bench::serveRepeatedBlock(local, "/big.bin", kFileSize); }};
    std::shared_ptr<DownloadRepositoryImpl> repository;
    std::shared_ptr<NativeDirectDownloadRoute> route;

    Fixture() {
        auto database = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("korvel.db")));
        DownloadRepositoryDeps deps;
        deps.localDataSource = std::make_shared<DownloadLocalDataSource>(database);
        deps.timers = std::make_shared<QtTimerSource>();
        deps.refererHolder = std::make_shared<DownloadRefererHolder>();
        deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
        repository = std::make_shared<DownloadRepositoryImpl>(deps);
        // The route gets the same repository and timer source as the store, so the rows it writes
        // are the ones throughRoute watches.
        NativeDirectDownloadDeps routeDeps;
        routeDeps.repository = repository;
        routeDeps.native = std::make_shared<DownloadNativeDataSource>(test::realEngineSource());
        routeDeps.timers = deps.timers;
        routeDeps.proxy = std::make_shared<test::DirectConnection>();
        routeDeps.progressWrites = std::make_shared<ProgressWriteThrottle>(std::make_shared<SystemClock>(), routeDeps.timers);
        route = std::make_shared<NativeDirectDownloadRoute>(routeDeps);
        try {
            test::waitTask(test::realEngine().downloadManagerInit(4));
        } catch (...) {
        }
    }
    QString url() const { return server.url(QStringLiteral("/big.bin")); }
    // A folder of its own, apart from the database and from the files that curl and the bare
    // engine write beside it.
    QString saveFolder() const { return QDir(dir.path()).filePath(QStringLiteral("Downloads")); }
};

Fixture& fixture() {
    // Has to come before the static below, whose constructor already starts the engine. Later
    // calls set the same value again and get the same fixture.
    qputenv("KORVEL_BIN_DIR", KORVEL_ENGINE_DIR);
    static Fixture f;
    return f;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs one download through the route and waits for its row to settle; the
// published file's size goes to `size`.
double throughRoute(Fixture& f, int iteration, qint64& size) {
    NewDownload row;
    row.url = f.url();
    row.filename = QStringLiteral("route-%1.bin").arg(iteration);
    row.savePath = f.saveFolder();
    row.platform = QStringLiteral("unknown");
    row.downloadMethod = DownloadMethod::direct;
    // Creating the row comes before the clock starts; the time covers the route from its start
    // call to the settled row.
    const qint64 id = test::waitTask(f.repository->createDownload(row)).dataOrThrow().id;
    const auto start = std::chrono::steady_clock::now();
    // Success here means only that the download began. Its end is heard through the watch below.
    if (!test::waitTask(f.route->startDownload(id)).isSuccess())
        bench::failBench(QStringLiteral("the direct download did not start"));
    // The row's settling is heard through the store's own watch, as the app
    // hears it, with the loop running: a poll that sleeps between reads would
    // hold every hop of the route back to the main thread until it woke.
    DownloadEntity current;
    QEventLoop settled;
    auto watch = f.repository->localDataSource().watchAllDownloads([&](const DownloadRecords& rows) {
        for (const DownloadEntity& row : rows) {
            // A failed row also counts as settled, so a broken download ends the wait at once
            // instead of using up the time limit.
            if (row.id == id && (row.status == DownloadStatus::completed || row.status == DownloadStatus::failed)) {
                current = row;
                settled.quit();
            }
        }
    });
    // Gives up after ten minutes. The loop is the timer's context object, so a timer still pending
    // when this function returns goes with it.
    QTimer::singleShot(600000, &settled, &QEventLoop::quit);
    // The watch may already have delivered the settled row. A quit sent before exec is lost, so
    // entering the loop then would sit until the time limit.
    if (current.status != DownloadStatus::completed && current.status != DownloadStatus::failed)
        settled.exec();
    const double took = seconds(start);
    // The callback refers to locals of this function, so the watch is let go before they are. The
    // time has been taken by then and leaves this out.
    watch.reset();
    if (current.status != DownloadStatus::completed)
        bench::failBench(QStringLiteral("the direct download did not complete"));
    // Uses the name in the settled row, not the requested one, since the stored row says where the
    // file was published.
    const QString published = QDir(f.saveFolder()).filePath(current.filename);
    size = QFileInfo(published).size();
    QFile::remove(published);
    return took;
}

double curl(const Fixture& f, const QString& out, qint64& size) {
    QProcess curl;
    const auto start = std::chrono::steady_clock::now();
    // With -f an HTTP error becomes a non-zero exit code instead of a saved error page, and -s
    // keeps the progress meter quiet. The clock is already running, so launching the process is
    // part of curl's time.
    curl.start(kCurl, {QStringLiteral("-sf"), QStringLiteral("-o"), out, f.url()});
    curl.waitForFinished(-1);
    const double took = seconds(start);
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        bench::failBench(QStringLiteral("curl failed (exit code %1)").arg(curl.exitCode()));
    size = QFileInfo(out).size();
    QFile::remove(out);
    return took;
}

void BM_DirectRoute1GiB(benchmark::State& state) {
    // Checked before the fixture is built, so a missing curl is noticed before the database and
    // engine are set up.
    bench::requireTool(kCurl);
    auto& f = fixture();
    const QString curlOut = QDir(f.dir.path()).filePath(QStringLiteral("curl.bin"));
    bench::PairedRuns pairs;
    int iteration = 0;
    for (auto _ : state) {
        // Starting at -1 means a side that never sets its size can't match the expected one.
        qint64 routeSize = -1;
        qint64 curlSize = -1;
        pairs.run([&] { return throughRoute(f, ++iteration, routeSize); }, [&] { return curl(f, curlOut, curlSize); });
        if (routeSize != qint64(kFileSize) || curlSize != qint64(kFileSize))
            bench::failBench(QStringLiteral("the outputs differ: the route published %1 bytes, curl wrote %2")
                                 .arg(routeSize)
                                 .arg(curlSize));
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
    // Counts one file per iteration although the pair moves two, in keeping with the single time
    // set above.
    state.SetBytesProcessed(static_cast<int64_t>(kFileSize) * state.iterations());
}
// The route against the engine's transfer alone in this process: what the
// store, the route and the bridge add to the transfer itself.
void BM_DirectRouteAgainstEngine1GiB(benchmark::State& state) {
    auto& f = fixture();
    const QString engineOut = QDir(f.dir.path()).filePath(QStringLiteral("engine.bin"));
    bench::PairedRuns pairs;
    // Starts at 1000 so that names begin at route-1001.bin, clear of the other benchmark's
    // route-1.bin onwards in the shared store and folder.
    int iteration = 1000;
    for (auto _ : state) {
        qint64 routeSize = -1;
        pairs.run([&] { return throughRoute(f, ++iteration, routeSize); },
                  [&] { return bench::engineTransferSeconds(f.url().toStdString(), engineOut.toStdString()); });
        // The engine call returns only seconds, so the size is read from disk. A missing file
        // gives 0 and fails the check below.
        const qint64 engineSize = QFileInfo(engineOut).size();
        QFile::remove(engineOut);
        if (routeSize != qint64(kFileSize) || engineSize != qint64(kFileSize))
            bench::failBench(QStringLiteral("the outputs differ: the route published %1 bytes, the engine wrote %2")
                                 .arg(routeSize)
                                 .arg(engineSize));
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
}
// One iteration is one pair, and the fixed count stops the library from choosing its own number of
// these long runs.
BENCHMARK(BM_DirectRouteAgainstEngine1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::pairCount());
BENCHMARK(BM_DirectRoute1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::pairCount());
} // namespace
