#include "../../../tests/features/download_detail/panel_fixture.h"
#include "features/download_detail/presentation/panel_tabs_model.h"
#include "features/player/data/mpv_player.h"
#include "support/resident_memory.h"

#include <QProcess>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// libmpv players for the panel, each remembered weakly so the run can
// count those still alive.
class CountedMpvPlayers final : public PanelPlayerSource {
public:
    std::vector<std::weak_ptr<PipPlayer>> made;
    std::shared_ptr<PipPlayer> createPlayer(bool) override {
        MpvPlayer::Options options;
        options.audio = false;
        auto player = std::make_shared<MpvPlayer>(options);
        made.push_back(player);
        return player;
    }
    int alive() const {
        return int(std::count_if(made.begin(), made.end(), [](const auto& player) { return !player.expired(); }));
    }
};

bool makeClip(const QString& path, int seconds) {
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=640x360:rate=30"), QStringLiteral("-t"),
                          QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                          QStringLiteral("-preset"), QStringLiteral("ultrafast"), path};
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Fifty switches of the panel between two clips: each opens a panel player
// on real libmpv, waits until it is up, and drops it as the panel does when
// another download is chosen.
void BM_FiftyPanelSwitches(benchmark::State& state) {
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
            auto model = std::make_unique<PanelPlayerModel>(deps, download, PanelPlayerModel::Start{true, false});
            const bool up = QTest::qWaitFor(
                [&] {
                    f.drawFrames();
                    return model->view() == PanelPlayerModel::View::Player;
                },
                5000);
            ready += up ? 1 : 0;
            model.reset();
            f.drawFrames();
            QCoreApplication::processEvents();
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
