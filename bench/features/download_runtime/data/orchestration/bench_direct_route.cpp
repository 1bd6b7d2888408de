// A direct download of 1 GiB from a local server through the download store
// and the native engine (start, 500 ms poll, promotion, completion), against
// the curl program on the same file in the same run.
#include "core/database/app_database.h"
#include "core/platform/timer_source.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration_control/native_direct_download_route.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "real_engine.h"
#include "support/local_http_server.h"
#include "support/repeated_block_server.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>

using namespace korvel;

namespace {
constexpr size_t kFileSize = size_t(1) << 30;

struct Fixture {
    QTemporaryDir dir;
    test::LocalHttpServer server;
    std::shared_ptr<DownloadRepositoryImpl> repository;
    std::shared_ptr<NativeDirectDownloadRoute> route;

    Fixture() {
        bench::serveRepeatedBlock(server, "/big.bin", kFileSize);
        server.start();
        auto database = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("korvel.db")));
        DownloadRepositoryDeps deps;
        deps.localDataSource = std::make_shared<DownloadLocalDataSource>(database);
        deps.timers = std::make_shared<QtTimerSource>();
        deps.refererHolder = std::make_shared<DownloadRefererHolder>();
        deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
        repository = std::make_shared<DownloadRepositoryImpl>(deps);
        NativeDirectDownloadDeps routeDeps;
        routeDeps.repository = repository;
        routeDeps.native = std::make_shared<DownloadNativeDataSource>(test::realEngineSource());
        routeDeps.timers = deps.timers;
        routeDeps.progressWrites = std::make_shared<ProgressWriteThrottle>(std::make_shared<SystemClock>(), routeDeps.timers);
        route = std::make_shared<NativeDirectDownloadRoute>(routeDeps);
        try {
            test::waitTask(test::realEngine().downloadManagerInit(4));
        } catch (...) {
        }
    }
    QString url() const { return server.baseUrl() + QStringLiteral("/big.bin"); }
    QString saveFolder() const { return QDir(dir.path()).filePath(QStringLiteral("Downloads")); }
};

Fixture& fixture() {
    qputenv("KORVEL_BIN_DIR", KORVEL_ENGINE_DIR);
    static Fixture f;
    return f;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs one download through the route; false unless the row completed with every byte.
bool downloadThroughRoute(Fixture& f, int iteration) {
    NewDownload row;
    row.url = f.url();
    row.filename = QStringLiteral("route-%1.bin").arg(iteration);
    row.savePath = f.saveFolder();
    row.platform = QStringLiteral("unknown");
    row.downloadMethod = DownloadMethod::direct;
    const qint64 id = test::waitTask(f.repository->createDownload(row)).dataOrThrow().id;
    if (!test::waitTask(f.route->startDownload(id)).isSuccess()) {
        return false;
    }
    DownloadEntity current;
    QTest::qWaitFor(
        [&] {
            current = test::waitTask(f.repository->getDownloadById(id)).dataOrThrow();
            return current.status == DownloadStatus::completed || current.status == DownloadStatus::failed;
        },
        600000);
    const QString published = QDir(f.saveFolder()).filePath(current.filename);
    const bool complete =
        current.status == DownloadStatus::completed && QFileInfo(published).size() == qint64(kFileSize);
    QFile::remove(published);
    return complete;
}

void BM_DirectRoute1GiB(benchmark::State& state) {
    auto& f = fixture();
    const QString curlOut = QDir(f.dir.path()).filePath(QStringLiteral("curl.bin"));
    double routeSeconds = 0;
    double curlSeconds = 0;
    int iteration = 0;
    for (auto _ : state) {
        const auto curlStart = std::chrono::steady_clock::now();
        QProcess curl;
        curl.start(QStringLiteral("/usr/bin/curl"),
                   {QStringLiteral("-s"), QStringLiteral("-o"), curlOut, f.url()});
        curl.waitForFinished(-1);
        curlSeconds += seconds(curlStart);
        QFile::remove(curlOut);

        const auto routeStart = std::chrono::steady_clock::now();
        const bool complete = downloadThroughRoute(f, ++iteration);
        const double took = seconds(routeStart);
        routeSeconds += took;
        state.SetIterationTime(took);
        if (!complete) {
            state.SkipWithError("the direct download did not complete");
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    const double mib = double(kFileSize) / (1 << 20);
    state.counters["route_MiBps"] = mib * iterations / routeSeconds;
    state.counters["curl_MiBps"] = mib * iterations / curlSeconds;
    state.counters["route_vs_curl"] = curlSeconds / routeSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(kFileSize) * state.iterations());
}
BENCHMARK(BM_DirectRoute1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
