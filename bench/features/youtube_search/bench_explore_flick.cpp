// Flicking one of the Explore screen's lists of 50 videos, one flick step
// at a time, every frame timed on its own (support/frame_flick.h).
// Run it under Xvfb on the X11 platform:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb bench/bench_features_explore_flick
// The target: no frame over 33 ms ("max_ms", "over_33ms").
#include "core/theme/app_typography.h"
#include "explore_view_fixture.h"
#include "support/frame_flick.h"
#include "support/loopback_image_cache.h"

Q_IMPORT_QML_PLUGIN(Korvel_YouTubeSearchPlugin)

using namespace korvel;
using namespace korvel::test::explore_view;

namespace {

void flickExploreList(benchmark::State& state)
{
    test::LoopbackImageCache::keepForTheProcess();
    // The default font the application sets before its first view.
    AppTypography().applyToApplication();
    ViewFixture f;
    f.discovery->trendingVideos.clear();
    for (int n = 1; n <= 50; ++n)
        f.discovery->trendingVideos << clip(n);
    QQuickView view;
    if (bench::flickAndTimeFrames(state, view, QUrl(QStringLiteral("qrc:/bench_explore_flick/ExploreFlickHost.qml")),
                                  {{QStringLiteral("destination"), QVariant::fromValue<QObject*>(f.destination.get())}},
                                  50, QStringLiteral("explore-list-trending")))
        state.counters["rows"] = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("explore-list-trending"))
                                     ->property("count")
                                     .toDouble();
}

} // namespace

// 50 rows of 118 px pass in about 120 steps of 50 px; five times over.
BENCHMARK(flickExploreList)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
