// How long the right panel's player takes from its opening to ready (the
// moment its "ready" log line writes) on a local 10 s 1080p clip, beside a
// bare libmpv player's open to its first frame of the same file. The panel
// should take at most 1.5 times the bare open, about 300 ms.
#include "features/player/data/mpv_video_renderer.h"
#include "panel_bench.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;
using namespace korvel::bench;

namespace {

const QString& fullHdClip() {
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("clip-1080p.mp4"));
    static const bool made = makeClip(path, 10, {1920, 1080});
    static const QString none;
    return made ? path : none;
}

bool firstFrameShown(MpvPlayer& player) { return player.videoController()->latestFrame().serial != 0; }

void BM_BareOpenToFirstFrame(benchmark::State& state) {
    const QString path = fullHdClip();
    if (path.isEmpty()) {
        state.SkipWithError("ffmpeg made no clip");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        const std::shared_ptr<MpvPlayer> player = CountedMpvPlayers::silentPlayer();
        QCoro::waitFor(player->open(path));
        if (!QTest::qWaitFor([&] { return firstFrameShown(*player); }, 5000))
            state.SkipWithError("no first frame");
        state.SetIterationTime(double(stopwatch.nsecsElapsed()) / 1e9);
        player->dispose();
    }
}
BENCHMARK(BM_BareOpenToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The panel opened on the clip until it shows its player.
void BM_PanelOpenToReady(benchmark::State& state) {
    const QString path = fullHdClip();
    if (path.isEmpty()) {
        state.SkipWithError("ffmpeg made no clip");
        return;
    }
    PanelFixture f;
    f.download.savePath = QFileInfo(path).absolutePath();
    f.download.filename = QFileInfo(path).fileName();
    PanelPlayerModel::Deps deps = f.deps();
    deps.players = std::make_shared<CountedMpvPlayers>();
    qint64 id = 100;
    for (auto _ : state) {
        DownloadEntity download = f.download;
        download.id = ++id;
        QElapsedTimer stopwatch;
        stopwatch.start();
        switchPanelTo(f, deps, download, [&](bool shown) {
            state.SetIterationTime(double(stopwatch.nsecsElapsed()) / 1e9);
            if (!shown)
                state.SkipWithError("the panel never showed its player");
        });
    }
}
BENCHMARK(BM_PanelOpenToReady)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
