// The runner against the same ffmpeg command run bare, in pairs of
// alternating order in one process: a remux and a transcode of a generated 60 s 1280x720 clip, and a
// remux of about 1 GiB of raw pictures. The
// probe that finds the input's duration is timed on its own, as are the
// hardware encoder probes of a process's first conversion.
#include "features/conversion/conversion_engine_fixture.h"
#include "features/media_output/data/media_clips.h"
#include "support/generated_clips.h"
#include "support/media_signature.h"
#include "support/paired_runs.h"
#include "support/task_wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;

namespace {

struct RunnerBench {
    QTemporaryDir dir;
    QString clip;
    QString big;
    std::shared_ptr<ConversionDatasource> datasource;

    RunnerBench() {
        clip = bench::hdClipWithTone(dir.path(), QStringLiteral("hd.mp4"), 60);
        datasource = std::make_shared<ConversionDatasource>(conversionEngineServices(
            dir.path(), installedFfmpeg(), nullptr, std::make_shared<HwEncoderVerdicts>()));
    }

    // 26 s of raw 1280x720 pictures at 30 fps: 1.08e9 bytes to move, few frames to parse.
    const QString& bigClip() {
        if (big.isEmpty())
            big = makeClip(dir.path(), QStringLiteral("big.mkv"),
                           {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc2=size=1280x720:rate=30"), QStringLiteral("-c:v"),
                            QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
                           26);
        return big;
    }

    static RunnerBench& shared() {
        static RunnerBench bench;
        return bench;
    }

    double bare(const QStringList& args) const {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(installedFfmpeg(), args);
        process.waitForFinished(-1);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            bench::failBench(QStringLiteral("bare ffmpeg failed (exit code %1)").arg(process.exitCode()));
        return seconds;
    }

    double throughRunner(const ConversionConfig& config, std::chrono::milliseconds duration,
                         const QString& input, const QString& output) {
        QElapsedTimer timer;
        timer.start();
        auto events = std::make_shared<ConversionEvents>(ConversionSink{});
        waitTask(datasource->convert(config, duration, input, QStringLiteral("bench"), output, events));
        return double(timer.nsecsElapsed()) / 1e9;
    }
};

// Pairs in alternating order, each into an output of its own that goes as
// soon as it is probed; the two outputs of a pair must probe alike.
void alternate(benchmark::State& state, const char* json, bool big) {
    if (installedFfmpeg().isEmpty())
        bench::failBench(QStringLiteral("the bare tool ffmpeg is missing"));
    RunnerBench& bench = RunnerBench::shared();
    const ConversionConfig config = ConversionConfig::fromJsonString(QString::fromUtf8(json));
    const QString input = big ? bench.bigClip() : bench.clip;
    const QString runnerOutput = QDir(bench.dir.path()).filePath(QStringLiteral("runner.mkv"));
    const QString bareOutput = QDir(bench.dir.path()).filePath(QStringLiteral("bare.mkv"));
    const std::chrono::milliseconds duration(big ? 26'000 : 60'000);
    // The first conversion probes the hardware encoders; that is measured apart.
    bench.throughRunner(config, duration, input, runnerOutput);
    QFile::remove(runnerOutput);
    const QStringList bareArgs = FFmpegCommandBuilder().buildArgs(config, duration, input, bareOutput);
    korvel::bench::PairedRuns pairs;
    for (auto _ : state) {
        korvel::bench::MediaFacts runnerFacts;
        korvel::bench::MediaFacts bareFacts;
        pairs.run(
            [&] {
                const double seconds = bench.throughRunner(config, duration, input, runnerOutput);
                runnerFacts = korvel::bench::takeMediaFacts(runnerOutput);
                return seconds;
            },
            [&] {
                const double seconds = bench.bare(bareArgs);
                bareFacts = korvel::bench::takeMediaFacts(bareOutput);
                return seconds;
            });
        korvel::bench::requireSameMedia(runnerFacts, bareFacts);
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
}

void probeOnce(benchmark::State& state) {
    RunnerBench& bench = RunnerBench::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(waitTask(bench.datasource->probeMediaInfo(bench.clip)));
}

void hardwareProbes(benchmark::State& state) {
    for (auto _ : state) {
        const auto verdicts = std::make_shared<HwEncoderVerdicts>();
        HwEncoderProbe probe(installedFfmpeg(), verdicts);
        benchmark::DoNotOptimize(waitTask(probe.resolve(QStringLiteral("libx264"))));
        state.counters["probe_runs"] = verdicts->probeRuns();
    }
}

} // namespace

BENCHMARK_CAPTURE(alternate, remux_60s_720p,
                  R"({"outputFormat":"mkv","videoCodec":"copy","audioCodec":"copy"})", false)
    ->UseManualTime()
    ->Iterations(korvel::bench::pairCount())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    alternate, transcode_60s_720p,
    R"({"outputFormat":"mkv","videoCodec":"h264","encoderPreset":"veryfast","crf":23,"audioCodec":"aac","audioBitrate":192})",
    false)
    ->UseManualTime()
    ->Iterations(korvel::bench::pairCount())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(alternate, remux_1GiB, R"({"outputFormat":"mkv","videoCodec":"copy","audioCodec":"copy"})",
                  true)
    ->UseManualTime()
    ->Iterations(korvel::bench::pairCount())
    ->Unit(benchmark::kMillisecond);
BENCHMARK(probeOnce)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(hardwareProbes)->Iterations(3)->Unit(benchmark::kMillisecond);
