// What more captions and more pins cost a burn-in: ffmpeg running the
// overlay tool's graph of 1 and of 20 timed captions, and the blur tool's
// one fixed box against a box tracked through 50 pins, over a 10 s 640x360
// clip. Each run's median wall time is the figure.
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/studio/domain/studio_blur.h"
#include "features/studio/domain/studio_overlay.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// Has to agree with the "-t 10" that clip() gives ffmpeg, since caption windows, pin times and the
// stated duration are all worked out from it.
constexpr qint64 kClipMs = 10000;

// Made on first use and kept until the process exits, when the directory and the clips in it are
// removed.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

const QString& clip() {
    // The lambda runs once per process, so both benchmarks read one file; a failed encode is kept
    // as an empty path and not tried again.
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30",
                      "-f", "lavfi", "-i", "sine=frequency=440", "-t", "10", "-c:v", "libx264", "-preset", "ultrafast",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file});
        ffmpeg.waitForFinished(120000);
        return ffmpeg.exitCode() == 0 ? file : QString();
    }();
    return path;
}

// Describes the clip by hand instead of probing it, so these values must follow the arguments in
// clip().
StudioInput input() {
    MediaInfo info;
    info.hasVideo = true;
    info.hasAudio = true;
    info.width = 640;
    info.height = 360;
    info.videoCodec = QStringLiteral("h264");
    info.duration = std::chrono::milliseconds(kClipMs);
    return StudioInput{clip(), 0, info};
}

// Runs the configuration through ffmpeg as the engine would; false on a failure.
bool run(const ConversionConfig& config) {
    const QString out = folder().filePath(QStringLiteral("out.mp4"));
    const QStringList args =
        FFmpegCommandBuilder().buildArgs(config, std::chrono::milliseconds(kClipMs), clip(), out);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error"} + args);
    // A timeout or a failed start ends the test here, before the exit code is read.
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

void measure(benchmark::State& state, const ConversionConfig& config) {
    // The callers' input() has already made the clip, so its encoding stays out of the timed loop.
    if (clip().isEmpty()) {
        state.SkipWithError("ffmpeg made no clip");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!run(config)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        // Manual time is given in seconds, and covers building the arguments as well as ffmpeg's
        // start and exit.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void captions(benchmark::State& state) {
    OverlayOptions options;
    const qint64 count = state.range(0);
    for (qint64 i = 0; i < count; ++i) {
        OverlayCaption caption;
        // The colon, percent sign and apostrophe are special in ffmpeg filter text, so the
        // captions exercise escaping too.
        caption.text = QStringLiteral("Caption %1: 50% of it's here").arg(i + 1);
        caption.y = 0.1 + 0.8 * double(i) / double(std::max<qint64>(1, count));
        caption.box = i % 2 == 1;
        caption.timed = true;
        // Windows follow one another: with 20 captions each lasts 500 ms, so i = 3 runs from 1500
        // to 2000; a single one fills the clip.
        caption.startMs = i * kClipMs / count;
        caption.endMs = caption.startMs + kClipMs / count;
        options.captions.append(caption);
    }
    measure(state, StudioOverlay::buildConfig(options, input()));
}

void blur(benchmark::State& state) {
    BlurOptions options;
    options.boxes = {FrameRect{0.2, 0.2, 0.4, 0.45}};
    const qint64 pins = state.range(0);
    // Zero pins leave tracking off and the key list empty, which is the fixed-box case.
    options.tracking = pins > 0;
    // With 50 pins there is one every 200 ms, the last at 9800, its second value moving from 0.2
    // to 0.788.
    for (qint64 i = 0; i < pins; ++i)
        options.keys.append(BlurKey{i * kClipMs / pins, 0.2 + 0.6 * double(i) / double(pins), 0.5});
    measure(state, StudioBlur::buildConfig(options, input()));
}

} // namespace

BENCHMARK(captions)->Arg(1)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(blur)->Arg(0)->Arg(50)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
