#include "core/platform/freed_memory_release.h"
#include "panel_bench.h"
#include "support/resident_memory.h"

#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;
using namespace korvel::bench;

namespace {

// Fifty switches of the panel between two clips: each opens a panel player
// on real libmpv, waits until it is up, and drops it as the panel does when
// another download is chosen. The allocator is set as the app sets it.
void BM_FiftyPanelSwitches(benchmark::State& state) {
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
    int ready = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            DownloadEntity download = f.download;
            download.id = 100 + i;
            download.filename = i % 2 == 0 ? first : second;
            switchPanelTo(f, deps, download, [&](bool shown) { ready += shown ? 1 : 0; });
            if (i == 0)
                before = residentKiB();
        }
    }
    // Players go once their last holder lets go; the count says whether they did.
    static_cast<void>(QTest::qWaitFor([&] { return players->alive() == 0; }, 2000));
    state.counters["ready"] = ready;
    state.counters["live_players_after"] = players->alive();
    state.counters["rss_growth_MiB"] = double(residentKiB() - before) / 1024.0;
}
BENCHMARK(BM_FiftyPanelSwitches)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
