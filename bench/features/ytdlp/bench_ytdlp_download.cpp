// A 1 GiB file and a 60 MiB clip from a local server (or KORVEL_BENCH_SERVER's
// /big.mp4 and /clip.mp4):
// through YtDlpDataSource.downloadWithProgress and as the same yt-dlp command
// run alone, in pairs of alternating order. The counters give the time ratio
// and the app's own CPU share while the data source follows the run (its
// events, polls and progress parsing).
#include "core/platform/timer_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_arguments.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_required_parts.h"
#include "real_engine.h"
#include "support/bench_server.h"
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
#include <sys/resource.h>

namespace {
using namespace korvel;
using SteadyClock = std::chrono::steady_clock;

constexpr size_t kBigBytes = size_t(1) << 30;
constexpr size_t kClipBytes = size_t(60) << 20;
const QString kYtDlp = QStringLiteral("/usr/bin/yt-dlp");

// Debian's yt-dlp without ffmpeg: the bytes are no media, so the run
// publishes them as yt-dlp left them instead of verifying a video.
class DebianTools final : public YtDlpToolRegistry {
public:
    QCoro::Task<std::optional<QString>> binaryPath(BinaryType type) override {
        co_return type == BinaryType::ytDlp ? std::optional<QString>(kYtDlp)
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
    bench::BenchServer server{[](test::LocalHttpServer& local) {
        bench::serveRepeatedBlock(local, "/big.mp4", kBigBytes, "video/mp4");
        bench::serveRepeatedBlock(local, "/clip.mp4", kClipBytes, "video/mp4");
    }};
    std::unique_ptr<YtDlpDataSource> source;

    Setup() {
        YtDlpDataSource::Dependencies deps;
        deps.tools = std::make_shared<DebianTools>();
        deps.engine = test::realEngineSource();
        deps.timers = std::make_shared<QtTimerSource>();
        deps.clock = std::make_shared<SystemClock>();
        deps.tempFolder = temp.path();
        test::bindRequiredParts(deps);
        source = std::make_unique<YtDlpDataSource>(std::move(deps));
    }
    QString url(size_t bytes) const {
        return server.url(bytes == kBigBytes ? QStringLiteral("/big.mp4") : QStringLiteral("/clip.mp4"));
    }
    QString freshFolder(const QString& name) const {
        const QString folder = QDir(temp.path()).filePath(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }
};

// Follows the stream to its end; `completedAt` is when the completion arrived.
QCoro::Task<> drain(std::shared_ptr<YtDlpEventStream> stream, int& events,
                    std::optional<SteadyClock::time_point>& completedAt, QString& published) {
    while (true) {
        auto next = stream->next();
        auto event = co_await std::move(next);
        if (!event) {
            co_return;
        }
        ++events;
        if (const auto* complete = std::get_if<YtDlpDownloadComplete>(&*event)) {
            completedAt = SteadyClock::now();
            published = complete->outputPath;
        }
    }
}

qint64 sizeOf(const QString& path) {
    return QFileInfo(path).size();
}

// The data source's run; its seconds end when the completion arrives. The
// published file's size goes to `size`.
double throughSource(Setup& setup, const YtDlpDownloadRequest& request, double& cpu, int& events, qint64& size) {
    std::optional<SteadyClock::time_point> completedAt;
    QString published;
    const double cpuBefore = cpuSeconds();
    const auto start = SteadyClock::now();
    QCoro::waitFor(drain(setup.source->downloadWithProgress(request), events, completedAt, published));
    cpu += cpuSeconds() - cpuBefore;
    if (!completedAt)
        bench::failBench(QStringLiteral("the data source did not complete"));
    size = sizeOf(published);
    QFile::remove(published);
    return std::chrono::duration<double>(*completedAt - start).count();
}

// The same yt-dlp command alone, with its output read as the engine reads it.
double alone(Setup& setup, const YtDlpDownloadRequest& request, qint64& size) {
    YtDlpRunFiles files;
    files.workspace = setup.freshFolder(QStringLiteral("alone"));
    files.finalPathFile = QDir(files.workspace).filePath(QStringLiteral(".final"));
    QProcess ytdlp;
    ytdlp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = SteadyClock::now();
    ytdlp.start(kYtDlp, ytdlpDownloadArguments(request, files));
    while (ytdlp.state() != QProcess::NotRunning) {
        ytdlp.waitForReadyRead(1000);
        ytdlp.readAllStandardOutput();
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    if (ytdlp.exitStatus() != QProcess::NormalExit || ytdlp.exitCode() != 0)
        bench::failBench(QStringLiteral("yt-dlp alone failed (exit code %1)").arg(ytdlp.exitCode()));
    QFile finalPath(files.finalPathFile);
    finalPath.open(QIODevice::ReadOnly);
    const QString output = QString::fromUtf8(finalPath.readAll()).trimmed();
    size = sizeOf(output);
    QFile::remove(output);
    return seconds;
}

// Pairs in alternating order: `ratio_korvel_first` and `ratio_korvel_second`
// show what the order alone does.
// The argument: the file's size in MiB, 1024 or 60.
void BM_YtDlp(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0)) << 20;
    qputenv("KORVEL_BIN_DIR", KORVEL_ENGINE_DIR);
    bench::requireTool(kYtDlp);
    Setup setup;
    bench::PairedRuns pairs;
    double sourceCpu = 0;
    double sourceSeconds = 0;
    qint64 id = 1;
    for (auto _ : state) {
        YtDlpDownloadRequest request;
        request.downloadId = id++;
        request.url = setup.url(bytes);
        request.outputFolder = setup.freshFolder(QStringLiteral("save"));
        int events = 0;
        qint64 sourceSize = -1;
        qint64 aloneSize = -1;
        pairs.run(
            [&] {
                const double seconds = throughSource(setup, request, sourceCpu, events, sourceSize);
                sourceSeconds += seconds;
                return seconds;
            },
            [&] { return alone(setup, request, aloneSize); });
        if (sourceSize != qint64(bytes) || aloneSize != qint64(bytes))
            bench::failBench(QStringLiteral("the outputs differ: %1 bytes through the data source, %2 alone")
                                 .arg(sourceSize)
                                 .arg(aloneSize));
        state.SetIterationTime(pairs.lastKorvel());
        state.counters["events"] = events;
    }
    pairs.report(state);
    state.counters["app_cpu_pct_of_core"] = 100.0 * sourceCpu / sourceSeconds;
}
BENCHMARK(BM_YtDlp)
    ->Arg(kBigBytes >> 20)
    ->Arg(kClipBytes >> 20)
    ->Iterations(bench::pairCount())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace
