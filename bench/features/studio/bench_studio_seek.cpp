// A preview's seeks over a 1080p clip whose keyframes lie 8 s apart: the
// keyframe seeks a drag of the seek bar makes (the target is a median of
// 30 ms on two cores), and the exact seek of its release for comparison.
// Run it as `taskset -c 2,3 bench_studio_seek`.
#include "core/utils/async/detach.h"
#include "features/player/data/mpv_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <clocale>

using namespace korvel;

namespace {

constexpr int kGopSeconds = 8;
constexpr int kGops = 5;

const QString& clip() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("gop8.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30",
                      "-t", QString::number(kGops * kGopSeconds), "-c:v", "libx264", "-preset", "ultrafast", "-g",
                      QString::number(kGopSeconds * 30), "-keyint_min", QString::number(kGopSeconds * 30),
                      "-sc_threshold", "0", "-pix_fmt", "yuv420p", file});
        ffmpeg.waitForFinished(300000);
        return ffmpeg.exitCode() == 0 ? file : QString();
    }();
    return path;
}

// Spins the event loop until the player's position lies in [from, to]; the
// milliseconds that took, or a negative number after 5 s.
double waitForPosition(MpvPlayer& player, qint64 from, qint64 to, const QElapsedTimer& since) {
    while (since.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 at = player.cachedPositionMs();
        if (at >= from && at <= to)
            return double(since.nsecsElapsed()) / 1e6;
    }
    return -1;
}

std::shared_ptr<MpvPlayer> openedPlayer() {
    std::setlocale(LC_NUMERIC, "C");
    MpvPlayer::Options options;
    options.video = createVideoControllerConfiguration(false, true);
    options.audio = false;
    auto player = std::make_shared<MpvPlayer>(options);
    bool opened = false;
    detach([](std::shared_ptr<MpvPlayer> p, bool* done) -> QCoro::Task<> {
        co_await p->open(clip());
        *done = true;
    }(player, &opened), player.get());
    QElapsedTimer wait;
    wait.start();
    while (!opened && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return player;
}

// Targets 2.5 s into each group of pictures, out of order, so that every
// seek leaves the group the playhead is in.
std::vector<int> groupOrder() { return {3, 1, 4, 0, 2, 4, 1, 3, 0, 2}; }

void report(benchmark::State& state, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? -1 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? -1 : times.back();
    state.counters["min_ms"] = times.empty() ? -1 : times.front();
    state.counters["seeks"] = double(times.size());
}

void keyframeSeeks(benchmark::State& state) {
    if (clip().isEmpty()) {
        state.SkipWithError("ffmpeg made no clip");
        return;
    }
    const std::shared_ptr<MpvPlayer> player = openedPlayer();
    std::vector<double> times;
    for (auto _ : state) {
        for (int group : groupOrder()) {
            const qint64 keyframe = qint64(group) * kGopSeconds * 1000;
            QElapsedTimer since;
            since.start();
            player->seekKeyframe(keyframe + 2500);
            if (const double ms = waitForPosition(*player, keyframe - 50, keyframe + 2550, since); ms >= 0)
                times.push_back(ms);
        }
    }
    report(state, times);
    player->dispose();
}

void exactSeeks(benchmark::State& state) {
    if (clip().isEmpty()) {
        state.SkipWithError("ffmpeg made no clip");
        return;
    }
    const std::shared_ptr<MpvPlayer> player = openedPlayer();
    std::vector<double> times;
    for (auto _ : state) {
        for (int group : groupOrder()) {
            const qint64 target = qint64(group) * kGopSeconds * 1000 + 5500;
            QElapsedTimer since;
            since.start();
            detach(player->seek(target), player.get());
            if (const double ms = waitForPosition(*player, target - 50, target + 50, since); ms >= 0)
                times.push_back(ms);
        }
    }
    report(state, times);
    player->dispose();
}

} // namespace

BENCHMARK(keyframeSeeks)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(exactSeeks)->Iterations(3)->Unit(benchmark::kMillisecond);
