// Direct download of a 1 GiB file from a local server (or KORVEL_BENCH_SERVER's
// /big.bin): the engine's transfer against the curl program on the same file,
// in pairs of alternating order.
#include "support/bench_server.h"
#include "support/engine_transfer.h"
#include "support/paired_runs.h"
#include "support/repeated_block_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {
// Downloads the served file twice per iteration, through the engine and through a curl child
// process, into one temporary folder. The server and the folder sit in a shared Fixture, and
// PairedRuns runs the two sides and collects the seconds each returns. An iteration counts only if
// both outputs have exactly the expected size.
constexpr size_t kFileSize = size_t(1) << 30;
const QString kCurl = QStringLiteral("/usr/bin/curl");

// The path appears both in the served route and in url(), so the two must change together.
struct Fixture {
    QTemporaryDir dir;
    korvel::bench::BenchServer server{
        [](korvel::test::LocalHttpServer& local) { korvel::bench::serveRepeatedBlock(local, "/big.bin", kFileSize); }};

    std::string url() const { return server.url(QStringLiteral("/big.bin")).toStdString(); }
};

// Built on the first call, so the server does not start while the program is still initialising
// its globals.
Fixture& fixture() {
    static Fixture f;
    return f;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double curl(const Fixture& f, const QString& out) {
    QProcess curl;
    const auto start = std::chrono::steady_clock::now();
    // With -f an HTTP error status gives a non-zero exit code, which the check below turns into a
    // failed bench.
    curl.start(kCurl, {QStringLiteral("-sf"), QStringLiteral("-o"), out, QString::fromStdString(f.url())});
    // -1 lifts QProcess's default limit of 30 seconds, which a slow transfer could exceed.
    curl.waitForFinished(-1);
    const double took = seconds(start);
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        korvel::bench::failBench(QStringLiteral("curl failed (exit code %1)").arg(curl.exitCode()));
    return took;
}

void BM_DirectDownload1GiB(benchmark::State& state) {
    korvel::bench::requireTool(kCurl);
    auto& f = fixture();
    const QString engineOut = QDir(f.dir.path()).filePath(QStringLiteral("engine.bin"));
    const QString curlOut = QDir(f.dir.path()).filePath(QStringLiteral("curl.bin"));
    korvel::bench::PairedRuns pairs;
    for (auto _ : state) {
        pairs.run([&] { return korvel::bench::engineTransferSeconds(f.url(), engineOut.toStdString()); }, [&] { return curl(f, curlOut); });
        // Sizes are read before the files are removed. A missing file has size 0 and so fails the
        // check as well.
        const qint64 engineSize = QFileInfo(engineOut).size();
        const qint64 curlSize = QFileInfo(curlOut).size();
        QFile::remove(engineOut);
        QFile::remove(curlOut);
        if (engineSize != qint64(kFileSize) || curlSize != qint64(kFileSize))
            korvel::bench::failBench(
                QStringLiteral("the outputs differ: the engine wrote %1 bytes, curl %2").arg(engineSize).arg(curlSize));
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
    // Counts one file per iteration although two are downloaded, because the manual time set above
    // covers one side only.
    state.SetBytesProcessed(static_cast<int64_t>(kFileSize) * state.iterations());
}
BENCHMARK(BM_DirectDownload1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::pairCount());
} // namespace
