// A 1 GiB file from a local server: through YtDlpDataSource.downloadWithProgress
// and as the same yt-dlp command run alone, interleaved in one run. The
// counters give the time ratio and the app's own CPU share while the data
// source follows the run (its events, polls and progress parsing).
#include "core/platform/timer_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_arguments.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_required_parts.h"
#include "real_engine.h"
#include "support/local_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>
#include <sys/resource.h>

namespace {
using namespace korvel;
using SteadyClock = std::chrono::steady_clock;

constexpr size_t kBytes = size_t(1) << 30;

// Debian's yt-dlp without ffmpeg: the bytes are no media, so the run
// publishes them as yt-dlp left them instead of verifying a video.
class DebianTools final : public YtDlpToolRegistry {
public:
    QCoro::Task<std::optional<QString>> binaryPath(BinaryType type) override {
        co_return type == BinaryType::ytDlp ? std::optional<QString>(QStringLiteral("/usr/bin/yt-dlp"))
                                            : std::nullopt;
    }
    QCoro::Task<std::optional<QString>> version(BinaryType) override { co_return QStringLiteral("2023.03.04"); }
    QCoro::Task<bool> repair(BinaryType) override { co_return false; }
};

// The main thread's CPU time: where the data source follows the run. The
// local server's threads live in this process too and are left out.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Setup {
    QTemporaryDir temp;
    test::LocalHttpServer server;
    std::unique_ptr<YtDlpDataSource> source;

    Setup() {
        static const std::string block(1 << 20, 'k');
        server.server().Get("/big.mp4", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBytes, "video/mp4", [](size_t offset, size_t length, httplib::DataSink& sink) {
                const size_t n = std::min({length, block.size(), kBytes - offset});
                sink.write(block.data(), n);
                return true;
            });
        });
        server.start();
        YtDlpDataSource::Dependencies deps;
        deps.tools = std::make_shared<DebianTools>();
        deps.engine = test::realEngineSource();
        deps.timers = std::make_shared<QtTimerSource>();
        deps.clock = std::make_shared<SystemClock>();
        deps.tempFolder = temp.path();
        test::bindRequiredParts(deps);
        source = std::make_unique<YtDlpDataSource>(std::move(deps));
    }
    QString url() const { return server.baseUrl() + QStringLiteral("/big.mp4"); }
    QString freshFolder(const QString& name) const {
        const QString folder = QDir(temp.path()).filePath(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }
};

// Follows the stream to its end; `completedAt` is when the completion arrived.
QCoro::Task<> drain(std::shared_ptr<YtDlpEventStream> stream, int& events,
                    std::optional<SteadyClock::time_point>& completedAt) {
    while (true) {
        auto next = stream->next();
        auto event = co_await std::move(next);
        if (!event) {
            co_return;
        }
        ++events;
        if (std::holds_alternative<YtDlpDownloadComplete>(*event)) {
            completedAt = SteadyClock::now();
        }
    }
}

void BM_YtDlpOneGiB(benchmark::State& state) {
    qputenv("KORVEL_BIN_DIR", KORVEL_ENGINE_DIR);
    Setup setup;
    double throughSource = 0;
    double alone = 0;
    double sourceCpu = 0;
    int rounds = 0;
    qint64 id = 1;
    for (auto _ : state) {
        // The data source.
        YtDlpDownloadRequest request;
        request.downloadId = id++;
        request.url = setup.url();
        request.outputFolder = setup.freshFolder(QStringLiteral("save"));
        int events = 0;
        std::optional<SteadyClock::time_point> completedAt;
        const double cpuBefore = cpuSeconds();
        auto start = SteadyClock::now();
        QCoro::waitFor(drain(setup.source->downloadWithProgress(request), events, completedAt));
        sourceCpu += cpuSeconds() - cpuBefore;
        if (!completedAt) {
            state.SkipWithError("the data source did not complete");
            return;
        }
        const double sourceSeconds = std::chrono::duration<double>(*completedAt - start).count();

        // The same command alone.
        YtDlpRunFiles files;
        files.workspace = setup.freshFolder(QStringLiteral("alone"));
        files.finalPathFile = QDir(files.workspace).filePath(QStringLiteral(".final"));
        QProcess ytdlp;
        ytdlp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start = SteadyClock::now();
        ytdlp.start(QStringLiteral("/usr/bin/yt-dlp"), ytdlpDownloadArguments(request, files));
        while (ytdlp.state() != QProcess::NotRunning) {
            ytdlp.waitForReadyRead(1000);
            ytdlp.readAllStandardOutput();
        }
        const double aloneSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (ytdlp.exitCode() != 0) {
            state.SkipWithError("yt-dlp alone failed");
            return;
        }
        throughSource += sourceSeconds;
        alone += aloneSeconds;
        ++rounds;
        state.SetIterationTime(sourceSeconds);
        state.counters["events"] = events;
    }
    state.counters["source_s"] = throughSource / rounds;
    state.counters["alone_s"] = alone / rounds;
    state.counters["ratio"] = throughSource / alone;
    state.counters["app_cpu_pct_of_core"] = 100.0 * sourceCpu / throughSource;
}
BENCHMARK(BM_YtDlpOneGiB)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
