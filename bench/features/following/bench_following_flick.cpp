// Flicking the Following workspace's lists over 1,000 followed sources and
// 500 uploads in the feed, one flick step at a time, every frame timed on
// its own (support/frame_flick.h).
// Run it under Xvfb on the X11 platform:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb bench/bench_following_flick
// The target: no frame over 33 ms ("max_ms", "over_33ms").
#include "followed_workspace.h"

#include "core/theme/app_typography.h"
#include "support/frame_flick.h"
#include "support/loopback_image_cache.h"

Q_IMPORT_QML_PLUGIN(Korvel_FollowingPlugin)

using namespace korvel;

namespace {

void flickList(benchmark::State& state, const QString& list)
{
    test::LoopbackImageCache::keepForTheProcess();
    // The default font the application sets before its first view.
    AppTypography().applyToApplication();
    bench::FollowedWorkspace& w = bench::followedWorkspace();
    QQuickView view;
    if (bench::flickAndTimeFrames(state, view, QUrl(QStringLiteral("qrc:/bench_following_flick/FollowingFlickHost.qml")),
                                  {{QStringLiteral("workspace"), QVariant::fromValue<QObject*>(w.state.get())}}, 50, list))
        state.counters["rows"] = view.rootObject()->findChild<QQuickItem*>(list)->property("count").toDouble();
}

void flickSources(benchmark::State& state) { flickList(state, QStringLiteral("following-source-list")); }
void flickFeed(benchmark::State& state) { flickList(state, QStringLiteral("following-feed-list")); }

} // namespace

// Enough steps of 50 px to pass every row once: 1,000 sources of 92 px,
// 500 uploads of 113 px.
BENCHMARK(flickSources)->UseManualTime()->Iterations(1900)->Unit(benchmark::kMillisecond);
BENCHMARK(flickFeed)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMillisecond);
