// Journal reads and the overhead of the service over a bare ffmpeg remux.
#include "core/platform/timer_source.h"
#include "features/media_output/data/checkpoint_history_cache.h"
#include "features/media_output/data/checkpoint_journal_files.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/data/media_output_service.h"
#include "features/media_output/data/media_probe_cache.h"
#include "features/media_output/domain/media_output_progress.h"

#include "support/media_signature.h"
#include "support/paired_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <qcorotask.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace korvel;

namespace {

template <class T> T wait(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

void runFfmpeg(const QStringList& arguments) {
    QProcess process;
    process.start(bench::requireTool(QStringLiteral("/usr/bin/ffmpeg")), arguments);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        bench::failBench(QStringLiteral("ffmpeg failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError())));
}

// A workspace whose journal holds 256 revisions.
QTemporaryDir& journalled() {
    static QTemporaryDir workspace;
    static bool ready = false;
    if (ready)
        return workspace;
    QFile source(QDir(workspace.path()).filePath(QStringLiteral("video.mp4")));
    source.open(QIODevice::WriteOnly);
    source.write(QByteArray(4096, 'v'));
    source.close();
    MediaOutputRequest request;
    request.container = QStringLiteral("mp4");
    const MediaSourceBundle bundle(
        {MediaSourceAsset(4096, QStringLiteral("video.mp4"), MediaAssetRole::media)},
        MediaSourceLayout::merged, request, {},
        {MediaSelectedTrack{QStringLiteral("video.mp4"), 0, MediaTrackType::video, QStringLiteral("v"),
                            std::nullopt}});
    wait(MediaOutputCheckpoint::withLease(
        workspace.path(), 1, [bundle](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            co_await c->create(bundle);
            for (int i = 0; i < 255; ++i) {
                if (i % 2 == 0)
                    co_await c->beginProcessing();
                else
                    co_await c->confirmWritersStopped();
            }
        }));
    ready = true;
    return workspace;
}

void BM_ReadJournalOf256Revisions(benchmark::State& state) {
    const QString workspace = journalled().path();
    for (auto _ : state) {
        wait(MediaOutputCheckpoint::withLease(workspace, 1,
                                              [](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                                                  const std::optional<Json> latest = co_await c->read();
                                                  benchmark::DoNotOptimize(latest);
                                              }));
    }
}

// The same read without the lease and the hop to a worker thread.
void BM_ValidateJournalOf256Revisions(benchmark::State& state) {
    const QString workspace = QFileInfo(journalled().path()).canonicalFilePath();
    const QString folder = QDir(workspace).filePath(MediaOutputCheckpoint::kStateFolder);
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckpointJournalFiles::readLatest(folder, 1, workspace));
}

// The first read of a journal in a process, as after a restart: every
// revision is parsed and checked.
void BM_ValidateUnseenJournalOf256Revisions(benchmark::State& state) {
    const QString workspace = QFileInfo(journalled().path()).canonicalFilePath();
    const QString folder = QDir(workspace).filePath(MediaOutputCheckpoint::kStateFolder);
    for (auto _ : state) {
        CheckpointHistoryCache::instance().remember({folder, 1, workspace}, {});
        benchmark::DoNotOptimize(CheckpointJournalFiles::readLatest(folder, 1, workspace));
    }
}

// Separate video and audio of about KORVEL_BENCH_REMUX_MB megabytes (1024 by
// default): Matroska video and audio, or MP4 video and M4A audio with their
// headers first, as downloads bring them.
struct RemuxSources {
    QTemporaryDir folder;
    QString video;
    QString audio;
    QString container;
};

// mpeg4, or h264 in MP4, at a fixed bit rate make the size predictable and encode fast.
// x264 keeps to the rate only as a constant-rate stream (filler included):
// otherwise the test picture comes out at about a quarter of the size asked.
QStringList videoEncoding(bool mp4, qint64 bitrate) {
    QStringList encoding = mp4 ? QStringList{QStringLiteral("-c:v"),         QStringLiteral("libx264"),
                                             QStringLiteral("-preset"),      QStringLiteral("ultrafast"),
                                             QStringLiteral("-x264-params"), QStringLiteral("nal-hrd=cbr"),
                                             QStringLiteral("-movflags"),    QStringLiteral("+faststart")}
                               : QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4")};
    for (const QString& option : {QStringLiteral("-b:v"), QStringLiteral("-minrate"),
                                  QStringLiteral("-maxrate"), QStringLiteral("-bufsize")})
        encoding << option << QString::number(bitrate);
    return encoding;
}

RemuxSources& remuxSources(bool mp4) {
    static RemuxSources matroska;
    static RemuxSources isoMedia;
    RemuxSources& sources = mp4 ? isoMedia : matroska;
    if (!sources.video.isEmpty())
        return sources;
    const int megabytes = qEnvironmentVariableIntValue("KORVEL_BENCH_REMUX_MB") > 0
                              ? qEnvironmentVariableIntValue("KORVEL_BENCH_REMUX_MB")
                              : 1024;
    const int seconds = 60;
    const qint64 bitrate = qint64(megabytes) * 8 * 1024 * 1024 / seconds;
    sources.container = mp4 ? QStringLiteral("mp4") : QStringLiteral("mkv");
    sources.video =
        QDir(sources.folder.path()).filePath(mp4 ? QStringLiteral("video.mp4") : QStringLiteral("video.mkv"));
    sources.audio =
        QDir(sources.folder.path()).filePath(mp4 ? QStringLiteral("audio.m4a") : QStringLiteral("audio.mka"));
    runFfmpeg(QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(seconds)} +
              videoEncoding(mp4, bitrate) + QStringList{sources.video});
    runFfmpeg({QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
               QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("sine=duration=%1").arg(seconds), QStringLiteral("-c:a"), QStringLiteral("aac"),
               QStringLiteral("-movflags"), QStringLiteral("+faststart"), sources.audio});
    return sources;
}

// The copy the service runs for these sources, without its probes and checks:
// an MP4 output gets its index moved to the front, as every MP4 the service
// writes does.
QStringList bareRemuxArguments(const RemuxSources& sources, const QString& output) {
    const QStringList indexFirst =
        sources.container == QStringLiteral("mp4")
            ? QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart")}
            : QStringList{};
    return QStringList{QStringLiteral("-nostdin"),
                       QStringLiteral("-n"),
                       QStringLiteral("-hide_banner"),
                       QStringLiteral("-loglevel"),
                       QStringLiteral("error"),
                       QStringLiteral("-i"),
                       sources.video,
                       QStringLiteral("-i"),
                       sources.audio,
                       QStringLiteral("-map"),
                       QStringLiteral("0:0"),
                       QStringLiteral("-map"),
                       QStringLiteral("1:0"),
                       QStringLiteral("-c"),
                       QStringLiteral("copy")} +
           indexFirst + QStringList{output};
}

// Wall and CPU seconds of one timed step. The CPU time is this process's
// and that of the child processes it reaped meanwhile (ffmpeg, ffprobe);
// `own` is this process's alone.
struct Cost {
    double wall = 0;
    double cpu = 0;
    double own = 0;
};

double timevalSeconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double cpuSecondsOf(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return timevalSeconds(usage.ru_utime) + timevalSeconds(usage.ru_stime);
}

template <class F> Cost measured(F step) {
    const double ownBefore = cpuSecondsOf(RUSAGE_SELF);
    const double childrenBefore = cpuSecondsOf(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    step();
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    const double own = cpuSecondsOf(RUSAGE_SELF) - ownBefore;
    return {wall, own + cpuSecondsOf(RUSAGE_CHILDREN) - childrenBefore, own};
}

// One bare ffmpeg remux into `output`.
Cost bareRemux(const RemuxSources& sources, const QString& output) {
    ::sync();
    return measured([&] { runFfmpeg(bareRemuxArguments(sources, output)); });
}

// The service's remux of the same sources, probes and verification
// included. With `handedOver`, the sources were probed before, as the
// download engine probes what it hands over, and the service reuses those
// probes.
Cost serviceRemux(const RemuxSources& sources, bool handedOver, const QTemporaryDir& work, QString& output) {
    const QString video = QDir(work.path()).filePath(QFileInfo(sources.video).fileName());
    const QString audio = QDir(work.path()).filePath(QFileInfo(sources.audio).fileName());
    QFile::link(sources.video, video);
    QFile::link(sources.audio, audio);
    const auto clock = std::make_shared<SystemClock>();
    MediaOutputEnvironment environment{
        clock, std::make_shared<QtTimerSource>(), std::make_shared<MediaOutputProgress>(clock),
        std::make_shared<H264HardwareEncoder>(), std::make_shared<EngineStepStats>()};
    environment.probes = std::make_shared<MediaProbeCache>();
    const auto service = MediaOutputService::create(QStringLiteral("/usr/bin/ffmpeg"),
                                                    QStringLiteral("/usr/bin/ffprobe"), environment);
    MediaOutputProcessRequest request;
    request.container = sources.container;
    request.expectAudio = true;
    const QStringList inputs{video, audio};
    if (handedOver) {
        const auto engineProbe = MediaOutputService::create(QStringLiteral("/usr/bin/ffmpeg"),
                                                            QStringLiteral("/usr/bin/ffprobe"), environment);
        for (const QString& input : inputs)
            benchmark::DoNotOptimize(wait(engineProbe->probe(input)));
    }
    ::sync();
    return measured([&] { output = wait(service->process(inputs, request)); });
}

// The service's remux against the same bare ffmpeg command, in pairs of
// alternating order, with the disk flushed before each so that both meet the
// same cache and writeback; each output goes as soon as it is probed, and the
// two of a pair must probe alike.
// The time is the service's. "ratio" and "cpu_ratio" are the medians, over
// the pairs, of the service's wall and CPU time over the bare command's in
// the same pair: pairs taken side by side cancel most of what a loaded
// machine adds. "own_cpu_s" is the CPU time of this process alone during the
// service's run.
// First argument 1: the sources come probed from the download engine.
// Second argument 1: MP4 video and M4A audio into MP4, else Matroska into Matroska.
void BM_ServiceRemuxAgainstBareFfmpeg(benchmark::State& state) {
    bench::requireTool(QStringLiteral("/usr/bin/ffprobe"));
    const RemuxSources& sources = remuxSources(state.range(1) == 1);
    const bool handedOver = state.range(0) == 1;
    bench::PairedRuns wall;
    bench::PairedRuns cpu("s", "cpu");
    std::vector<double> own;
    for (auto _ : state) {
        Cost bare;
        Cost service;
        bench::MediaFacts serviceFacts;
        bench::MediaFacts bareFacts;
        wall.run(
            [&] {
                QTemporaryDir work;
                QString output;
                service = serviceRemux(sources, handedOver, work, output);
                serviceFacts = bench::takeMediaFacts(output);
                return service.wall;
            },
            [&] {
                QTemporaryDir out;
                const QString output = QDir(out.path()).filePath(QStringLiteral("video.") + sources.container);
                bare = bareRemux(sources, output);
                bareFacts = bench::takeMediaFacts(output);
                return bare.wall;
            });
        bench::requireSameMedia(serviceFacts, bareFacts);
        cpu.add(service.cpu, bare.cpu);
        own.push_back(service.own);
        state.SetIterationTime(service.wall);
    }
    wall.report(state);
    cpu.report(state, "cpu_");
    state.counters["own_cpu_s"] = bench::PairedRuns::median(own);
}

} // namespace

BENCHMARK(BM_ReadJournalOf256Revisions)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ValidateJournalOf256Revisions)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ValidateUnseenJournalOf256Revisions)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ServiceRemuxAgainstBareFfmpeg)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(korvel::bench::pairCount());
