// The Following workspace offscreen with 1,000 followed sources and 500
// uploads in its feed: the first frame that shows their rows, and a change of
// the source filter (one keystroke) to the frame that shows its result.
#include "followed_workspace.h"

#include "support/next_frame.h"
#include "support/quick_scene.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;
using korvel::bench::FollowedWorkspace;
using korvel::bench::followedWorkspace;
using namespace Qt::StringLiterals;

using korvel::bench::nextFrame;

namespace {

std::unique_ptr<QQuickView> showWorkspace(FollowedWorkspace& w)
{
    return makeView(kWorkspaceScene, {{u"dark"_s, false}, {u"workspace"_s, QVariant::fromValue<QObject*>(w.state.get())}},
                    QSize(1280, 800));
}

void firstFrame(benchmark::State& state)
{
    FollowedWorkspace& w = followedWorkspace();
    const QString firstRow = u"following_channel_"_s + QString::number(w.state->sourceRows().rowAt(0)->source.id);
    for (auto _ : state) {
        QElapsedTimer shown;
        shown.start();
        auto view = showWorkspace(w);
        if (!view || !waitForItem(*view, firstRow) || !nextFrame(*view)) {
            state.SkipWithError("the workspace showed no rows");
            return;
        }
        state.SetIterationTime(shown.nsecsElapsed() / 1e9);
    }
}

void filterKeystroke(benchmark::State& state)
{
    FollowedWorkspace& w = followedWorkspace();
    auto view = showWorkspace(w);
    if (!view || !nextFrame(*view)) {
        state.SkipWithError("the workspace did not show");
        return;
    }
    int typed = 0;
    for (auto _ : state) {
        QElapsedTimer keystroke;
        keystroke.start();
        w.state->setSourceFilter(++typed % 2 ? u"name uc1"_s : u"name uc"_s);
        if (!nextFrame(*view)) {
            state.SkipWithError("no frame followed the keystroke");
            return;
        }
        state.SetIterationTime(keystroke.nsecsElapsed() / 1e9);
    }
    w.state->setSourceFilter({});
}

// The state's own part of a keystroke: the sources filtered, sorted and handed to their model.
void filterRebuild(benchmark::State& state)
{
    FollowedWorkspace& w = followedWorkspace();
    int typed = 0;
    for (auto _ : state)
        w.state->setSourceFilter(++typed % 2 ? u"name uc1"_s : u"name uc"_s);
    w.state->setSourceFilter({});
}

} // namespace

BENCHMARK(filterRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(firstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(filterKeystroke)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
