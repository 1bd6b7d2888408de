// Direct download of a 1 GiB file from a local server: the engine's transfer
// against the curl program on the same file in the same run.
#include "engine/download/http_transfer.h"
#include "support/local_http_server.h"
#include "support/repeated_block_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>

namespace {
constexpr size_t kFileSize = size_t(1) << 30;

struct Fixture {
    QTemporaryDir dir;
    korvel::test::LocalHttpServer server;

    Fixture() {
        korvel::bench::serveRepeatedBlock(server, "/big.bin", kFileSize);
        server.start();
    }
    std::string url() const { return (server.baseUrl() + "/big.bin").toStdString(); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_DirectDownload1GiB(benchmark::State& state) {
    auto& f = fixture();
    const std::string out = QDir(f.dir.path()).filePath("engine.bin").toStdString();
    const QString curlOut = QDir(f.dir.path()).filePath("curl.bin");
    double engineSeconds = 0;
    double curlSeconds = 0;
    for (auto _ : state) {
        // curl first and the engine second on alternate iterations would be
        // fairer still; one each per iteration keeps them in the same run.
        const auto curlStart = std::chrono::steady_clock::now();
        QProcess curl;
        curl.start("/usr/bin/curl", {"-s", "-o", curlOut, QString::fromStdString(f.url())});
        curl.waitForFinished(-1);
        curlSeconds += seconds(curlStart);
        QFile::remove(curlOut);

        korvel::engine::TransferRequest request;
        request.url = f.url();
        request.outputPath = out;
        std::atomic<int> control{0};
        const auto engineStart = std::chrono::steady_clock::now();
        const auto outcome = korvel::engine::runTransfer(request, control, {});
        const double took = seconds(engineStart);
        engineSeconds += took;
        state.SetIterationTime(took);
        if (outcome.end != korvel::engine::TransferOutcome::End::completed ||
            outcome.downloadedBytes != kFileSize) {
            state.SkipWithError(outcome.message.c_str());
        }
        QFile::remove(QString::fromStdString(out));
    }
    const double iterations = static_cast<double>(state.iterations());
    const double mib = double(kFileSize) / (1 << 20);
    state.counters["engine_MiBps"] = mib * iterations / engineSeconds;
    state.counters["curl_MiBps"] = mib * iterations / curlSeconds;
    state.counters["engine_vs_curl"] = curlSeconds / engineSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(kFileSize) * state.iterations());
}
BENCHMARK(BM_DirectDownload1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
