// What a player costs while it plays and seeks: CPU time per second of
// playback, frames dropped, how long the scene graph's sync holds the GUI
// thread for a playing video item, and the time from a seek to playback
// restarting, on the render path KORVEL_PLAYER_RENDER names (opengl under an
// X display, software by default), and the same for the bare media player
// beside it.
// Clips are made by ffmpeg into a temporary folder.
#include "features/player/bare_player_peer.h"
#include "features/player/data/mpv_player.h"
#include "features/player/data/mpv_video_renderer.h"
#include "features/player/presentation/mpv_video_item.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <clocale>
#include <mutex>
#include <sys/resource.h>

namespace {

using korvel::MpvPlayer;

QTemporaryDir& clipFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// A testsrc2 clip of that size, rate, length and keyframe interval.
QString clip(const QString& size, int rate, int seconds, double gopSeconds)
{
    const QString name = QStringLiteral("%1-%2-%3-%4.mp4").arg(size).arg(rate).arg(seconds).arg(gopSeconds);
    const QString path = clipFolder().filePath(name);
    if (QFile::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc2=size=%1:rate=%2").arg(size).arg(rate), "-t", QString::number(seconds), "-c:v",
                  "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g",
                  QString::number(int(gopSeconds * rate)), path});
    ffmpeg.waitForFinished(-1);
    return ffmpeg.exitCode() == 0 ? path : QString();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sleeps in the event loop between looks, every `lookMs`: a loop that only
// polled would spin a core and count it as the player's CPU time.
bool waitUntil(const std::function<bool()>& condition, int limitMs, int lookMs = 5)
{
    QElapsedTimer timer;
    timer.start();
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.start(lookMs);
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::shared_ptr<MpvPlayer> openedPlayer(const QString& path)
{
    std::setlocale(LC_NUMERIC, "C");
    MpvPlayer::Options options;
    options.audio = false;
    auto player = std::make_shared<MpvPlayer>(options);
    QCoro::waitFor(player->open(path));
    return player;
}

// Args: width, height, rate, output width, output height, seconds.
void BM_Playback(benchmark::State& state)
{
    const QString size = QStringLiteral("%1x%2").arg(state.range(0)).arg(state.range(1));
    const int rate = int(state.range(2));
    const int seconds = int(state.range(5));
    const QString path = clip(size, rate, seconds, 2.0);
    for (auto _ : state) {
        auto player = openedPlayer(path);
        player->videoController()->setOutputSize(QSize(int(state.range(3)), int(state.range(4))));
        quint64 first = player->videoController()->latestFrame().serial;
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        player->togglePause();
        waitUntil([&] { return player->completed(); }, (seconds + 30) * 1000);
        const double elapsed = wall.elapsed() / 1000.0;
        const double cpu = cpuSeconds() - cpuBefore;
        const quint64 frames = player->videoController()->latestFrame().serial - first;
        state.counters["cpu_per_s"] = cpu / elapsed;
        state.counters["frames"] = double(frames);
        state.counters["ms_per_frame_wall"] = frames ? elapsed * 1000.0 / double(frames) : 0;
        state.counters["dropped"] = player->property("frame-drop-count").value_or(QStringLiteral("0")).toDouble() +
                                    player->property("vo-delayed-frame-count").value_or(QStringLiteral("0")).toDouble();
        state.SetIterationTime(elapsed);
        state.SetLabel(korvel::renderPathName(player->videoController()->path()).toStdString());
        player->dispose();
    }
}

// Args: gop in tenths of a second, exact (1) or keyframe (0), and the
// output's width at 16:9 (0 for the clip's own 1920x1080; 400 is the
// floating card). Also counts the frames rendered per seek.
void BM_SeekLatency(benchmark::State& state)
{
    const double gop = double(state.range(0)) / 10.0;
    const bool exact = state.range(1) != 0;
    const int outputWidth = int(state.range(2));
    const QString path = clip(QStringLiteral("1920x1080"), 30, 20, gop);
    auto player = openedPlayer(path);
    if (outputWidth > 0)
        player->videoController()->setOutputSize(QSize(outputWidth, outputWidth * 9 / 16));
    qint64 target = 1700;
    const quint64 first = player->videoController()->latestFrame().serial;
    for (auto _ : state) {
        target = (target + 3100) % 18000 + 500;
        QElapsedTimer timer;
        timer.start();
        const quint64 before = player->videoController()->latestFrame().serial;
        if (exact)
            QCoro::waitFor(player->seek(target));
        else
            player->seekKeyframe(target);
        // Looked at every millisecond: the latency is a few dozen.
        waitUntil([&] { return player->videoController()->latestFrame().serial != before; }, 10000, 1);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["renders_per_seek"] =
        double(player->videoController()->latestFrame().serial - first) / double(state.iterations());
    state.SetLabel(korvel::renderPathName(player->videoController()->path()).toStdString());
    player->dispose();
}

// Args: width, height, rate, seconds. The window is the clip's size; the
// sync of every frame is timed on the scene graph's render thread.
void BM_SyncTime(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const int seconds = int(state.range(3));
    const QString path = clip(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), int(state.range(2)),
                              seconds, 2.0);
    for (auto _ : state) {
        auto player = openedPlayer(path);
        QQuickWindow window;
        window.resize(size);
        auto* item = new korvel::MpvVideoItem(window.contentItem());
        item->setSize(size);
        item->setSizesOutput(true);
        item->setPlayer(player.get());
        std::mutex guard;
        std::vector<double> syncs;
        QElapsedTimer sync;
        QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [&] { sync.start(); },
                         Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::afterSynchronizing, &window, [&] {
            const std::lock_guard<std::mutex> hold(guard);
            syncs.push_back(double(sync.nsecsElapsed()) / 1e6);
        }, Qt::DirectConnection);
        window.show();
        QElapsedTimer wall;
        wall.start();
        player->togglePause();
        waitUntil([&] { return player->completed(); }, (seconds + 30) * 1000);
        state.SetIterationTime(wall.elapsed() / 1000.0);
        window.hide();
        const std::lock_guard<std::mutex> hold(guard);
        std::sort(syncs.begin(), syncs.end());
        state.counters["syncs"] = double(syncs.size());
        state.counters["sync_median_ms"] = syncs.empty() ? 0 : syncs[syncs.size() / 2];
        state.counters["sync_p95_ms"] = syncs.empty() ? 0 : syncs[syncs.size() * 95 / 100];
        state.SetLabel(korvel::renderPathName(player->videoController()->path()).toStdString());
        item->setPlayer(nullptr);
        player->dispose();
    }
}

const char* const peerOutputs[] = {"gpu", "null"};

// Args as BM_Playback, then the peer's output: 0 a window on the same
// display, 1 none (decoding alone).
void BM_BarePlayback(benchmark::State& state)
{
    const QString size = QStringLiteral("%1x%2").arg(state.range(0)).arg(state.range(1));
    const int seconds = int(state.range(5));
    const QString path = clip(size, int(state.range(2)), seconds, 2.0);
    const QString output = QString::fromLatin1(peerOutputs[state.range(6)]);
    for (auto _ : state) {
        korvel::bench::BarePlayerPeer peer(path, output, QSize(int(state.range(3)), int(state.range(4))));
        if (!peer.ready()) {
            state.SkipWithError("mpv did not start");
            return;
        }
        const double cpuBefore = peer.cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        peer.send(QJsonArray{QStringLiteral("set_property"), QStringLiteral("pause"), false});
        peer.waitForFlag(QStringLiteral("eof-reached"), (seconds + 30) * 1000);
        const double elapsed = wall.elapsed() / 1000.0;
        state.counters["cpu_per_s"] = (peer.cpuSeconds() - cpuBefore) / elapsed;
        double dropped = 0;
        for (const QString& counter : {QStringLiteral("frame-drop-count"), QStringLiteral("vo-delayed-frame-count")})
            dropped += peer.property(counter).value_or(QJsonValue(0)).toDouble();
        state.counters["dropped"] = dropped;
        state.SetIterationTime(elapsed);
        state.SetLabel("mpv --vo=" + output.toStdString());
    }
}

// Args as BM_SeekLatency's first two: from the seek command to playback restarting,
// timed over the peer's socket.
void BM_BareSeekLatency(benchmark::State& state)
{
    const QString path = clip(QStringLiteral("1920x1080"), 30, 20, double(state.range(0)) / 10.0);
    const QString flags = state.range(1) != 0 ? QStringLiteral("absolute+exact") : QStringLiteral("absolute+keyframes");
    korvel::bench::BarePlayerPeer peer(path, QStringLiteral("gpu"), QSize(1920, 1080));
    if (!peer.ready()) {
        state.SkipWithError("mpv did not start");
        return;
    }
    qint64 target = 1700;
    for (auto _ : state) {
        target = (target + 3100) % 18000 + 500;
        QElapsedTimer timer;
        timer.start();
        peer.send(QJsonArray{QStringLiteral("seek"), double(target) / 1000.0, flags});
        peer.waitForEvent(QStringLiteral("playback-restart"), 10000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.SetLabel("mpv --vo=gpu");
}

} // namespace

BENCHMARK(BM_Playback)
    ->Args({1920, 1080, 30, 1920, 1080, 20})
    ->Args({3840, 2160, 60, 1920, 1080, 20})
    ->Args({3840, 2160, 60, 3840, 2160, 20})
    ->Args({1920, 1080, 60, 1920, 1080, 20})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_SeekLatency)
    ->Args({20, 0, 0})
    ->Args({20, 0, 400})
    ->Args({20, 1, 0})
    ->Args({83, 1, 0})
    ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncTime)
    ->Args({1920, 1080, 30, 20})
    ->Args({1920, 1080, 60, 20})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_BarePlayback)
    ->Args({1920, 1080, 30, 1920, 1080, 20, 0})
    ->Args({1920, 1080, 30, 1920, 1080, 20, 1})
    ->Args({3840, 2160, 60, 1920, 1080, 20, 0})
    ->Args({3840, 2160, 60, 3840, 2160, 20, 0})
    ->Args({3840, 2160, 60, 3840, 2160, 20, 1})
    ->Args({1920, 1080, 60, 1920, 1080, 20, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_BareSeekLatency)->Args({20, 0})->Args({20, 1})->Args({83, 1})->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
