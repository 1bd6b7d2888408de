// What the full player's own ffmpeg runs cost beside the same ffmpeg command
// run bare: a seek bar preview frame of a long 1080p file, and the trim of
// its last minute in both modes.
// The clips are a one-minute 1080p30 part (2 s keyframes, AAC sound) made by
// ffmpeg and repeated by stream copy to the length asked; they are made in a
// temporary folder, or once in KORVEL_BENCH_MEDIA_FOLDER when it is set.
#include "features/player/data/player_ffmpeg_tools.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using korvel::PlayerFfmpegTools;
using korvel::TrimMode;
using korvel::TrimProgress;

QString mediaFolder()
{
    static QTemporaryDir temporary;
    static const QString named = qEnvironmentVariable("KORVEL_BENCH_MEDIA_FOLDER");
    if (named.isEmpty())
        return temporary.path();
    QDir().mkpath(named);
    return named;
}

bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + arguments);
    ffmpeg.waitForFinished(-1);
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// A 1080p30 clip of that many minutes; empty when ffmpeg cannot make it.
QString longClip(int minutes)
{
    const QDir folder(mediaFolder());
    const QString part = folder.filePath(QStringLiteral("part-1080p30.mp4"));
    if (!QFile::exists(part)
        && !runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=48000", "-t", "60", "-c:v", "libx264", "-preset", "veryfast",
                       "-crf", "28", "-g", "60", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", part})) {
        return {};
    }
    const QString path = folder.filePath(QStringLiteral("clip-%1min.mp4").arg(minutes));
    if (QFile::exists(path))
        return path;
    const QString list = folder.filePath(QStringLiteral("clip-%1min.txt").arg(minutes));
    QFile parts(list);
    if (!parts.open(QIODevice::WriteOnly))
        return {};
    for (int i = 0; i < minutes; ++i)
        parts.write("file 'part-1080p30.mp4'\n");
    parts.close();
    return runFfmpeg({"-f", "concat", "-safe", "0", "-i", list, "-c", "copy", path}) ? path : QString();
}

// The clip of that many minutes; empty, with the benchmark skipped, when
// ffmpeg cannot make it.
QString clipFor(benchmark::State& state, int minutes)
{
    const QString path = longClip(minutes);
    if (path.isEmpty())
        state.SkipWithError("ffmpeg could not make the clip");
    return path;
}

// The next preview position, in another second each time, so that the
// player's cache of whole seconds never answers.
qint64 nextPreviewPosition(qint64 previousMs, int minutes)
{
    return (previousMs + 7'654'321) % (qint64(minutes) * 60'000 - 2000) + 1234;
}

std::shared_ptr<PlayerFfmpegTools> playerTools()
{
    return std::make_shared<PlayerFfmpegTools>([]() -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("ffmpeg");
    });
}

// Args: the clip's length in minutes.
void BM_PreviewFrame(benchmark::State& state)
{
    const int minutes = int(state.range(0));
    const QString path = clipFor(state, minutes);
    if (path.isEmpty())
        return;
    const auto tools = playerTools();
    qint64 positionMs = 0;
    qint64 failed = 0;
    for (auto _ : state) {
        positionMs = nextPreviewPosition(positionMs, minutes);
        QElapsedTimer timer;
        timer.start();
        const std::optional<QByteArray> frame = QCoro::waitFor(tools->extractFrameAt(path, positionMs));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!frame || frame->isEmpty())
            ++failed;
    }
    state.counters["failed"] = double(failed);
}

// The ffmpeg command of a preview frame in its steps, each run bare:
// 0 the process alone, 1 opening the file and reading its index, 2 the
// key frame before the position, 3 the frame at the position decoded in
// full, 4 the player's own command.
QStringList barePreviewStep(int step, const QString& path, qint64 positionMs)
{
    const QStringList head{"-nostdin", "-loglevel", "error"};
    const QStringList frame{"-vframes", "1", "-vf", "scale=160:-1", "-f", "image2pipe", "-vcodec", "mjpeg", "pipe:1"};
    const QStringList input{"-ss", korvel::ffmpegTimestamp(positionMs), "-threads", "1", "-i", path};
    switch (step) {
    case 0:
        return head + QStringList{"-version"};
    case 1:
        return head + QStringList{"-threads", "1", "-i", path, "-map", "0:v", "-frames:v", "0", "-f", "null", "-"};
    case 2:
        return head + QStringList{"-skip_frame", "nokey", "-noaccurate_seek"} + input + frame;
    case 3:
        return head + input + frame;
    default:
        return korvel::previewFrameArguments(path, positionMs);
    }
}

// Args: the clip's length in minutes, the step of barePreviewStep.
void BM_BarePreviewFrame(benchmark::State& state)
{
    const int minutes = int(state.range(0));
    const int step = int(state.range(1));
    const QString path = clipFor(state, minutes);
    if (path.isEmpty())
        return;
    qint64 positionMs = 0;
    for (auto _ : state) {
        positionMs = nextPreviewPosition(positionMs, minutes);
        QProcess ffmpeg;
        QElapsedTimer timer;
        timer.start();
        ffmpeg.start(QStringLiteral("ffmpeg"), barePreviewStep(step, path, positionMs));
        ffmpeg.waitForFinished(-1);
        const QByteArray frame = ffmpeg.readAllStandardOutput();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(frame.size());
    }
}

QString trimOutput() { return QDir(mediaFolder()).filePath(QStringLiteral("trimmed.mp4")); }

// Args: fast (0) or precise (1). The last minute of a 30-minute clip.
void BM_Trim(benchmark::State& state)
{
    const TrimMode mode = state.range(0) == 0 ? TrimMode::fast : TrimMode::precise;
    const QString path = clipFor(state, 30);
    if (path.isEmpty())
        return;
    const auto tools = playerTools();
    for (auto _ : state) {
        QFile::remove(trimOutput());
        QElapsedTimer timer;
        timer.start();
        const TrimProgress done = QCoro::waitFor(tools->trimVideo(path, trimOutput(), 29 * 60'000, 30 * 60'000, mode, {}));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (done.status != TrimProgress::Status::completed) {
            state.SkipWithError(done.error.value_or(QStringLiteral("the trim did not complete")).toStdString().c_str());
            return;
        }
    }
    QFile::remove(trimOutput());
}

// Args as BM_Trim: ffmpeg alone, seeking before the input and taking 60 s,
// with the encoders the player's precise trim uses.
void BM_BareTrim(benchmark::State& state)
{
    const bool precise = state.range(0) != 0;
    const QString path = clipFor(state, 30);
    if (path.isEmpty())
        return;
    const QStringList codecs = precise ? QStringList{"-c:v", "libx264", "-preset", "fast", "-crf", "18",
                                                     "-c:a", "aac", "-b:a", "192k"}
                                       : QStringList{"-c", "copy"};
    for (auto _ : state) {
        QFile::remove(trimOutput());
        QElapsedTimer timer;
        timer.start();
        const bool done = runFfmpeg(QStringList{"-ss", "00:29:00", "-i", path, "-t", "60"} + codecs + QStringList{trimOutput()});
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!done) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    QFile::remove(trimOutput());
}

} // namespace

BENCHMARK(BM_PreviewFrame)->Arg(120)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePreviewFrame)->ArgsProduct({{120}, {0, 1, 2, 3, 4}})->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trim)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTrim)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
