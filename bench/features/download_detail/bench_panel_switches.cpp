#include "core/platform/freed_memory_release.h"
#include "panel_bench.h"
#include "support/resident_memory.h"

#include <QQuickView>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;
using namespace korvel::bench;

namespace {

// The panel's player view at the right panel's width, showing `model`
// while `shown` holds.
constexpr QByteArrayView shownPanelScene = R"(
import QtQuick
import Korvel.DownloadDetail
Item {
    id: root
    property PanelPlayerModel model: null
    property bool shown: false
    Loader {
        x: 16
        y: 16
        width: parent.width - 32
        active: root.shown
        sourceComponent: PanelPlayerView {
            model: root.model
        }
    }
})";

// Fifty switches of the panel between two clips: each opens a panel player
// on real libmpv, waits until it is up, and drops it as the panel does when
// another download is chosen. With `scene`, the panel's view shows each one
// until it has drawn its video. The allocator is set as the app sets it.
void fiftySwitches(benchmark::State& state, QQuickItem* scene) {
    boundArenaTops();
    PanelFixture f;
    const QString first = QStringLiteral("first.mp4");
    const QString second = QStringLiteral("second.mp4");
    if (!makeClip(f.dir.filePath(first), 3) || !makeClip(f.dir.filePath(second), 3)) {
        state.SkipWithError("ffmpeg made no clip");
        return;
    }
    auto players = std::make_shared<CountedMpvPlayers>();
    PanelPlayerModel::Deps deps = f.deps();
    deps.players = players;
    qint64 before = 0;
    qint64 afterTen = 0;
    int ready = 0;
    QString renderPath;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            DownloadEntity download = f.download;
            download.id = 100 + i;
            download.filename = i % 2 == 0 ? first : second;
            const auto counted = [&](bool shown) {
                ready += shown ? 1 : 0;
                if (QQuickItem* video =
                        scene ? findItem(scene, QStringLiteral("right_panel_video")) : nullptr)
                    renderPath = video->property("renderPath").toString();
            };
            switchPanelTo(f, deps, download, counted, scene);
            if (i == 0)
                before = residentKiB();
            if (i == 10)
                afterTen = residentKiB();
        }
    }
    // Players go once their last holder lets go; the count says whether they did.
    static_cast<void>(QTest::qWaitFor([&] { return players->alive() == 0; }, 2000));
    state.counters["ready"] = ready;
    state.counters["live_players_after"] = players->alive();
    state.counters["rss_growth_MiB"] = double(residentKiB() - before) / 1024.0;
    state.counters["rss_growth_after_10_MiB"] = double(residentKiB() - afterTen) / 1024.0;
    // How the players drew: "opengl" or "software".
    if (scene)
        state.SetLabel(renderPath.toStdString());
}

void BM_FiftyPanelSwitches(benchmark::State& state) {
    fiftySwitches(state, nullptr);
}
BENCHMARK(BM_FiftyPanelSwitches)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same switches with the panel's view on screen, the way the window
// shows them: on a display with OpenGL, players and scene graph draw there.
void BM_FiftyShownPanelSwitches(benchmark::State& state) {
    std::unique_ptr<QQuickView> view = makeView(shownPanelScene.toByteArray(), {}, QSize(420, 600));
    if (!view) {
        state.SkipWithError("the panel's view did not load");
        return;
    }
    fiftySwitches(state, view->rootObject());
}
BENCHMARK(BM_FiftyShownPanelSwitches)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
